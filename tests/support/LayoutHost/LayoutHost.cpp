// layout_host: a window tree from a layout on the program frame, for tests that drive it
// as a person would.
//
//     layout_host <layout> [/font=<font file>] [/allframes] [/size=<width>x<height>] [/recordsound]
//
// With /recordsound the controls' sounds load and play on the recording sound device.
// Run in the data root: the layout is a name inside it. Every frame the tree is updated
// with the host's own event list and drawn in pass 0; every event it takes is printed as
// "event <code> <id> <sender name>". Commands on stdin, one a line:
//     shot <file>              the frame as a PNG file ("shot <file>" once written)
//     get <id> <property>      "value <text>": the window's reflected property as text
//                              (and a slider's "value", which is no property)
//     focus                    "focus <name>" of the focus holder ("-" for none)
//     sounds                   "sounds <n>": the sound passes started so far
//     sync                     "sync" once two whole frames begun after it was read are
//                              drawn: what the test did before it has been taken and shown
//     clipboard                "clipboard <text>": what the system clipboard holds
//     modal <layout> [text]    the dialog of the layout shown modal over the tree, centred
//                              (with the text: sized to it as a message box is)
//     addtext <id> <text>      text appended to a multi-line text (a backslash and n: a line break)
//     settext <id> <text>      a label's text replaced, as the game's code writes it
//     bind <id> <variable>, var <name>: console variables of the option controls
//                              (LayoutHostOptions.h)
//     quit
// layout_host_game, built from the same sources with the game's libraries, also makes the
// render pipeline "effects\pipeline\pipeline.xml" and a camera, as velkin does, and takes
//     scene <id> <scene file> [<node name>]
//                              the scene's root handed to the scene view of that id, the
//                              named node of the scene as the view's hidden node
//                              ("scene <id>" once done)
// and prints every value a mouse-set bar takes as "event valueChanged <id> <name> <value>".
// "ready" is printed once the first frame is drawn; errors go to stderr.
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGameState.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoVirtualScreen.h"
#include "engine/frame/zoProgram.h"
#include "tests/support/LayoutHost/LayoutHostOptions.h"
#include "tests/support/LayoutHost/LayoutHostShot.h"
#include "platform/gfx/pfGfx.h"
#include "platform/os/pfUtf8.h"
#include "platform/sound/pfSoundRecording.h"
#include "platform/window/pfMainWindow.h"
#include "platform/os/pfClipboard.h"
#include "platform/window/pfSdlClipboard.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiColorDialog.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxMultilineText.h"
#include "ui/uiLayout.h"
#include "ui/uiNameLabel.h"
#include "ui/uiScreenLines.h"
#include "ui/uiSlider.h"
#include "ui/uiWindow.h"
// The editor's views, built in code for "#editorviews".
#include "ui/uiGfxListView.h"
#include "ui/uiGfxTexRegionEditor.h"

#ifdef VK_LAYOUT_HOST_GAME
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/hud/hud_view.h"
#endif

#include <SDL2/SDL.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Narrow(const std::u16string& text) { return pf::Utf16ToUtf8(text); }

void PrintLine(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void LogToStderr(const std::u16string& text) { std::fputs(Narrow(text).c_str(), stderr); }

// Screen lines as boxes one pixel thick through the image renderer: exact for the frames'
// horizontal and vertical edges, which is all the windows draw.
class QuadLines : public ui::ScreenLines {
public:
    void Begin() override {}
    void AddScreenLine(const x::Vector3_<float>& a, const x::Vector3_<float>& b,
                       const x::Color4_<float>& colour) override
    {
        zo::ImageRenderer* renderer = zo::GetImageRenderer();
        if (!renderer)
            return;
        const x::Vector2_<float> scale = renderer->GetScale();
        const float w = scale.x > 0 ? 1 / scale.x : 1, h = scale.y > 0 ? 1 / scale.y : 1;
        const x::Color4_<float> saved = renderer->color;
        renderer->color = colour;
        renderer->DrawQuad(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + w, std::max(a.y, b.y) + h, 0, 0,
                           1, 1, nullptr);
        renderer->color = saved;
    }
    void End() override {}
};

// Lines from stdin, taken without waiting.
class Commands {
public:
    bool Next(std::string& line)
    {
        pollfd fd{0, POLLIN, 0};
        while (!closed_ && poll(&fd, 1, 0) > 0) {
            char buffer[512];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            pending_.append(buffer, size_t(n));
        }
        const size_t end = pending_.find('\n');
        if (end == std::string::npos) {
            if (closed_ && !quitSent_) {
                quitSent_ = true;
                line = "quit";
                return true;
            }
            return false;
        }
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
    }

private:
    std::string pending_;
    bool closed_ = false;
    bool quitSent_ = false;
};

class HostState;

#ifdef VK_LAYOUT_HOST_GAME
// The mouse-set bars report through their own event, not the tree's list.
struct BarValues {
    void OnChanged(g::GProgressCtrl* bar)
    {
        PrintLine("event valueChanged " + std::to_string(bar->id) + " " + Narrow(bar->name) + " " +
                  std::to_string(bar->value));
    }
    void ConnectAll(ui::Window* window)
    {
        if (auto* bar = x::DynamicCast<g::GProgressCtrl>(window))
            bar->valueChanged.Connect(this, &BarValues::OnChanged);
        for (const x::H<ui::Window>& child : window->childs)
            if (child)
                ConnectAll(child.GetPtr());
    }
};
#endif

// The editor's views built in code: a tree view of sorted nodes on the left, a region
// editor over "pic.*" on the right (both found by id: 70 and 71).
x::H<ui::Window> EditorViewsScreen()
{
    x::H<ui::Window> screen(new ui::Window);
    screen->size.SetOffset({640, 480});
    x::H<ui::GfxTreeView> tree(new ui::GfxTreeView(1));
    tree->id = 70;
    tree->name = u"tree";
    screen->AddChild(tree.GetPtr());
    tree->SetPos({20, 20}, false);
    tree->SetSize({260, 84});
    auto node = [](const char16_t* text, bool leaf) {
        auto* made = new ui::GfxTreeNode(text, leaf);
        made->text.font = ui::GetDefaultFont();
        made->PlaceText();
        return made;
    };
    ui::GfxTreeNode* alpha = node(u"alpha", false);
    ui::GfxTreeNode* beta = node(u"beta", false);
    tree->InsertNode(alpha, -1);
    tree->InsertNode(beta, -1);
    tree->InsertNode(node(u"gamma", true), -1);
    alpha->AddChild(node(u"two", true), true);
    alpha->AddChild(node(u"one", true), true);
    alpha->AddChild(node(u"inner", false), true);
    beta->AddChild(node(u"three", true), true);
    x::H<ui::GfxTexRegionEditor> editor(new ui::GfxTexRegionEditor(u"pic.*"));
    editor->id = 71;
    editor->name = u"region";
    screen->AddChild(editor.GetPtr());
    editor->SetPos({340, 20}, false);
    editor->SetSize({256, 200});
    editor->SetScale(2);
    editor->ClearSelection();
    return screen;
}

class LayoutHost : public zo::Program {
public:
    LayoutHost() : zo::Program(u"LayoutHost") {}

    int32_t Run() override;
    void Init() override;
    void Frame() override;
    void Shutdown() override;
    int32_t WindowProc(const pf::WindowMessage& message) override
    {
        zo::FeedInputMessage(message);
        return Program::WindowProc(message);
    }
    // Runs at full pace whether or not the window has the focus.
    bool PumpMessages(bool, bool waitOnly) override { return Program::PumpMessages(false, waitOnly); }
    void Switch(const std::u16string& word) override
    {
        Program::Switch(word);
        if (word == u"/allframes")
            allFrames = true;
        else if (word == u"/recordsound")
            recordSound = true;
        else if (!word.empty() && word[0] != u'/' && layoutName.empty())
            layoutName = word;
    }
    void Option(const std::u16string& name, const std::u16string& value) override
    {
        Program::Option(name, value);
        if (name == u"/font")
            fontName = value;
        else if (name == u"/size")
            std::sscanf(Narrow(value).c_str(), "%dx%d", &width, &height);
    }

    void RunCommand(const std::string& line);
    // Whether the command waits for the frame's drawing.
    std::string pendingShot;

    std::string dataRoot;   // the folder the host was started in
    std::u16string layoutName;
    std::u16string fontName;
    bool allFrames = false;
    bool recordSound = false;
    std::unique_ptr<pf::sound::RecordingSound> recording;
    int width = 320;
    int height = 240;
    x::H<ui::Window> root;
#ifdef VK_LAYOUT_HOST_GAME
    std::vector<x::H<zo::Scene>> scenes;   // the loaded scenes live as long as the host
    BarValues barValues;
#endif
    QuadLines lines;
    Commands commands;
    std::unique_ptr<HostState> state;
    test::HostOptions options;
    bool ready = false;
    int64_t framesDrawn = 0;
    std::vector<int64_t> syncsReadAt;   // framesDrawn when each waiting "sync" was read
};

// The frame's phases: the tree's update and its events, then its drawing.
class HostState : public zo::GameState {
public:
    explicit HostState(LayoutHost& host) : host_(host) {}

    void Frame() override
    {
        Prepare();
        Update();
        Render();
        if (!host_.pendingShot.empty()) {
            Shot(host_.pendingShot);
            host_.pendingShot.clear();
        }
        Present();
        if (!host_.ready) {
            host_.ready = true;
            PrintLine("ready");
        }
        // A command is read in the middle of a frame, after that frame took its input: the
        // first whole frame after it is the next one, and the one after that has drawn
        // whatever the first did with that input.
        ++host_.framesDrawn;
        std::erase_if(host_.syncsReadAt, [&](int64_t readAt) {
            if (host_.framesDrawn < readAt + 3)
                return false;
            PrintLine("sync");
            return true;
        });
    }

    void OnUpdate() override
    {
        ui::EventList list;
        host_.root->Update(list);
        ui::ProcessEvents(list, [&](const ui::Event& e) {
            PrintLine("event " + std::to_string(e.code) + " " + std::to_string(e.id) + " " + NameOf(e.sender));
            return 0;
        });
    }

    void OnRenderMenu() override
    {
        zo::ImageRenderer* renderer = zo::GetImageRenderer();
        // What the 2D effect would set: no culling, no depth, blending by the texel's alpha.
        if (pf::IDirect3DDevice9* device = zo::GetGfxDevice()->GetInterface()) {
            device->SetRenderState(pf::D3DRS_CULLMODE, pf::D3DCULL_NONE);
            device->SetRenderState(pf::D3DRS_ZENABLE, 0);
            device->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 1);
            device->SetRenderState(pf::D3DRS_SRCBLEND, pf::D3DBLEND_SRCALPHA);
            device->SetRenderState(pf::D3DRS_DESTBLEND, pf::D3DBLEND_INVSRCALPHA);
        }
        renderer->Begin();
        host_.root->Render(0);
        renderer->End();
    }

private:
    // The sender compared with the windows of the tree; never read through.
    std::string NameOf(const ui::BaseObject* sender) const
    {
        if (!sender)
            return "-";
        std::string found = "?";
        std::function<void(ui::Window*)> walk = [&](ui::Window* w) {
            if (static_cast<const ui::BaseObject*>(w) == sender)
                found = w->name.empty() ? "(unnamed)" : Narrow(w->name);
            for (const x::H<ui::Window>& child : w->childs)
                if (child)
                    walk(child.GetPtr());
            if (w->modalChild)
                walk(w->modalChild.GetPtr());
        };
        walk(host_.root.GetPtr());
        return found;
    }

    void Shot(const std::string& file)
    {
        if (SaveBackBuffer(zo::GetGfxDevice()->GetInterface(), file))
            PrintLine("shot " + file);
        else
            std::fprintf(stderr, "shot %s failed\n", file.c_str());
    }

    LayoutHost& host_;
};

int32_t LayoutHost::Run()
{
    windowed = true;
    const char* graphics = std::getenv("VK_GRAPHICS");
    pf::SetMainWindowOpenGL(!(graphics && std::strcmp(graphics, "recording") == 0));
    CreateMainWindow(u"LayoutHost", 0, width, height);
    if (!GetMainWindow())
        return 1;
    return MainLoop();
}

void LayoutHost::Init()
{
    x::LogOutput = &LogToStderr;
    // The program frame works in the program's own folder; the data are where we started.
    if (chdir(dataRoot.c_str()) != 0)
        std::fprintf(stderr, "cannot enter %s\n", dataRoot.c_str());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(new x::Win32Pack);
    zo::SetGfx(new zo::Gfx());
    zo::GetGfx()->Enumerate();
    zo::CreateInput(false, false);
    options.Start();
    zo::GetMouse()->mode = 1;
    zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
    zo::SetImageRenderer(new zo::ImageRenderer);
    ui::SetScreenLines(&lines);
#ifdef VK_LAYOUT_HOST_GAME
    zo::InstallEffectPartFactories();
    zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml"));
    // The frame's camera, which the scene view swaps for its own while it draws.
    zo::Camera::current = new zo::Camera;
#endif
    if (!fontName.empty()) {
        x::H<zo::Font> font(new zo::Font);
        font->Load(fontName);
        ui::SetDefaultFont(font.GetPtr());
    }
    ui::Window::SetDrawAllFrames(allFrames);
    ui::Window::ResetFocusAndCapture();
    pf::SetClipboard(pf::MakeSdlClipboard());
    if (recordSound) {
        recording = std::make_unique<pf::sound::RecordingSound>();
        zo::g_Sound = new zo::Sound(nullptr);
        zo::g_Sound->SetCooperativeLevel();
    }
    if (layoutName == u"#editorviews")
        root = EditorViewsScreen();
    if (!root)
        root = ui::LoadLayout(layoutName);
    if (!root) {
        std::fprintf(stderr, "no layout from %s\n", Narrow(layoutName).c_str());
        errorCode = 2;
        Quit();
        return;
    }
#ifdef VK_LAYOUT_HOST_GAME
    barValues.ConnectAll(root.GetPtr());
#endif
    state = std::make_unique<HostState>(*this);
}

void LayoutHost::Frame()
{
    Program::Frame();
    zo::UpdateInput();
    if (zo::Mouse* mouse = zo::GetMouse()) {
        // The pointer where the window sees it, on the virtual screen.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        mouse->x = float(x) * zo::kVirtualScreenWidth / float(width);
        mouse->y = float(y) * zo::kVirtualScreenHeight / float(height);
    }
    std::string line;
    while (commands.Next(line))
        RunCommand(line);
    if (state && !quitting)
        state->Frame();
    // The frames are tiny and the machine is shared.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void LayoutHost::RunCommand(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "quit") {
        Quit();
    } else if (command == "shot") {
        words >> pendingShot;
    } else if (command == "focus") {
        PrintLine("focus " + (ui::FocusWindow ? Narrow(ui::FocusWindow->name) : std::string("-")));
    } else if (command == "get") {
        int32_t id = 0;
        std::string property;
        words >> id >> property;
        ui::Window* window = root ? root->FindChild(id) : nullptr;
        x::ClassProperty* p =
            window ? window->GetClass()->FindProperty(pf::Utf8ToUtf16(property)) : nullptr;
        auto* slider = dynamic_cast<ui::Slider*>(window);
        if (p)
            PrintLine("value " + Narrow(p->GetText(window)));
        else if (slider && property == "value")
            PrintLine("value " + std::to_string(slider->value.x) + " " + std::to_string(slider->value.y));
        else
            PrintLine("value ?");
    } else if (command == "clipboard") {
        PrintLine("clipboard " + Narrow(pf::GetClipboard().GetText()));
    } else if (command == "settext") {
        int32_t id = 0;
        std::string rest;
        words >> id;
        std::getline(words >> std::ws, rest);
        if (auto* label = x::DynamicCast<ui::GfxLabel>(root ? root->FindChild(id) : nullptr))
            label->SetText(pf::Utf8ToUtf16(rest));
        else
            std::fprintf(stderr, "no label %d\n", id);
    } else if (command == "modal" || command == "addtext") {
        // Dialogs and multi-line texts take their showing and their text from code.
        std::string rest;
        if (command == "modal") {
            words >> rest;
            // What follows the file, when anything does, is the box's text, set as a
            // message box sets it: the box sized to it.
            std::string message;
            std::getline(words >> std::ws, message);
            x::H<ui::Window> loaded = ui::LoadLayout(pf::Utf8ToUtf16(rest));
            auto* dialog = x::DynamicCast<ui::GfxDialog>(loaded.GetPtr());
            if (dialog && !message.empty())
                dialog->SetText(pf::Utf8ToUtf16(message), true);
            if (dialog && root)
                dialog->ShowModal(root.GetPtr(), true);
            else
                std::fprintf(stderr, "no dialog from %s\n", rest.c_str());
        } else {
            int32_t id = 0;
            words >> id;
            std::getline(words >> std::ws, rest);
            for (size_t at = rest.find("\\n"); at != std::string::npos; at = rest.find("\\n", at + 1))
                rest.replace(at, 2, "\n");
            auto* text = x::DynamicCast<ui::GfxMultilineText>(root ? root->FindChild(id) : nullptr);
            if (text)
                text->AddText(pf::Utf8ToUtf16(rest), true);
            else
                std::fprintf(stderr, "no multi-line text %d\n", id);
        }
    } else if (command == "colordialog" || command == "color") {
        // The colour dialog is built in code where the property view puts it.
        ui_ColorDialog::Dlg* dialog = nullptr;
        for (size_t i = 0; root && i < root->childs.size() && !dialog; ++i)
            dialog = dynamic_cast<ui_ColorDialog::Dlg*>(root->childs[i].GetPtr());
        if (command == "colordialog" && root && !dialog) {
            float c[4] = {0, 0, 0, 1};
            words >> c[0] >> c[1] >> c[2] >> c[3];
            x::H<ui_ColorDialog::Dlg> made(new ui_ColorDialog::Dlg({130, 125}, {380, 230}));
            made->SetColor({c[0], c[1], c[2], c[3]});
            root->AddChild(made.GetPtr());
        } else if (command == "color" && dialog) {
            const x::Vector4_<float> c = dialog->GetColor();
            PrintLine("color " + Narrow(dialog->hexField->GetText()) + " " + std::to_string(c.x) + " " +
                      std::to_string(c.y) + " " + std::to_string(c.z) + " " + std::to_string(c.w));
        }
    } else if (command == "texels" || command == "rows") {
        // What the editor's views hold: the region's texels, the tree's visible rows.
        if (auto* editor = x::DynamicCast<ui::GfxTexRegionEditor>(root ? root->FindChild(71) : nullptr);
            editor && command == "texels") {
            const std::array<int32_t, 4> t = editor->GetSelectionTexels();
            PrintLine("texels " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) +
                      " " + std::to_string(t[3]));
        } else if (auto* view = x::DynamicCast<ui::GfxTreeView>(root ? root->FindChild(70) : nullptr)) {
            std::string out = "rows";
            for (int32_t i = 0; i < view->GetItemCount(); ++i)
                if (auto* row = x::DynamicCast<ui::GfxListNode>(view->GetItem(i)); row && row->IsVisible())
                    out += " " + Narrow(row->text.str) + (row == view->GetList()->GetCurrentRow() ? "*" : "");
            PrintLine(out);
        }
#ifdef VK_LAYOUT_HOST_GAME
    } else if (command == "scene") {
        int32_t id = 0;
        std::string file, hiddenName;
        words >> id >> file >> hiddenName;
        auto* view = x::DynamicCast<g::GViewHUD>(root ? root->FindChild(id) : nullptr);
        x::H<zo::Scene> loaded;
        try {
            loaded = zo::LoadSceneFile(pf::Utf8ToUtf16(file).c_str());
        } catch (const x::Exception& e) {
            std::fprintf(stderr, "%s\n", Narrow(e.GetText()).c_str());
        }
        if (!view || !loaded) {
            std::fprintf(stderr, "no scene %s for view %d\n", file.c_str(), id);
        } else {
            scenes.push_back(loaded);
            view->SetScene(loaded->GetRoot());
            view->hiddenNode = nullptr;
            std::function<void(zo::Node*)> find = [&](zo::Node* node) {
                if (!hiddenName.empty() && Narrow(node->name) == hiddenName)
                    view->hiddenNode = node;
                for (const x::H<zo::Node>& child : node->GetChildren())
                    if (child)
                        find(child.GetPtr());
            };
            find(loaded->GetRoot());
            loaded->GetRoot()->Update();
            PrintLine("scene " + std::to_string(id));
        }
#endif
    } else if (command == "sync") {
        syncsReadAt.push_back(framesDrawn);
    } else if (command == "sounds") {
        PrintLine("sounds " + std::to_string(recording ? recording->Count("Play ") : 0));
    } else if (options.Run(command, words, root.GetPtr(), &PrintLine)) {
    } else if (!command.empty()) {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
    }
}

void LayoutHost::Shutdown()
{
    state.reset();
    root = nullptr;
#ifdef VK_LAYOUT_HOST_GAME
    scenes.clear();
    zo::Camera::current = nullptr;
    zo::SetGlobalPipeline({});
    zo::SetEffectParamFactories(nullptr);
    zo::SetEffectPassConditionFactories(nullptr);
#endif
    zo::g_Sound.Reset();
    pf::SetClipboard(nullptr);
    ui::Window::ResetFocusAndCapture();
    ui::SetDefaultFont(nullptr);
    ui::SetScreenLines(nullptr);
    zo::SetImageRenderer(nullptr);
    zo::SetGfxDevice(nullptr);
    zo::SetGfx(nullptr);
    zo::DestroyInput();
    options.Stop();
    x::g_PackManager = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // The program object makes its own folder the current one.
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(pf::Utf8ToUtf16(argv[i]));
    zo::SetProgramArguments(std::move(arguments));
    char here[4096];
    const std::string dataRoot = getcwd(here, sizeof here) ? here : ".";
    LayoutHost* host = new LayoutHost;
    host->dataRoot = dataRoot;
    int32_t result = 0;
    try {
        host->Start(nullptr);
        result = host->Run();
        if (host->errorCode)
            result = host->errorCode;
    } catch (const x::Exception& e) {
        std::fprintf(stderr, "%s\n", Narrow(e.GetText()).c_str());
        result = 1;
    }
    zo::SetProgram(nullptr);
    return result;
}
