#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace pf {

class EventThread;

// A picture loaded from a BMP file.
class Bitmap {
public:
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    int Width() const;
    int Height() const;

private:
    friend class Window;
    friend std::unique_ptr<Bitmap> LoadBitmapFile(const std::u16string&, std::string&);
    explicit Bitmap(SDL_Surface* surface) : surface_(surface) {}
    SDL_Surface* surface_;
};

// Null with the reason when the file is missing or no BMP.
std::unique_ptr<Bitmap> LoadBitmapFile(const std::u16string& path, std::string& error);

enum class WindowEvent { None, Escape, Expose, Quit };

// A borderless window in the middle of the screen that the program paints itself: the
// splash of a program that has no main window yet. It lives on the thread that made it.
class Window {
public:
    // Hidden until shown or faded in. Starts SDL's video for as long as it lives.
    static std::unique_ptr<Window> CreateBorderless(int width, int height, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Show();
    void Hide();
    // 0 transparent .. 1 opaque; ignored where the window system cannot blend windows.
    void SetOpacity(float opacity);
    // Shows the window fading in, or fades it out and hides it, over `milliseconds`;
    // returns when the fade is over.
    void Fade(bool in, int milliseconds);

    // Painting goes to a back buffer that Present puts on the screen.
    void DrawBitmap(const Bitmap& bitmap, int x, int y);
    void FillRect(int x, int y, int width, int height, uint32_t rgb);
    void Present();
    // A pixel of the back buffer as 0xRRGGBB; 0 outside the window.
    uint32_t ReadPixel(int x, int y) const;

    // The next event of this window, waiting at most `milliseconds`.
    WindowEvent WaitEvent(int milliseconds);

    int X() const;
    int Y() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Window(SDL_Window* window, int width, int height);
    SDL_Surface* Surface() const;

    SDL_Window* window_;
    std::unique_ptr<EventThread> events_;   // its thread pumps the events while it lives
    int width_;
    int height_;
};

} // namespace pf
