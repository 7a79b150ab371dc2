#pragma once
// The game's own network client scripted by a test: connected to a server on loopback
// over the DirectPlay transport as the game connects (an empty name, the first host
// listed), sending catalogue messages and keeping every game message it received as a
// transcript line: the id, the target state and each field as " label=value".
#include "engine/net/zoNetLock.h"
#include "engine/net/zoSystemMessages.h"
#include "game/protocol/catalogue.h"
#include "game/protocol/client.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/state_graph.h"
#include "platform/dplay/pfDirectPlay.h"
#include "platform/os/pfUtf8.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/WaitUntil.h"

#include "base/xStr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gstest {

inline std::string FieldsLine(snMsg::Message& message)
{
    std::string line = std::to_string(message.GetType()) + " " + std::to_string(message.targetState);
    for (const snMsg::FieldLine& field : snMsg::LogFields(message))
        line += " " + pf::Utf16ToUtf8(field.label) + "=" + pf::Utf16ToUtf8(field.value);
    return line;
}

// The console values and provider settings the clients connect with, for one server port.
class Loopback {
public:
    explicit Loopback(uint16_t port) : saved_(pf::dplay::GetTcpSettings())
    {
        zo::RegisterEngineMessages();
        snMsg::RegisterGameMessages();
        console_.SetChoice(u"net:provider", 0, u"TCPIP");
        console_.SetText(u"net:ipAddress", u"127.0.0.1");
        console_.SetText(u"net:serverName", u"noname");
        console_.SetText(u"net:port", x::IntToStr(port));
        pf::dplay::GetTcpSettings().enumRetryIntervalMs = 10;
    }
    ~Loopback() { pf::dplay::GetTcpSettings() = saved_; }

private:
    pf::dplay::TcpSettings saved_;
    test::ConsoleValuesTable console_;
};

class ScriptedClient {
public:
    ScriptedClient()
    {
        client_.receiveCallback = [this](zo::NetMsg::Message* message) {
            if (auto* game = dynamic_cast<snMsg::Message*>(message)) {
                lines.push_back(FieldsLine(*game));
                received.push_back(x::H<snMsg::Message>(game));
            } else if (message->GetType() == zo::NetMsg::kConnectionLost) {
                lost = true;
            }
            return 0;
        };
    }

    // Finds the server and connects; a failure is a test failure.
    void Connect()
    {
        static const std::u16string kEmptyName;
        ne::ConnectSettings settings;
        settings.name = &kEmptyName;
        ASSERT_TRUE(client_.Connect(settings));
        std::vector<x::H<ne::ServerInfo>> list;
        ASSERT_TRUE(nettest::WaitForList(client_, list));
        ASSERT_TRUE(client_.ConnectToServer(0));
        ASSERT_TRUE(nettest::UpdateFrontUntil(client_, [&] { return client_.IsConnected(); }));
    }

    void Send(snMsg::Message& message)
    {
        ne::SendOptions options;
        options.flags = pf::dplay::kSendGuaranteed;
        client_.Send(&message, &options);
    }

    template <class M>
    void Send()
    {
        x::H<M> message(new M);
        Send(*message);
    }

    // The login as the game sends it: the reset, then name and password.
    void LogIn(const std::u16string& name, const std::u16string& password)
    {
        Send<snMsg::ResetClientMessage>();
        x::H<snMsg::LoginMessage> login(new snMsg::LoginMessage);
        login->login = name;
        login->password = password;
        login->machineId = u"12345";
        Send(*login);
    }

    void Update() { client_.Update(); }

    // The lines received from the first one not yet taken; marks them taken.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out(lines.begin() + static_cast<std::ptrdiff_t>(taken_), lines.end());
        taken_ = lines.size();
        return out;
    }

    // The last message of that id received, or null.
    snMsg::Message* Last(uint32_t id) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if ((*it)->GetType() == id)
                return it->GetPtr();
        return nullptr;
    }
    // Whether a line not yet taken starts so.
    bool Has(const std::string& prefix) const
    {
        for (size_t i = taken_; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::vector<std::string> lines;
    std::vector<x::H<snMsg::Message>> received;
    bool lost = false;

private:
    snMsg::Client client_;
    size_t taken_ = 0;
};

// The messages a client received that its protocol graph would not have taken where it
// stood, and the sub-state changes the graph has no way for, in the order they came: the
// graph built afresh and walked as the game's reactions walk it (a state change to the
// linked process, a sub-state change within the target, the summons to the table).
inline std::vector<std::string> NotTakenByTheGraph(const ScriptedClient& client)
{
    snMsg::BuildProtocolGraph();
    std::vector<std::string> faults;
    for (size_t i = 0; i < client.received.size(); ++i) {
        snMsg::Message& m = *client.received[i];
        const int32_t id = static_cast<int32_t>(m.GetType());
        snMsg::State* target = snMsg::currentState ? snMsg::currentState->FindChild(m.targetState) : nullptr;
        snMsg::SubState* sub = target ? target->GetCurrentSubState() : nullptr;
        if (!sub || !sub->GetHandler() || !sub->GetHandler()->Accepts(id)) {
            faults.push_back(client.lines[i] + " (not taken in state " +
                             std::to_string(snMsg::currentState ? snMsg::currentState->GetId() : -1) + "/" +
                             std::to_string(sub ? sub->GetId() : -1) + ")");
            continue;
        }
        if (auto* change = dynamic_cast<snMsg::StateChangeMessage*>(&m)) {
            if (change->procid >= 0 && change->procid <= 3 && !snMsg::EnterLinkedState(change->procid))
                faults.push_back(client.lines[i] + " (no linked state)");
        } else if (auto* subChange = dynamic_cast<snMsg::SubStateChangeMessage*>(&m)) {
            if (target->GetCurrentSubState()->GetId() != subChange->value &&
                !snMsg::ChangeSubStateOf(m.targetState, subChange->value))
                faults.push_back(client.lines[i] + " (no way there)");
        } else if (id == snMsg::SummonPlayerMessage::kId) {
            snMsg::SummonToGameTable();
        }
    }
    snMsg::currentState = nullptr;
    return faults;
}

// Pumps every client until the condition holds; false when it does not within the
// patience of the suite.
inline bool PumpUntil(const std::vector<ScriptedClient*>& clients, const std::function<bool()>& done)
{
    return test::WaitUntil(
        [&] {
            for (ScriptedClient* c : clients)
                c->Update();
            return done();
        },
        std::chrono::seconds(5), std::chrono::milliseconds(2));
}

// Whether the lines match the expected ones in order; an expected line ending in "…"
// matches every line that starts with what comes before it.
inline ::testing::AssertionResult Matches(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    const std::string ellipsis = "…";
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i) {
        const std::string& w = want[i];
        if (w.size() >= ellipsis.size() && w.compare(w.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
            same = got[i].rfind(w.substr(0, w.size() - ellipsis.size()), 0) == 0;
        else
            same = got[i] == w;
    }
    if (same)
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << "got:\n";
    for (const std::string& line : got)
        result << "  " << (line.size() > 160 ? line.substr(0, 160) + "…" : line) << "\n";
    result << "want:\n";
    for (const std::string& line : want)
        result << "  " << line << "\n";
    return result;
}

} // namespace gstest
