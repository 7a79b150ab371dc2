/*
 * Builds the video options dialog, runs it and writes accepted choices into the Gfx object's
 * adapters and the language list. The choices form a chain: OnCommand stores a selection and
 * refills the next list, and that list's own selection change carries the work one step further
 * down. Until Accept runs, choices live only in the procedure's members, so leaving by Cancel or
 * Exit changes nothing. Texts come from the current language's table, which must be loaded before
 * they are set, with English as the fallback.
 */
#include "engine/devices/zoVideoOptions.h"

#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoGfx.h"
#include "engine/frame/zoProgram.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoLangInfo.h"

#include <map>

namespace zo {

namespace {

using pf::DialogControlKind;

// A row serves twice: MakeVideoOptionsDialog builds the control from it, and SetDialogTexts later
// looks up its key, with the English text as the fallback.
struct ControlRow {
    int32_t id;
    DialogControlKind kind;
    const char16_t* text;
    int32_t x, y, width, height;
    const char16_t* key = nullptr;   // the last word of its text key; lists have none
};

// The template's controls with their English texts; the lists leave room below them
// for their open entries.
const ControlRow kControls[] = {
//    id                           kind                         text                  x    y    w    h   key
    { kVideoLanguageLabel,         DialogControlKind::Label,    u"Language",          12,  12, 110, 22, u"Language" },
    { kVideoLanguageList,          DialogControlKind::DropDown, u"",                 130,  12, 238, 22 },
    { kVideoRenderingDeviceLabel,  DialogControlKind::Label,    u"Rendering device",  12,  44, 356, 20, u"RenderingDevice" },
    { kVideoAdapterLabel,          DialogControlKind::Label,    u"Adapter",           24,  68, 100, 22, u"Adapter" },
    { kVideoAdapterList,           DialogControlKind::DropDown, u"",                 130,  68, 238, 22 },
    { kVideoDeviceLabel,           DialogControlKind::Label,    u"Device",            24,  96, 100, 22, u"Device" },
    { kVideoDeviceList,            DialogControlKind::DropDown, u"",                 130,  96, 238, 22 },
    { kVideoRenderingModeLabel,    DialogControlKind::Label,    u"Rendering mode",    12, 128, 356, 20, u"RenderingMode" },
    { kVideoColorDepthLabel,       DialogControlKind::Label,    u"Color Depth",       24, 152, 100, 22, u"ColorDepth" },
    { kVideoColorDepthList,        DialogControlKind::DropDown, u"",                 130, 152, 238, 22 },
    { kVideoResolutionLabel,       DialogControlKind::Label,    u"Resolution",        24, 180, 100, 22, u"Resolution" },
    { kVideoResolutionList,        DialogControlKind::DropDown, u"",                 130, 180, 238, 22 },
    { kVideoRefreshRateLabel,      DialogControlKind::Label,    u"Refresh Rate",      24, 208, 100, 22, u"RefreshRate" },
    { kVideoRefreshRateList,       DialogControlKind::DropDown, u"",                 130, 208, 238, 22 },
    { kVideoOk,                    DialogControlKind::Button,   u"OK",                44, 400,  90, 26, u"OK" },
    { kVideoCancel,                DialogControlKind::Button,   u"Cancel",           144, 400,  90, 26, u"Cancel" },
    { kVideoExit,                  DialogControlKind::Button,   u"Exit",             244, 400,  90, 26, u"Exit" },
};
// The lists (130 + 238) and the wide labels (12 + 356) both end at 368, which leaves 12 at the
// right as at the left.
constexpr int32_t kDialogWidth = 380, kDialogHeight = 440;

// The depth list groups modes by this number rather than by bits per pixel, so formats of equal
// pixel size can be separate entries.
int32_t ColourBits(const DisplayMode& mode) { return FormatInfo(mode.format).colourBits; }

// A list entry's data is an index we put there, but a list without entries answers 0.
DisplayMode ModeAt(const DeviceInfo& device, int32_t index)
{
    // Answers a copy, so changing the result does not touch the device's table; an index outside
    // the table gives a default mode.
    return index >= 0 && index < int32_t(device.modes.size()) ? device.modes[size_t(index)] : DisplayMode{};
}

} // namespace

pf::Dialog MakeVideoOptionsDialog()
{
    std::vector<pf::DialogControl> controls;
    for (const ControlRow& row : kControls) {
        pf::DialogControl control;
        control.id = row.id;
        control.kind = row.kind;
        control.text = row.text;
        control.x = row.x, control.y = row.y, control.width = row.width, control.height = row.height;
        controls.push_back(std::move(control));
    }
    return pf::Dialog(u"", kDialogWidth, kDialogHeight, std::move(controls));
}

// The Gfx object and the language list are only referred to, so both must outlive the dialog's
// run. The language list may be null, and the methods below test for that.
VideoOptionsProcedure::VideoOptionsProcedure(Gfx& gfx, LangInfo* languages, std::u16string title)
    : gfx_(gfx), languages_(languages), title_(std::move(title))
{
}

// Fills only the language and adapter lists. The others depend on the adapter and are filled by
// the selection changes that OnCommand handles.
void VideoOptionsProcedure::OnInit(pf::Dialog& dialog)
{
    dialog.Enable(kVideoLanguageList, languages_ && languages_->GetCount() > 1);
    // Loading comes first: SetDialogTexts and the language names below both read the table it
    // leaves behind.
    gfx_.LoadDialogTexts();
    gfx_.SetDialogTexts(dialog);

    // The state to compare with on OK. A missing adapter or device counts as index 0 and a default
    // mode, so there is always something to compare.
    initialAdapter_ = gfx_.GetCurrentAdapterIndex();
    const AdapterInfo* adapter = gfx_.GetCurrentAdapter();
    initialDevice_ = adapter ? adapter->currentDevice : 0;
    const DeviceInfo* device = adapter ? adapter->GetCurrentDevice() : nullptr;
    initialMode_ = device ? device->currentMode : 0;
    const DisplayMode mode = device ? device->GetCurrentMode() : DisplayMode{};
    initialRate_ = mode.refreshRate;
    colourBits_ = ColourBits(mode);
    initialLanguage_ = languages_ ? languages_->GetCurrent() : 0;
    // The working choices start equal to the initial ones, which is what lets Accept recognise an
    // untouched dialog.
    adapter_ = initialAdapter_, device_ = initialDevice_, mode_ = initialMode_, rate_ = initialRate_;
    language_ = initialLanguage_;

    dialog.ResetContent(kVideoLanguageList);
    for (int32_t i = 0; languages_ && i < languages_->GetCount(); ++i)
        dialog.AddEntry(kVideoLanguageList, gfx_.DialogText(languages_->GetName(i), languages_->GetName(i)), i);
    dialog.Select(kVideoLanguageList, initialLanguage_);

    dialog.ResetContent(kVideoAdapterList);
    const auto& adapters = gfx_.GetAdapters();
    for (size_t i = 0; i < adapters.size(); ++i)
        dialog.AddEntry(kVideoAdapterList, pf::Utf8ToUtf16(adapters[i]->identifier.Description), int64_t(i));
    // Done last, when the working choices are set, because the handler of an adapter selection
    // overwrites them from device type downwards.
    dialog.Select(kVideoAdapterList, initialAdapter_);
}

void VideoOptionsProcedure::OnCommand(pf::Dialog& dialog, int32_t id, int32_t notification)
{
    if (notification == pf::CBN_SELCHANGE) {
        // An empty list (no languages, a device type without modes) chooses nothing.
        const int32_t selection = dialog.GetSelection(id);
        if (selection < 0)
            return;
        switch (id) {
        case kVideoAdapterList: {
            adapter_ = selection;
            const AdapterInfo* adapter = gfx_.GetAdapter(adapter_);
            // A device index means nothing on another adapter, so the choice restarts from the
            // device type current there. For the initial adapter that is the initial device type
            // again.
            device_ = adapter ? adapter->currentDevice : 0;
            FillDeviceTypes(dialog);
            break;
        }
        case kVideoDeviceList: {
            device_ = selection;
            const AdapterInfo* adapter = gfx_.GetAdapter(adapter_);
            const DeviceInfo* device = adapter ? adapter->GetDevice(device_) : nullptr;
            // The mode index belongs to one device's table, so it too restarts from that device's
            // current mode.
            mode_ = device ? device->currentMode : 0;
            FillColourDepths(dialog);
            break;
        }
        // The entry's data is the number of colour bits, not its place in the list.
        case kVideoColorDepthList: colourBits_ = int32_t(dialog.GetData(id, selection)); FillResolutions(dialog); break;
        case kVideoResolutionList: {
            // The data is an index into the device's modes. The list shows one depth only, so
            // places differ: if modes 1, 3 and 5 are shown, the second entry means mode 3.
            mode_ = int32_t(dialog.GetData(id, selection));
            const AdapterInfo* adapter = gfx_.GetAdapter(adapter_);
            const DeviceInfo* device = adapter ? adapter->GetDevice(device_) : nullptr;
            // Each mode remembers its own refresh rate, so a new resolution starts with that one
            // instead of keeping the rate chosen before.
            rate_ = device ? ModeAt(*device, mode_).refreshRate : 0;
            FillRefreshRates(dialog);
            break;
        }
        case kVideoRefreshRateList: rate_ = int32_t(dialog.GetData(id, selection)); break;
        case kVideoLanguageList: language_ = selection; break;
        default: break;
        }
        return;
    }
    // Button presses arrive here. Only OK goes on to write anything back; the other two just end
    // the dialog with their identifier.
    switch (id) {
    case kVideoOk: Accept(dialog); break;
    case kVideoCancel: dialog.End(kVideoCancel); break;
    case kVideoExit: dialog.End(kVideoExit); break;
    default: break;
    }
}

void VideoOptionsProcedure::FillDeviceTypes(pf::Dialog& dialog)
{
    dialog.ResetContent(kVideoDeviceList);
    if (const AdapterInfo* adapter = gfx_.GetAdapter(adapter_))
        for (size_t i = 0; i < adapter->devices.size(); ++i)
            dialog.AddEntry(kVideoDeviceList,
                            gfx_.DialogText(adapter->devices[i]->name, adapter->devices[i]->GetTypeName()), int64_t(i));
    // Entries are added in the order of the device table, and OnCommand takes the selected place
    // directly as the device index.
    dialog.Select(kVideoDeviceList, device_);
}

void VideoOptionsProcedure::FillColourDepths(pf::Dialog& dialog)
{
    dialog.ResetContent(kVideoColorDepthList);
    const AdapterInfo* adapter = gfx_.GetAdapter(adapter_);
    const DeviceInfo* device = adapter ? adapter->GetDevice(device_) : nullptr;
    // Colour bits -> the bits per pixel of the first format seen with them.
    std::map<int32_t, int32_t> depths;
    // emplace keeps the first entry for a number of colour bits, so many modes of one depth yield
    // a single line.
    for (const DisplayMode& mode : device ? device->modes : std::vector<DisplayMode>{})
        depths.emplace(ColourBits(mode), FormatInfo(mode.format).bitsPerPixel);
    if (depths.empty())
        return;
    // The depth chosen on the previous device may not exist here; the smallest one then takes its
    // place, as the map is sorted by colour bits.
    if (!depths.count(colourBits_))
        colourBits_ = depths.begin()->first;
    int32_t select = 0;
    for (const auto& [bits, bitsPerPixel] : depths) {
        // Counts the depths with the same pixel size, to tell them apart in the text. With 15 and
        // 16 colour bits both stored in 16, and 24 in 32, the list reads "16 (15) bits", "16 (16)
        // bits" and "32 bits".
        int32_t sharing = 0;
        for (const auto& [otherBits, otherPixel] : depths)
            sharing += otherPixel == bitsPerPixel ? 1 : 0;
        const std::u16string text = sharing > 1 ? x::FormatString(u"%ld (%ld) bits", long(bitsPerPixel), long(bits))
                                                : x::FormatString(u"%ld bits", long(bitsPerPixel));
        const int32_t index = dialog.AddEntry(kVideoColorDepthList, text, bits);
        if (bits == colourBits_)
            select = index;
    }
    dialog.Select(kVideoColorDepthList, select);
}

void VideoOptionsProcedure::FillResolutions(pf::Dialog& dialog)
{
    dialog.ResetContent(kVideoResolutionList);
    const AdapterInfo* adapter = gfx_.GetAdapter(adapter_);
    const DeviceInfo* device = adapter ? adapter->GetDevice(device_) : nullptr;
    if (!device)
        return;
    // mode_ still names the mode of the depth shown before, and its size is what the search below
    // tries to keep.
    const DisplayMode previous = ModeAt(*device, mode_);
    for (size_t i = 0; i < device->modes.size(); ++i) {
        const DisplayMode& mode = device->modes[i];
        // If mode 5 is 800x600 at the old depth and mode 2 is 800x600 at the new one, mode_
        // becomes 2. When no mode matches, mode_ stays as it was and the fallback below applies.
        if (ColourBits(mode) == colourBits_ && mode.width == previous.width && mode.height == previous.height) {
            mode_ = int32_t(i);
            break;
        }
    }
    // A selected mode of another depth is no entry here: the list's first stands instead,
    // so OK never takes a mode the depth list does not show.
    int32_t select = -1, first = -1;
    for (size_t i = 0; i < device->modes.size(); ++i) {
        const DisplayMode& mode = device->modes[i];
        if (ColourBits(mode) != colourBits_)
            continue;
        // The data keeps the index into the full mode table, since skipped modes make list places
        // useless as indices.
        const int32_t index = dialog.AddEntry(kVideoResolutionList,
                                              x::FormatString(u"%ld x %ld", long(mode.width), long(mode.height)),
                                              int64_t(i));
        if (first < 0)
            first = index;
        if (int32_t(i) == mode_)
            select = index;
    }
    // When the first entry stands in, mode_ is not changed here; it follows when OnCommand handles
    // that entry's selection. Without entries both numbers are -1 and nothing is selected.
    dialog.Select(kVideoResolutionList, select >= 0 ? select : first);
}

void VideoOptionsProcedure::FillRefreshRates(pf::Dialog& dialog)
{
    dialog.ResetContent(kVideoRefreshRateList);
    const AdapterInfo* adapter = gfx_.GetAdapter(adapter_);
    const DeviceInfo* device = adapter ? adapter->GetDevice(device_) : nullptr;
    if (!device)
        return;
    const DisplayMode mode = ModeAt(*device, mode_);
    // Stays 0, the first entry, when the remembered rate is not among those the mode offers.
    int32_t select = 0;
    for (int32_t rate : mode.refreshRates) {
        const int32_t index = dialog.AddEntry(kVideoRefreshRateList, x::FormatString(u"%ld", long(rate)), rate);
        if (rate == rate_)
            select = index;
    }
    dialog.Select(kVideoRefreshRateList, select);
}

void VideoOptionsProcedure::Accept(pf::Dialog& dialog)
{
    // The colour depth needs no comparison of its own, because the mode index already fixes the
    // format. Going back to the starting values by hand also counts as no change.
    if (adapter_ == initialAdapter_ && device_ == initialDevice_ && mode_ == initialMode_ && rate_ == initialRate_ &&
        language_ == initialLanguage_) {
        dialog.End(kVideoCancel);
        return;
    }
    // The order matters: the adapter is made current first, then the device type on it, and the
    // mode goes to that device.
    gfx_.SetCurrentAdapter(adapter_);
    if (AdapterInfo* adapter = gfx_.GetCurrentAdapter()) {
        adapter->SetCurrentDevice(device_);
        // A device without modes, or an index outside its table, keeps its current mode; the
        // adapter and device choices still stand.
        if (DeviceInfo* device = adapter->GetCurrentDevice();
            device && mode_ >= 0 && mode_ < int32_t(device->modes.size())) {
            // The rate is stored inside the mode, where OnCommand reads it back the next time that
            // resolution is selected.
            device->modes[size_t(mode_)].refreshRate = rate_;
            device->currentMode = mode_;
        }
    }
    if (languages_)
        languages_->SetCurrent(language_);
    dialog.End(kVideoOk);
}

// --- the Direct3D object's part ---

void Gfx::ShowVideoOptionsDialog()
{
    Program* program = GetProgram();
    if (!program)
        return;
    pf::MainWindow* window = program->GetMainWindow();
    // True only if the program hides the cursor, so the player can use the dialog; the same flag
    // hides it again afterwards and leaves a visible cursor alone.
    const bool showCursor = program->IsCursorHidden() && window;
    if (showCursor)
        window->SetCursorShown(true);
    Environment* environment = GetEnvironment();
    VideoOptionsProcedure procedure(*this, environment ? environment->GetLangInfo() : nullptr, program->GetName());
    pf::Dialog dialog = MakeVideoOptionsDialog();
    pf::DialogFrontEnd* dialogs = pf::GetDialogs();
    // Without a dialog front end the run counts as cancelled and start-up goes on with the current
    // settings. A missing main window only means a dialog without an owner.
    const int32_t result = dialogs ? dialogs->Run(dialog, procedure, window ? window->Native() : nullptr) : pf::IDCANCEL;
    if (showCursor)
        window->SetCursorShown(false);
    // Asked to end while it shows (SIGTERM): the start-up ends as Exit ends it.
    if (result == kVideoExit || result == pf::kDialogQuit)
        program->Quit();
}

void Gfx::LoadDialogTexts()
{
    // Cleared first, so an early return or a failed load leaves no texts of a language chosen
    // earlier.
    dialogTexts_ = nullptr;
    const Environment* environment = GetEnvironment();
    const LangInfo* languages = environment ? environment->GetLangInfo() : nullptr;
    if (!languages || !languages->IsValidIndex(languages->GetCurrent()))
        return;
    const std::u16string path = languages->GetLanguageFolder() + u"strings.xml";
    try {
        dialogTexts_ = new Text(path.c_str());
    } catch (const x::Exception& e) {
        // A language without its table still gets a dialog, in English.
        x::LogOutput(u"^1" + e.GetText() + u"\n");
    }
}

// Looks up the word behind the common prefix, so Adapter is sought as VideoOptionsDialog.Adapter.
// English is the answer both without a table and for a missing key, but only the missing key is
// logged.
std::u16string Gfx::DialogText(const std::u16string& word, const std::u16string& english) const
{
    if (!dialogTexts_)
        return english;
    // A table that lacks a key still gets a dialog the player can use: that text in English.
    std::u16string text;
    if (dialogTexts_->TryGet(u"VideoOptionsDialog." + word, text))
        return text;
    x::LogOutput(u"^1Can't find string with name = VideoOptionsDialog." + word + u"\n");
    return english;
}

void Gfx::SetDialogTexts(pf::Dialog& dialog)
{
    const Program* program = GetProgram();
    const std::u16string title = program ? program->GetName() : std::u16string();
    dialog.SetCaption(dialogTexts_ ? title + u" " + DialogText(u"Options", {}) : title + u" options");
    // Relies on the dialog having been built from the same rows, so each identifier is found.
    // Lists have no key and keep their entries untouched.
    for (const ControlRow& row : kControls)
        if (row.key)
            dialog.SetText(row.id, DialogText(row.key, row.text));
}

} // namespace zo
