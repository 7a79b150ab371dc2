#pragma once
// A small RGBA picture drawn in code: filled rectangles, discs, rings, triangles and
// gradients with soft edges, written as PNG. Drawing is integer-exact where it can be
// and otherwise rounds the same way on every run, so a run gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace uiimages {

struct Rgba {
    uint8_t r, g, b, a;
};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 4, 0) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    const uint8_t* Data() const { return pixels_.data(); }

    Rgba At(int x, int y) const
    {
        const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, Rgba c)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    // `c` over what is there, its alpha scaled by `cover` (0..1).
    void Blend(int x, int y, Rgba c, float cover)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || cover <= 0)
            return;
        const Rgba d = At(x, y);
        const float a = float(c.a) / 255.0f * std::min(cover, 1.0f);
        const float da = float(d.a) / 255.0f;
        const float oa = a + da * (1 - a);
        auto mix = [&](uint8_t s, uint8_t t) {
            return oa <= 0 ? uint8_t(0) : uint8_t(std::lround((float(s) * a + float(t) * da * (1 - a)) / oa));
        };
        Set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), uint8_t(std::lround(oa * 255.0f))});
    }

    void FillRect(int x0, int y0, int x1, int y1, Rgba c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
    }
    // A frame `thickness` pixels wide just inside the rectangle.
    void FrameRect(int x0, int y0, int x1, int y1, int thickness, Rgba c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (x < x0 + thickness || y < y0 + thickness || x >= x1 - thickness || y >= y1 - thickness)
                    Set(x, y, c);
    }
    // Rows from `top` to `bottom` colour, linearly.
    void VerticalGradient(int x0, int y0, int x1, int y1, Rgba top, Rgba bottom)
    {
        for (int y = y0; y < y1; ++y) {
            const int t = y1 - y0 > 1 ? (y - y0) * 255 / (y1 - y0 - 1) : 0;
            const Rgba c{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t),
                         Lerp(top.a, bottom.a, t)};
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
        }
    }
    void HorizontalGradient(int x0, int y0, int x1, int y1, Rgba left, Rgba right)
    {
        for (int x = x0; x < x1; ++x) {
            const int t = x1 - x0 > 1 ? (x - x0) * 255 / (x1 - x0 - 1) : 0;
            const Rgba c{Lerp(left.r, right.r, t), Lerp(left.g, right.g, t), Lerp(left.b, right.b, t),
                         Lerp(left.a, right.a, t)};
            for (int y = y0; y < y1; ++y)
                Set(x, y, c);
        }
    }
    // The ring of radii inner..outer around (cx, cy), with a one-pixel soft edge; an
    // inner radius of 0 gives a disc.
    void Ring(float cx, float cy, float inner, float outer, Rgba c)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                const float cover = std::min(std::clamp(outer - d + 0.5f, 0.0f, 1.0f),
                                             inner > 0 ? std::clamp(d - inner + 0.5f, 0.0f, 1.0f) : 1.0f);
                Blend(x, y, c, cover);
            }
    }
    void Disc(float cx, float cy, float radius, Rgba c) { Ring(cx, cy, 0, radius, c); }
    // A filled triangle, sampled at the pixels' centres four times each for its edges.
    void Triangle(float ax, float ay, float bx, float by, float qx, float qy, Rgba c)
    {
        auto side = [](float x0, float y0, float x1, float y1, float px, float py) {
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
        };
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                int inside = 0;
                for (int s = 0; s < 4; ++s) {
                    const float px = float(x) + 0.25f + 0.5f * float(s % 2), py = float(y) + 0.25f + 0.5f * float(s / 2);
                    const float e0 = side(ax, ay, bx, by, px, py), e1 = side(bx, by, qx, qy, px, py),
                                e2 = side(qx, qy, ax, ay, px, py);
                    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                        ++inside;
                }
                Blend(x, y, c, float(inside) / 4.0f);
            }
    }
    // A straight stroke of the given half width between two points.
    void Line(float x0, float y0, float x1, float y1, float halfWidth, Rgba c)
    {
        const float dx = x1 - x0, dy = y1 - y0, length2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0f, 1.0f);
                const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
                Blend(x, y, c, std::clamp(halfWidth - d + 0.5f, 0.0f, 1.0f));
            }
    }

    // The picture as a PNG file; false when it cannot be written.
    bool WritePng(const std::string& file) const;

private:
    static uint8_t Lerp(uint8_t a, uint8_t b, int t) { return uint8_t((a * (255 - t) + b * t) / 255); }

    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// The images of the toolkit's controls, of the game screen's HUD and of the lobby's
// clubs, written under the data root; false with the failing file's name in `failed`.
bool WriteToolkitImages(const std::string& root, std::string& failed);
bool WriteHudImages(const std::string& root, std::string& failed);
bool WriteClubImages(const std::string& root, std::string& failed);
// The program's icon beside the program, OUT_FOLDER/IDI_MAINICON.png.
bool WriteProgramIcon(const std::string& root, std::string& failed);

} // namespace uiimages
