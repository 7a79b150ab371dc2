/*
 * Hands the points, colour and texture of a single polygon to the image renderer, and draws
 * nothing when there is no renderer.
 */
#include "ui/2d/zoPolygonImage.h"

namespace zo {

void DrawPolygonImage(PolygonImage& image)
{
    ImageRenderer* renderer = GetImageRenderer();
    if (!renderer)
        return;
    PolygonImage* drawn = &image;
    // The image itself stays the choice when no animation is active or the active one has no
    // current item.
    if (FBaseAnim<PolygonImage>* anim = image.frames.GetActiveAnim())
        if (PolygonImage* current = anim->GetCurrent())
            drawn = current;
    renderer->color = drawn->color;
    renderer->DrawPolygon(drawn->points, drawn->texture.GetPtr());
}

} // namespace zo
