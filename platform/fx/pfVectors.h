#pragma once

namespace pf {

// The vector types that the effect and image calls take.
struct D3DXVECTOR2 {
    float x, y;
};
struct D3DXVECTOR4 {
    float x, y, z, w;
};

} // namespace pf
