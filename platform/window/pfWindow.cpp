/*
 * Shows a borderless splash window painted in software through SDL's window surface.
 * CreateBorderless takes a reference on SDL's video subsystem that the destructor gives back, and
 * an event thread lives in between. DrawBitmap and FillRect change the back buffer, Present shows
 * it, Fade blocks its caller while it ramps the opacity, and WaitEvent reduces SDL's events to the
 * few a splash reacts to.
 */
#include "platform/window/pfWindow.h"

#include "platform/os/pfUtf8.h"
#include "platform/window/pfSdlWait.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace pf {

Bitmap::~Bitmap() { SDL_FreeSurface(surface_); }
int Bitmap::Width() const { return surface_->w; }
int Bitmap::Height() const { return surface_->h; }

std::unique_ptr<Bitmap> LoadBitmapFile(const std::u16string& path, std::string& error)
{
    SDL_Surface* surface = SDL_LoadBMP(Utf16ToUtf8(path).c_str());
    if (!surface) {
        error = SDL_GetError();
        return nullptr;
    }
    // The Bitmap owns the surface from here on. Its constructor is private and out of reach for
    // std::make_unique, hence the plain new.
    return std::unique_ptr<Bitmap>(new Bitmap(surface));
}

std::unique_ptr<Window> Window::CreateBorderless(int width, int height, std::string& error)
{
    // The window is painted in memory and copied out; a GL context for that would only
    // cost start-up time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A splash has no business holding off the screen saver.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL counts the starts of a subsystem, so a successful one is matched by one
    // SDL_QuitSubSystem, below on failure or in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (!window) {
        // Copied before the subsystem shuts down, which may change SDL's error text.
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window, width, height));
}

Window::Window(SDL_Window* window, int width, int height)
    : window_(window), events_(std::make_unique<EventThread>()), width_(width), height_(height)
{
}

Window::~Window()
{
    // The thread has to end before the window and the video subsystem go; left to the member's own
    // destruction it would outlive both.
    events_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last one out also lets SDL drop its session bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

void Window::Show()
{
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void Window::Hide() { SDL_HideWindow(window_); }

void Window::SetOpacity(float opacity) { SDL_SetWindowOpacity(window_, std::clamp(opacity, 0.0f, 1.0f)); }

void Window::Fade(bool in, int milliseconds)
{
    if (in) {
        SetOpacity(0.0f);
        Show();
        Present();
    }
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        const Uint64 elapsed = SDL_GetTicks64() - start;
        // Of 200 milliseconds, 50 elapsed give 0.25: opacity 0.25 fading in, 0.75 fading out. A
        // length of zero or less gives 1 at once, so the first pass sets the end value and stops.
        const float done = milliseconds > 0 ? std::min(1.0f, static_cast<float>(elapsed) / static_cast<float>(milliseconds)) : 1.0f;
        SetOpacity(in ? done : 1.0f - done);
        SDL_PumpEvents();
        if (done >= 1.0f)
            break;
        SDL_Delay(10);
    }
    if (!in)
        Hide();
}

// The surface belongs to the window and must not be freed. It is asked for anew at each use
// because a resize invalidates the old one.
SDL_Surface* Window::Surface() const { return SDL_GetWindowSurface(window_); }

void Window::DrawBitmap(const Bitmap& bitmap, int x, int y)
{
    SDL_Surface* target = Surface();
    if (!target)
        return;
    // SDL takes only the position from this rectangle and writes the clipped area back into it.
    SDL_Rect place{x, y, bitmap.Width(), bitmap.Height()};
    SDL_BlitSurface(bitmap.surface_, nullptr, target, &place);
}

void Window::FillRect(int x, int y, int width, int height, uint32_t rgb)
{
    SDL_Surface* target = Surface();
    if (!target || width <= 0 || height <= 0)
        return;
    SDL_Rect area{x, y, width, height};
    // 0xFF8000 splits into 255, 128 and 0, which SDL_MapRGB packs into the surface's own pixel
    // format.
    SDL_FillRect(target, &area, SDL_MapRGB(target->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

void Window::Present() { SDL_UpdateWindowSurface(window_); }

uint32_t Window::ReadPixel(int x, int y) const
{
    SDL_Surface* surface = Surface();
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return 0;
    SDL_LockSurface(surface);
    const int bytes = surface->format->BytesPerPixel;
    // Rows are pitch bytes apart, which can be more than the width times the pixel size.
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 value = 0;
    SDL_memcpy(&value, p, static_cast<size_t>(std::min(bytes, 4)));
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

WindowEvent Window::WaitEvent(int milliseconds)
{
    SDL_Event event;
    // None stands for a timeout as well as for an event of no interest, so it does not tell the
    // caller that the whole time has passed.
    if (!WaitSdlEvent(&event, milliseconds))
        return WindowEvent::None;
    switch (event.type) {
    case SDL_KEYDOWN:
        return event.key.keysym.sym == SDLK_ESCAPE ? WindowEvent::Escape : WindowEvent::None;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_EXPOSED ? WindowEvent::Expose : WindowEvent::None;
    case SDL_QUIT:
        return WindowEvent::Quit;
    default:
        return WindowEvent::None;
    }
}

int Window::X() const
{
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    return x;
}

int Window::Y() const
{
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    return y;
}

} // namespace pf
