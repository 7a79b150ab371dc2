#pragma once
// The controller over the default data: a temporary current folder (where "snooker.log"
// lands) whose data folders lead to the client's data, the program, the recording
// device, the scripted keyboard and mouse, a clock the test moves, the services a
// state's frame drives, the text table and the player's settings; online, a scripted
// client in place of the transport.
#include "ClubScene.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoFrameTime.h"
#include "game/app/controller/game.h"
#include "game/app/program/global_data.h"
#include "game/app/program/text_table.h"
#include "platform/input/pfInput.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/ClientData.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingInputHost.h"
#include "tests/support/RecordingStateServices.h"
#include "tests/support/ScriptedGameClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBuilder.h"
#include "ui/uiRect.h"
#include "ui/uiWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace gametest {

constexpr float kFrameSeconds = 1.0f / 60;

// A text file's lines without their line ends (CR LF or LF).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.size() - (!line.empty() && line.back() == '\r')));
    return lines;
}

class GameFixture : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        pf::GetInputHub().Reset();
        host.hasDevice = true;
        host.backBuffer = {0, 0, 640, 480};
        test::LinkClientData(VK_CLIENT_DATA_DIR, folder.Native());
        WriteClubScene(folder.Native());
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        zo::CreateInput(false, false);
        zo::GetMouse()->mode = 1;
        ui::Window::ResetFocusAndCapture();
        g::g_Text = new g::Text(TextFile());
        g::g_GlobalData = new g::GlobalData(*program);
        g::g_GlobalData->Load();
        Step();   // the devices acquire at their first read
    }
    void TearDown() override
    {
        game.reset();
        g::g_GlobalData.Reset();
        g::g_Text.Reset();
        ui::Window::ResetFocusAndCapture();
        zo::DestroyInput();
        pf::GetInputHub().Reset();
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(before_.string());
        zo::FrameTime = 0;
        zo::FrameTimeD = 0;
        DeviceFixture::TearDown();
    }
    // The text table the controller reads; a suite may give its own.
    virtual std::u16string TextFile() { return u"language\\english\\strings.xml"; }

    // The table's tap sound in the data: the build's own when it made it, else a silent one
    // in its place; the link into the build's data is only dropped, never written through.
    void HaveTapSound()
    {
        if (folder.Exists("sounds/3d/tap_table.wav"))
            return;
        std::filesystem::remove(folder.Native("sounds"));
        folder.MakeFolder("sounds");
        folder.MakeFolder("sounds/3d");
        folder.Write("sounds/3d/tap_table.wav", test::SilentWave(100));
    }
    void Build()
    {
        game = std::make_unique<g::Game>();
        game->onSend = [this](const std::u16string& what) { sent.push_back(test::Narrow(what)); };
    }
    // The network side up over a scripted client, which `front` then holds: the protocol
    // graph built and every reaction installed. It says it is connected unless told not.
    void Online(bool connected = true)
    {
        game->clientFactory = [this] {
            front = new test::ScriptedGameClient;
            return x::H<snMsg::Client>(front);
        };
        game->InitNetwork();
        ASSERT_NE(front, nullptr);
        front->connected = connected;
    }
    // The input of one frame, read as a frame reads it.
    void Step()
    {
        clock.AdvanceSeconds(kFrameSeconds);
        zo::UpdateInput();
        zo::FrameTime = kFrameSeconds;
        zo::FrameTimeD = kFrameSeconds;
    }
    // One frame of the client.
    void Frame()
    {
        Step();
        game->Update();
    }
    static void Press(int32_t code) { pf::GetInputHub().Key(code, true); }
    static void Release(int32_t code) { pf::GetInputHub().Key(code, false); }
    static void Tap(int32_t code)
    {
        Press(code);
        Release(code);
    }
    static void Click(int32_t button = 0)
    {
        pf::GetInputHub().MouseButton(button, true);
        pf::GetInputHub().MouseButton(button, false);
    }
    // A click on the window, as the player makes it.
    void ClickOn(ui::Window* window)
    {
        ASSERT_NE(window, nullptr);
        const ui::Rect rect = window->GetScreenRect();
        Step();
        zo::GetMouse()->x = (rect.left + rect.right) / 2;
        zo::GetMouse()->y = (rect.top + rect.bottom) / 2;
        game->Update();   // the pointer comes over it
        Click();
        Step();
        zo::GetMouse()->x = (rect.left + rect.right) / 2;
        zo::GetMouse()->y = (rect.top + rect.bottom) / 2;
        game->Update();
    }
    // What went to the network side, of the calls whose names start so.
    std::vector<std::string> SentOnly(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : sent)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }
    std::string LogText() const
    {
        const std::vector<uint8_t> bytes = folder.Read("snooker.log");
        return std::string(bytes.begin(), bytes.end());
    }
    // The box's context while it is up, -1 while it is not.
    int32_t BoxContext() const
    {
        ui::GfxDialog* box = game->GetMessageBox();
        return box && box->IsActiveModal() ? box->id : -1;
    }
    std::string BoxText() const
    {
        ui::GfxDialog* box = game->GetMessageBox();
        return box && box->label ? test::Narrow(box->label->text.str) : "";
    }
    // The same as one line: a text wider than the box is broken into lines there, each
    // break in place of the space it was made at.
    std::string BoxMessage() const
    {
        std::string text = BoxText();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    test::TempFolder folder;
    test::ManualClock clock{1'000'000, 1'000'000'000};
    test::RecordingInputHost host;
    test::RecordingStateServices services;
    std::unique_ptr<g::Game> game;
    std::vector<std::string> sent;
    test::ScriptedGameClient* front = nullptr;   // the controller's own, while online

private:
    std::filesystem::path before_;
};

} // namespace gametest

#endif
