// The image files' header and the effects' one both define D3DX's vector: the shot keeps
// to a file of its own.
#include "tests/support/LayoutHost/LayoutHostShot.h"

#include "platform/fx/pfImage.h"

bool SaveBackBuffer(pf::IDirect3DDevice9* device, const std::string& file)
{
    pf::IDirect3DSurface9* back = nullptr;
    if (!device || device->GetBackBuffer(0, 0, 0, &back) != pf::D3D_OK)
        return false;
    const pf::HResult hr = pf::SaveSurfaceToFile(file, pf::D3DXIFF_PNG, back, nullptr, nullptr);
    back->Release();
    return hr == pf::D3D_OK;
}
