/*
 * Shows a Dialog as an SDL window, drawn in software with FreeType text, and blocks until the
 * dialog ends. Show makes the window, starts the dialog with its procedure, then loops: draw the
 * whole picture, wait briefly for an event, and pass it to Click or Key, which answer through the
 * dialog's Choose, Press and End. The focused control and the open list are kept as indices that
 * drawing and input share. MeasureDialogText loads the same font at the same size, so a layout
 * made from its advances fits what is drawn.
 */
#include "platform/window/pfDialog.h"

#include "platform/window/pfSdlWait.h"

#include <SDL2/SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <vector>

namespace pf {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFontPixels = 13;
// Colours are 0xRRGGBB, the layout that Canvas::Show names to SDL as RGB888; the top byte is
// unused.
constexpr uint32_t kFace = 0xF0F0F0, kText = 0x000000, kGreyText = 0x8C8C8C, kBox = 0xFFFFFF, kEdge = 0x7A7A7A,
                   kButton = 0xE1E1E1, kFocus = 0x0078D7, kHighlight = 0xCCE8FF;
// The longest wait of one turn: without input the loop still comes round to raise and redraw the
// window.
constexpr uint32_t kWaitMilliseconds = 100;

// The dialogs' typeface at its one size.
class Font {
public:
    // A failure leaves face_ null, which is how Text and MeasureDialogText learn that there is no
    // font.
    Font()
    {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        // In the size call below, a width of 0 means the same as the height.
        if (FT_New_Face(library_, kFontPath, 0, &face_) == 0)
            FT_Set_Pixel_Sizes(face_, 0, kFontPixels);
        else
            face_ = nullptr;
    }
    ~Font()
    {
        // The face goes first: closing the library also destroys its faces, and the handle would
        // then be stale.
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    // A copy would release the same FreeType handles a second time.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FT_Face Face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The dialog's picture, drawn on the processor and put on the window whole.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height), kFace) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Covers x to x + w - 1 and y to y + h - 1, clipped to the picture: x = -2 with w = 5 paints
    // columns 0 to 2.
    void Fill(int x, int y, int w, int h, uint32_t colour)
    {
        for (int j = std::max(y, 0); j < std::min(y + h, height_); ++j)
            for (int i = std::max(x, 0); i < std::min(x + w, width_); ++i)
                pixels_[size_t(j) * size_t(width_) + size_t(i)] = colour;
    }
    // The four one-pixel edges lie inside the rectangle, so a frame never grows the control it
    // surrounds.
    void Frame(int x, int y, int w, int h, uint32_t colour)
    {
        Fill(x, y, w, 1, colour);
        Fill(x, y + h - 1, w, 1, colour);
        Fill(x, y, 1, h, colour);
        Fill(x + w - 1, y, 1, h, colour);
    }
    // Text with its baseline placed so that it sits in the middle of a row of height h.
    void Text(int x, int y, int h, const std::u16string& text, uint32_t colour)
    {
        const FT_Face face = font_.Face();
        if (!face)
            return;
        // FreeType gives these in 64ths of a pixel, hence the shift by 6. The descender is
        // negative below the baseline and is turned into a positive depth.
        const int ascender = int(face->size->metrics.ascender >> 6);
        const int descender = int(-face->size->metrics.descender >> 6);
        int penX = x;
        // With h = 26, an ascender of 13 and a descender of 4, the spare 9 pixels give 4 above the
        // text, and the baseline lies at y + 17.
        const int baseline = y + (h - (ascender + descender)) / 2 + ascender;
        for (char16_t unit : text) {
            // A character that fails to load is skipped without moving the pen, just as
            // MeasureDialogText counts it as 0.
            if (FT_Load_Char(face, FT_ULong(unit), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int px = penX + glyph->bitmap_left + int(column);
                    // bitmap_top counts upwards from the baseline while rows count downwards, so
                    // it is subtracted.
                    const int py = baseline - glyph->bitmap_top + int(row);
                    if (px < 0 || py < 0 || px >= width_ || py >= height_)
                        continue;
                    // Rows are pitch bytes apart, which may be more than the glyph's width.
                    const uint32_t coverage = bitmap.buffer[row * unsigned(bitmap.pitch) + column];
                    uint32_t& target = pixels_[size_t(py) * size_t(width_) + size_t(px)];
                    uint32_t mixed = 0;
                    // Blends the three colour bytes separately, with coverage from 0 (background
                    // kept) to 255 (text colour). Black at coverage 128 over 0xF0 gives 240 * 127
                    // / 255 = 119.
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t a = (target >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
                        mixed |= ((a * (255 - coverage) + b * coverage) / 255) << shift;
                    }
                    target = mixed;
                }
            penX += int(glyph->advance.x >> 6);
        }
    }
    void Show(SDL_Window* window)
    {
        // This surface belongs to the window and must not be freed here. It is asked for at each
        // call, since SDL invalidates it when the window is resized.
        SDL_Surface* target = SDL_GetWindowSurface(window);
        // Wraps pixels_ without copying, so freeing the surface below leaves the picture itself in
        // place.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width_, height_, 32, width_ * 4,
                                                                 SDL_PIXELFORMAT_RGB888);
        if (target && source) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window);
        }
        if (source)
            SDL_FreeSurface(source);
    }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
    Font font_;
};

// The indices below belong to the dialog being shown, so one object serves one dialog at a time.
class SdlDialogs : public DialogFrontEnd {
public:
    // The reason for a failure is dropped here: a dialog that could not be shown reads as
    // cancelled. RunSdlDialog keeps the two apart.
    int32_t Run(Dialog& dialog, DialogProcedure& procedure, SDL_Window* owner) override
    {
        int32_t result = IDCANCEL;
        std::string error;
        return Show(dialog, procedure, owner, result, error) ? result : IDCANCEL;
    }

    // False means that no window was made: error says why, result is untouched and the dialog was
    // never started. True means that the dialog ran to its end and result holds its number.
    bool Show(Dialog& dialog, DialogProcedure& procedure, SDL_Window* owner, int32_t& result, std::string& error)
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver) {
            error = "SDL's video is not started";
            return false;
        }
        // These drivers do make windows, but no one sees them, and the loop below would wait for
        // an answer that cannot come.
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
            error = std::string("SDL's ") + driver + " driver shows no window";
            return false;
        }
        // The picture is drawn on the processor: the window system's own surface serves.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const std::string caption = Utf8(dialog.GetCaption());
        SDL_Window* window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              dialog.GetWidth(), dialog.GetHeight(), SDL_WINDOW_SHOWN);
        if (!window) {
            error = SDL_GetError();
            return false;
        }
        if (owner)
            SDL_SetWindowModalFor(window, owner);
        // The pointer's relative mode would keep it from the dialog, as SDL's own message
        // boxes know: it is off while the dialog shows.
        const SDL_bool relativeMouse = SDL_GetRelativeMouseMode();
        SDL_SetRelativeMouseMode(SDL_FALSE);
        dialog.Start(procedure);
        // Taken again after Start, so that a caption changed there reaches the title.
        SDL_SetWindowTitle(window, Utf8(dialog.GetCaption()).c_str());
        Canvas canvas(dialog.GetWidth(), dialog.GetHeight());
        const uint32_t windowId = SDL_GetWindowID(window);
        // Starting from -1 with step 1 tries control 0 first. It comes after Start, so a control
        // disabled there is passed over.
        focus_ = NextFocus(dialog, -1, 1);
        open_ = -1;
        // Tested before the first drawing too, so a dialog that ended in Start shows no picture.
        while (!dialog.HasEnded()) {
            // Modal: it stays above the owner, which a window system without a manager
            // may have mapped over it.
            SDL_RaiseWindow(window);
            Draw(dialog, canvas);
            canvas.Show(window);
            SDL_Event event;
            if (!WaitSdlEvent(&event, kWaitMilliseconds))
                continue;
            if (event.type == SDL_QUIT) {
                // Quitting has its own number, so the caller can tell it from a cancelled dialog.
                dialog.End(kDialogQuit);
            } else if (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId &&
                       event.window.event == SDL_WINDOWEVENT_CLOSE) {
                // Closing is first tried as a press of IDCANCEL; when Press returns false the
                // dialog is ended directly, so the request is not lost.
                if (!dialog.Press(IDCANCEL))
                    dialog.End(IDCANCEL);
            } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.windowID == windowId &&
                       event.button.button == SDL_BUTTON_LEFT) {
                Click(dialog, event.button.x, event.button.y);
            } else if (event.type == SDL_KEYDOWN) {
                // Modal: every key is the dialog's, also where no window has the focus
                // (a window system without a manager gives none).
                Key(dialog, event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0);
            }
        }
        SDL_DestroyWindow(window);
        SDL_SetRelativeMouseMode(relativeMouse);
        result = dialog.GetResult();
        return true;
    }

private:
    static std::string Utf8(const std::u16string& text)
    {
        std::string out;
        for (char16_t unit : text) {
            const uint32_t c = unit;
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else {
                // Three bytes carry 4, 6 and 6 bits: U+2026 becomes E2 80 A6.
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    static bool Focusable(const DialogControl& control)
    {
        return control.enabled && control.kind != DialogControlKind::Label;
    }
    // Walks from `from` in the direction of step, wrapping round, and tries `from` itself last, so
    // a lone focusable control keeps the focus. Gives -1 when there is none.
    static int NextFocus(const Dialog& dialog, int from, int step)
    {
        const auto& controls = dialog.GetControls();
        const int n = int(controls.size());
        for (int k = 1; k <= n; ++k) {
            // The second modulo lifts negative remainders: from 0 with step -1 and n = 3, -1
            // becomes 2.
            const int i = ((from + step * k) % n + n) % n;
            if (Focusable(controls[size_t(i)]))
                return i;
        }
        return -1;
    }
    // The right and bottom edges are outside, so controls that touch never share a pixel.
    static bool Inside(const DialogControl& c, int x, int y)
    {
        return x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
    }

    // Paints from the dialog's present state alone; nothing of the previous picture is kept, so
    // input code only changes state and never draws.
    void Draw(const Dialog& dialog, Canvas& canvas)
    {
        canvas.Fill(0, 0, dialog.GetWidth(), dialog.GetHeight(), kFace);
        const auto& controls = dialog.GetControls();
        for (size_t i = 0; i < controls.size(); ++i) {
            const DialogControl& c = controls[i];
            const uint32_t text = c.enabled ? kText : kGreyText;
            switch (c.kind) {
            case DialogControlKind::Label: canvas.Text(c.x, c.y, c.height, c.text, text); break;
            case DialogControlKind::Button:
                canvas.Fill(c.x, c.y, c.width, c.height, kButton);
                canvas.Frame(c.x, c.y, c.width, c.height, int(i) == focus_ ? kFocus : kEdge);
                canvas.Text(c.x + 8, c.y, c.height, c.text, text);
                break;
            case DialogControlKind::DropDown: {
                canvas.Fill(c.x, c.y, c.width, c.height, c.enabled ? kBox : kFace);
                canvas.Frame(c.x, c.y, c.width, c.height, int(i) == focus_ ? kFocus : kEdge);
                // A selection outside the entries, such as -1, leaves the box blank.
                if (c.selection >= 0 && c.selection < int32_t(c.entries.size()))
                    canvas.Text(c.x + 4, c.y, c.height, c.entries[size_t(c.selection)].text, text);
                canvas.Text(c.x + c.width - 14, c.y, c.height, u"\u25BE", text);
                break;
            }
            }
        }
        // An open list lies over everything below its box.
        if (open_ >= 0) {
            const DialogControl& c = controls[size_t(open_)];
            for (size_t k = 0; k < c.entries.size(); ++k) {
                // Entry k is a row as high as the box, k + 1 rows below its top: a box at y = 40
                // of height 20 has entry 0 at 60. Click undoes this sum, so the two must change
                // together.
                const int y = c.y + c.height * int(k + 1);
                canvas.Fill(c.x, y, c.width, c.height, int32_t(k) == c.selection ? kHighlight : kBox);
                canvas.Text(c.x + 4, y, c.height, c.entries[k].text, kText);
            }
            canvas.Frame(c.x, c.y + c.height, c.width, c.height * int(c.entries.size()), kEdge);
        }
    }

    void Click(Dialog& dialog, int x, int y)
    {
        const auto& controls = dialog.GetControls();
        // An open list takes the click first and closes in any case. A click on an entry chooses
        // it, one on the box does no more, and one elsewhere goes on to the control under it.
        if (open_ >= 0) {
            const DialogControl& c = controls[size_t(open_)];
            open_ = -1;
            if (x >= c.x && x < c.x + c.width && y >= c.y + c.height) {
                // For the box at 40 of height 20, a click at y = 65 gives 25 / 20 - 1 = 0, the
                // first entry.
                const int k = (y - c.y) / c.height - 1;
                if (k >= 0 && k < int(c.entries.size())) {
                    dialog.Choose(c.id, k);
                    return;
                }
            }
            if (Inside(c, x, y))
                return;   // the box closes its own list
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            const DialogControl& c = controls[i];
            if (!Inside(c, x, y) || !Focusable(c))
                continue;
            focus_ = int(i);
            // Labels are not focusable, so whatever is not a button here is a drop-down.
            if (c.kind == DialogControlKind::Button)
                dialog.Press(c.id);
            else
                open_ = int(i);
            return;
        }
    }

    void Key(Dialog& dialog, SDL_Keycode key, bool shift)
    {
        const auto& controls = dialog.GetControls();
        // Null when no control can take the focus; Return and Escape still work then.
        const DialogControl* focused = focus_ >= 0 ? &controls[size_t(focus_)] : nullptr;
        switch (key) {
        case SDLK_TAB:
            open_ = -1;
            focus_ = NextFocus(dialog, focus_, shift ? -1 : 1);
            break;
        case SDLK_UP:
        case SDLK_DOWN:
        case SDLK_LEFT:
        case SDLK_RIGHT:
            if (focused && focused->kind == DialogControlKind::DropDown) {
                const int step = key == SDLK_UP || key == SDLK_LEFT ? -1 : 1;
                // The selection stops at the ends instead of wrapping: on the last of 3 entries,
                // Down gives clamp(3, 0, 2) = 2 and nothing is chosen anew.
                const int to = std::clamp(focused->selection + step, 0, int(focused->entries.size()) - 1);
                if (to != focused->selection)
                    dialog.Choose(focused->id, to);
            } else {
                focus_ = NextFocus(dialog, focus_, key == SDLK_UP || key == SDLK_LEFT ? -1 : 1);
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // With a list open, Return only closes it: the arrows have already chosen the entry.
            // Otherwise it presses the focused button, or IDOK when the focus is elsewhere.
            if (open_ >= 0)
                open_ = -1;
            else if (focused && focused->kind == DialogControlKind::Button)
                dialog.Press(focused->id);
            else
                dialog.Press(IDOK);
            break;
        case SDLK_SPACE:
            if (focused && focused->kind == DialogControlKind::Button)
                dialog.Press(focused->id);
            else if (focused)
                open_ = open_ >= 0 ? -1 : focus_;
            break;
        case SDLK_ESCAPE:
            // The first Escape closes an open list, the next one cancels the dialog.
            if (open_ >= 0)
                open_ = -1;
            else if (!dialog.Press(IDCANCEL))
                dialog.End(IDCANCEL);
            break;
        default: break;
        }
    }

    // Index into the dialog's controls, -1 for none.
    int focus_ = -1;
    // Index of the drop-down whose list is open, -1 when all are closed.
    int open_ = -1;
};

} // namespace

std::unique_ptr<DialogFrontEnd> MakeSdlDialogs() { return std::make_unique<SdlDialogs>(); }

// Each call has its own SdlDialogs, so a dialog run from within another keeps its own focus and
// list.
bool RunSdlDialog(Dialog& dialog, DialogProcedure& procedure, SDL_Window* owner, int32_t& result, std::string& error)
{
    SdlDialogs dialogs;
    return dialogs.Show(dialog, procedure, owner, result, error);
}

// Gives one advance in whole pixels for each UTF-16 unit, 0 where the glyph fails to load. Without
// the font it returns false and leaves advances empty. An empty text thus serves to test whether
// the font loads.
bool MeasureDialogText(const std::u16string& text, std::vector<int32_t>& advances)
{
    advances.clear();
    Font font;
    const FT_Face face = font.Face();
    if (!face)
        return false;
    for (char16_t unit : text)
        advances.push_back(FT_Load_Char(face, FT_ULong(unit), FT_LOAD_DEFAULT) == 0 ? int32_t(face->glyph->advance.x >> 6)
                                                                                  : 0);
    return true;
}

} // namespace pf
