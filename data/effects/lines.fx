// The line renderer's lines: vertex colours blended by their alpha over the picture,
// seen from both sides, testing depth without writing it.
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
    }
}
