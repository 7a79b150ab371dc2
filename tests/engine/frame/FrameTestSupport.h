#pragma once
#include "base/xLog.h"
#include "platform/os/pfPath.h"
#include "platform/os/pfUtf8.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/ManualClock.h"

#include <cstdint>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace frametest {

inline std::string Narrow(const std::u16string& text) { return pf::Utf16ToUtf8(text); }

// What a log holds so far, as UTF-8 (it is closed first, so everything is on disk).
inline std::string ReadLog(x::file::Log& log)
{
    log.Close();
    std::ifstream in(pf::ResolvePath(log.GetFileName()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    std::u16string text;
    for (size_t i = 2; i + 1 < raw.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
    return Narrow(text);
}

// A message queue that a test fills; waiting and sleeping are written down, and sleeping
// moves the manual clock on. A wait on an empty queue with nothing to give quits, so a
// pump that would block forever ends instead.
class FakeQueue : public pf::MessageQueue {
public:
    explicit FakeQueue(test::ManualClock* clock = nullptr) : clock_(clock) {}

    bool Peek(pf::WindowMessage& message) override
    {
        if (messages.empty())
            return false;
        message = messages.front();
        messages.pop_front();
        return true;
    }
    void Wait() override
    {
        log.push_back("wait");
        if (messages.empty())
            messages.push_back({pf::WindowMessageKind::Quit, 0, nullptr});
    }
    void Sleep(uint32_t milliseconds) override
    {
        log.push_back("sleep " + std::to_string(milliseconds));
        if (clock_)
            clock_->AdvanceSeconds(milliseconds / 1000.0);
    }
    void PostQuit() override { Post(pf::WindowMessageKind::Quit); }
    void Post(pf::WindowMessageKind kind) override { messages.push_back({kind, 0, nullptr}); }

    std::deque<pf::WindowMessage> messages;
    std::vector<std::string> log;

private:
    test::ManualClock* clock_;
};

} // namespace frametest
