// The particles' and sprites' quads: vertex colours times the texture of the first stage,
// blended by their alpha over the picture, seen from both sides, testing depth without
// writing it so that glows and smoke do not hide each other.
technique Sprites
{
    pass Draw
    {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = false;
        ZEnable = true;
        ZWriteEnable = false;
        CullMode = None;
        Lighting = false;
        FogEnable = false;
    }
}
