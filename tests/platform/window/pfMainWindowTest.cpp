/*
 * Checks the main window and its message queue on SDL without a display. The fixture makes a fresh
 * queue for each test; the tests feed it through its own Post and PostQuit or by pushing raw SDL
 * events, then read the translated messages back with Drain. Windows are locals of their test, so
 * they are gone before TearDown drops the queue.
 */
#include "platform/window/pfMainWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// SDL's offscreen driver: real windows and events with no display.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // SDL reads the driver's name when its video starts, so this has to come before the queue
        // and the windows.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        queue = pf::MakeSdlMessageQueue(error);
        ASSERT_TRUE(queue) << error;
    }
    void TearDown() override { queue.reset(); }

    // Empties the queue and returns what was in it, in order. Messages of kind Other are dropped,
    // so that events without a meaning of their own do not upset the counts. Tests also call it
    // first to discard leftovers.
    std::vector<pf::WindowMessage> Drain()
    {
        std::vector<pf::WindowMessage> out;
        pf::WindowMessage message;
        while (queue->Peek(message))
            if (message.kind != pf::WindowMessageKind::Other)
                out.push_back(message);
        return out;
    }

    std::unique_ptr<pf::MessageQueue> queue;
};

TEST_F(MainWindowTest, SizeAndPlace)
{
    struct Case {
        int width, height;
        bool windowed;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {960, 720, true, 960, 720},
        {0, -3, true, 1, 1},   // below 1 becomes 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::string error;
        auto window = pf::MainWindow::Create(u"Snooker", c.width, c.height, c.windowed, error);
        ASSERT_TRUE(window) << error;
        window->Show();
        EXPECT_EQ(window->X(), 0);
        EXPECT_EQ(window->Y(), 0);
        EXPECT_EQ(window->Width(), c.expectedWidth);
        EXPECT_EQ(window->Height(), c.expectedHeight);
        EXPECT_STREQ(SDL_GetWindowTitle(window->Native()), "Snooker");
        EXPECT_TRUE(SDL_GetWindowFlags(window->Native()) & SDL_WINDOW_BORDERLESS);
    }
    // Full screen takes the desktop's size whatever was asked.
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    std::string error;
    auto full = pf::MainWindow::Create(u"Snooker", 960, 720, false, error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->Width(), desktop.w);
    EXPECT_EQ(full->Height(), desktop.h);
    full->ShrinkForMessageBox();
    EXPECT_EQ(full->Width(), 1);
    EXPECT_EQ(full->Height(), 1);
}

TEST_F(MainWindowTest, OwnMessagesKeepTheirOrderFromAnyThread)
{
    Drain();
    std::thread other([this] { queue->Post(pf::WindowMessageKind::Raise); });
    // Joining before PostQuit fixes the order: Raise is in the queue before Quit.
    other.join();
    queue->PostQuit();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, pf::WindowMessageKind::Raise);
    EXPECT_EQ(messages[1].kind, pf::WindowMessageKind::Quit);
    // The system's request to end comes as the window's destruction.
    EXPECT_EQ(messages[2].kind, pf::WindowMessageKind::Destroy);
    queue->Post(pf::WindowMessageKind::Raise);
    queue->Wait();   // returns at once: a message waits, and stays
    // One message left shows that Wait did not consume it.
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(MainWindowTest, TypedTextComesOneUtf16UnitAMessage)
{
    Drain();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Seven bytes of UTF-8 for three characters, expected as four messages. The ball is U+1F3B1:
    // less 0x10000 it is 0xF3B1, whose upper bits 0x3C give 0xD83C and lower ten bits 0x3B1 give
    // 0xDFB1.
    std::strcpy(text.text.text, "a\xC3\xA9\xF0\x9F\x8E\xB1");   // a, e acute, the pool ball
    SDL_PushEvent(&text);
    const auto messages = Drain();
    std::vector<uint32_t> units;
    for (const pf::WindowMessage& m : messages) {
        EXPECT_EQ(m.kind, pf::WindowMessageKind::Char);
        units.push_back(m.value);
    }
    EXPECT_EQ(units, (std::vector<uint32_t>{u'a', 0xE9, 0xD83C, 0xDFB1}));
}

} // namespace
