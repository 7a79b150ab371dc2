#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

using ByteString = std::vector<uint8_t>;

// The frame of the socket transport around a message's bytes: the total length as four
// little-endian bytes, then the bytes.
ByteString Frame(const ByteString& message);
ByteString Utf16Bytes(const std::u16string& text);   // UTF-16LE, no terminator

// A game server on 127.0.0.1 that speaks the socket transport's greeting and frames and
// does what its script says: it reads the client's greeting up to "#", sends the
// answer (in the chunks given, each its own send, so a test can split it anywhere),
// then hands every received frame's message to onMessage and sends back whatever chunks
// that returns. One client at a time; a closed client makes room for the next.
class ScriptedGameServer {
public:
    struct Script {
        std::vector<ByteString> answer;                                   // after the greeting
        std::function<std::vector<ByteString>(const ByteString& message)> onMessage;   // may be empty
        bool closeAfterAnswer = false;
        // The discovery answer to a UDP query; empty: the standard answer naming the
        // program, serverName and the TCP port.
        std::function<ByteString(const ByteString& query)> onQuery;
        std::u16string programName = u"Pellmark";
        std::u16string serverName = u"Test server";
    };

    // A script that answers the greeting, then hands messages to onMessage.
    static Script Answering(std::vector<ByteString> answer,
                            std::function<std::vector<ByteString>(const ByteString& message)> onMessage = {},
                            bool closeAfterAnswer = false)
    {
        Script script;
        script.answer = std::move(answer);
        script.onMessage = std::move(onMessage);
        script.closeAfterAnswer = closeAfterAnswer;
        return script;
    }

    explicit ScriptedGameServer(Script script);
    ~ScriptedGameServer();
    ScriptedGameServer(const ScriptedGameServer&) = delete;
    ScriptedGameServer& operator=(const ScriptedGameServer&) = delete;

    uint16_t Port() const { return port_; }
    uint16_t UdpPort() const { return udpPort_; }   // where it answers discovery queries
    int Queries() const { return queries_.load(); }

    // Sends chunks to the current client from the test's thread; false without one.
    bool Push(const std::vector<ByteString>& chunks);
    void CloseClient();

    // Waits (a bounded time) for the greeting of a client, or for count messages.
    bool WaitGreeting(int milliseconds = 3000);
    bool WaitMessages(size_t count, int milliseconds = 3000);

    std::u16string Greeting();
    std::vector<ByteString> Messages();
    size_t MessageCount();
    int Connections() const { return connections_.load(); }

private:
    void Run();
    void Serve(int client);
    bool SendAll(int client, const ByteString& bytes);
    // Waits up to 20 ms for the socket (or a discovery query, which it answers).
    bool WaitReadable(int socket);
    void AnswerQuery();

    Script script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    int udp_ = -1;
    uint16_t udpPort_ = 0;
    std::atomic<int> queries_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> client_{-1};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::mutex sendMutex_;
    std::condition_variable changed_;
    std::u16string greeting_;
    bool greeted_ = false;
    std::vector<ByteString> messages_;
    std::thread thread_;
};

} // namespace test
