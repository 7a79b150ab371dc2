#pragma once
#include "base/xFileStream.h"
#include "base/xLogOutput.h"
#include "base/xSmartPtr.h"
#include "script/console/zoConsoleDevices.h"
#include "script/console/zoConsoleValues.h"
#include "script/console/zoLangInfo.h"
#include "script/console/zoStringEnumVar.h"
#include "script/console/zoVar.h"
#include "script/xScriptEnvironment.h"
#include "script/xScriptModule.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zo {

struct VarRow;

// The engine's console environment: one script module in which every console variable
// and command is registered, the only place where script text from files runs ("game.cfg",
// "autoexec.cfg"), and the bridge that pushes the variables into the devices. The game
// derives its own environment and makes the only instance.
class Environment : public x::RefCount, public ConsoleValues {
public:
    // Points x::LogOutput and x::script::PrintFunc at the console; the destructor puts
    // them back.
    Environment();
    ~Environment() override;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    virtual void Init();
    // Errors go to the program log only.
    virtual void ExecFile(const std::u16string& path);
    // Errors also go to the console and mark the settings as failed; the default
    // bindings are set in every case.
    virtual void LoadConfig(const std::u16string& path);
    virtual void SaveConfig(const std::u16string& path);
    // Whether a script may name this file to Load or Save: a name inside the program's
    // folder (relative, no ".." out of it) or inside the player's folder.
    bool IsConfigName(const std::u16string& path) const;
    virtual void SetDefaultBindings();
    virtual void Apply(bool force);
    virtual void AdaptToDevice();
    virtual void RegisterAll();
    virtual void WriteConfig(x::fStream& file);

    void SetOptimizations(const std::u16string& text);
    // A screenshot into the documents folder's "screenshots": "wrote " and the file, a
    // failure's text, or nothing without the program or the device.
    std::u16string TakeScreenshot();
    void ResetGraphicsDefaults();

    // The start-up of the settings: makes this the engine's environment, registers
    // everything, loads the settings file from the user's folder and runs "autoexec.cfg".
    // Answers whether the video options should be offered.
    struct StartOptions {
        std::u16string userFolder;                 // ends with a separator, or empty
        std::u16string configName = u"game.cfg";   // "/cfg=name"
        bool askConfig = false;                    // "/config"
        std::u16string autoexec = u"autoexec.cfg";
    };
    bool StartUp(const StartOptions& options);
    // Writes the settings file back (unless saving was cancelled) and stops being the
    // engine's environment.
    void ShutDown(bool save);
    const std::u16string& GetConfigPath() const { return configPath_; }

    x::script::Environment& GetScriptEnvironment() { return scriptEnvironment_; }
    x::script::Module& GetModule() { return module_; }

    void SetDevices(const ConsoleDevices& devices) { devices_ = devices; }
    const ConsoleDevices& GetDevices() const { return devices_; }
    void SetLangInfo(const x::H<LangInfo>& languages) { languages_ = languages; }
    LangInfo* GetLangInfo() const { return languages_.GetPtr(); }
    bool IsDebugInfo() const { return devices_.frame && devices_.frame->IsDebugInfo(); }

    bool IsConfigFailed() const { return configFailed_; }
    void SetConfigFailed(bool failed) { configFailed_ = failed; }
    void RequestShowStencil() { showStencilRequest_ = true; }
    void RequestLogRenderCalls() { logRenderCallsRequest_ = true; }
    bool IsShowStencilRequested() const { return showStencilRequest_; }
    bool IsLogRenderCallsRequested() const { return logRenderCallsRequest_; }
    bool CanMagnify(int32_t filter) const { return filter >= 0 && filter < 3 && magFilterCaps_[filter]; }
    bool CanMinify(int32_t filter) const { return filter >= 0 && filter < 3 && minFilterCaps_[filter]; }

    // A registered variable of the given class by its console name; null otherwise.
    template <class V>
    V* FindVar(const std::u16string& name) const
    {
        return dynamic_cast<V*>(FindValue(name));
    }
    x::script::Var* FindValue(const std::u16string& name) const;

    // Whether a typed line names a secret variable: such a line is neither echoed nor
    // kept in the history.
    bool IsSecretLine(const std::u16string& line) const;

    // On the environment's own thread these read the variables themselves; other threads
    // (the network's workers) read a copy taken on that thread at each Apply and after
    // the settings are loaded, so they never meet a value half written.
    std::optional<std::u16string> Text(std::u16string_view name) const override;
    std::optional<int> Int(std::u16string_view name) const override;
    std::optional<bool> Bool(std::u16string_view name) const override;
    std::optional<int> ChoiceIndex(std::u16string_view name) const override;
    // Only on the environment's own thread: the flag belongs to the variable itself.
    bool TakeChanged(std::u16string_view name) const override;

    // Copies the plain variables for the readers on other threads.
    void TakeSnapshot();

protected:
    struct Snapshot {
        std::optional<std::u16string> text;
        std::optional<int> number;
        std::optional<bool> flag;
        std::optional<int> choice;
    };
    const Snapshot* FindSnapshot(std::u16string_view name) const;   // under snapshotLock_
    bool OnOwnThread() const { return std::this_thread::get_id() == owner_; }
    template <class V, class R, class Get>
    std::optional<R> Read(std::u16string_view name, std::optional<R> Snapshot::*field, Get get) const
    {
        if (!OnOwnThread()) {
            std::lock_guard<std::mutex> lock(snapshotLock_);
            const Snapshot* entry = FindSnapshot(name);
            return entry ? entry->*field : std::nullopt;
        }
        if (const V* value = FindVar<V>(std::u16string(name)))
            return get(*value);
        return std::nullopt;
    }

    // The variables Apply reads every frame, found by name once after they are registered.
    struct AppliedVars {
        bool found = false;
        x::script::RealVar* frameTime = nullptr;
        x::script::RealVar* aviDemo = nullptr;
        x::script::RealVar* brightness = nullptr;
        x::script::RealVar* contrast = nullptr;
        x::script::RealVar* gamma = nullptr;
        x::script::RealVar* soundVolume = nullptr;
        x::script::BoolVar* soundMute = nullptr;
        x::script::RealVar* musicVolume = nullptr;
        x::script::BoolVar* musicMute = nullptr;
        x::script::RealVar* mouseSensitivity = nullptr;
        x::script::BoolVar* mouseFlipY = nullptr;
        StringEnumVar* texFilter = nullptr;
        StringEnumVar* mipFilter = nullptr;
        x::script::IntVar* maxAnisotropy = nullptr;
        x::script::BoolVar* wireframe = nullptr;
        x::script::BoolVar* breakpoint = nullptr;
    };
    void FindAppliedVars();
    void ApplyDevices(bool force);
    void ApplySamplers(bool force);

    void Register(const x::H<x::script::Var>& value, const std::u16string& name, int32_t type);
    // The row's variable, made and registered under the row's name.
    x::H<x::script::Var> RegisterRow(const VarRow& row);
    void WriteValue(x::fStream& file, const std::u16string& name, bool quoteNumber);
    void WriteBindings(x::fStream& file, ConsoleKeyDevice* device);

    x::script::Environment scriptEnvironment_;
    x::script::Module module_;
    std::vector<x::H<x::script::Var>> saved_;    // in the order of registration
    bool configFailed_ = false;
    bool showStencilRequest_ = false;
    bool logRenderCallsRequest_ = false;
    std::vector<x::H<x::script::Var>> debug_;
    AppliedVars applied_;
    bool magFilterCaps_[3] = {false, false, false};
    bool minFilterCaps_[3] = {false, false, false};

    ConsoleDevices devices_;
    x::H<LangInfo> languages_;
    std::u16string configPath_;
    std::u16string userFolder_;
    // Files that load files: a file that loads itself, directly or through others, is
    // stopped after a few levels instead of taking the stack.
    static constexpr int32_t kMaxNestedLoads = 8;
    int32_t loadDepth_ = 0;
    int32_t refusedLoads_ = 0;
    bool configLoadFailed_ = false;   // keep the player's file before writing it anew
    std::u16string failedPath_;
    std::u16string unreadablePath_;   // there but not readable: never written over
    std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex snapshotLock_;
    std::map<std::u16string, Snapshot, std::less<>> snapshot_;
    // Each copied variable with its entry, found once after the variables are registered,
    // so the copy of every frame looks nothing up and allocates nothing new.
    std::vector<std::pair<x::script::Var*, Snapshot*>> snapshotSources_;
    x::LogOutputFunc previousLog_ = nullptr;
    void (*previousPrint_)(const std::u16string&) = nullptr;
};

// The engine's environment; null before start-up and after exit.
Environment* GetEnvironment();
void SetEnvironment(Environment* environment);

} // namespace zo
