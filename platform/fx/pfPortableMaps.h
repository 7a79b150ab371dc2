#pragma once
#include "platform/fx/pfImagePlane.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The portable float map (PFM: "PF" colour or "Pf" grey, a scale whose sign gives the
// byte order, rows from the bottom) and the binary portable pixmap the layer writes
// (PPM "P6", 8 bits a channel).
namespace pf::image {

bool IsPfm(const uint8_t* data, size_t size);
// The header alone: size and whether the map is grey.
bool ReadPfmHeader(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, bool& grey,
                   std::string& error);
bool ReadPfm(const uint8_t* data, size_t size, Plane& plane, bool& grey, std::string& error);
void WritePfm(const Plane& plane, std::vector<uint8_t>& file);
void WritePpm(const Plane& plane, std::vector<uint8_t>& file);

} // namespace pf::image
