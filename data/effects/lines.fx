// The line renderer's lines: vertex colours blended by their alpha over the picture,
// seen from both sides, testing depth without writing it. The lines have no texture
// coordinates: a texture the scene left on the first stage would colour them by one of
// its texels, or hide them where that texel is clear, so the pass binds none.
texture NoTexture;

technique Lines
{
    pass P0
    {
        Lighting = false;
        CullMode = None;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        FillMode = Solid;
        Texture[0] = <NoTexture>;
    }
}
