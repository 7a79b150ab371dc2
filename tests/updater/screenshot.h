#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The screen of an X display as 0xRRGGBB pixels, row by row; empty when it cannot be read.
std::vector<uint32_t> TakeScreenshot(const std::string& display, int width, int height);
