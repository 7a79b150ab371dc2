// The states of every 2D draw of the image renderer: blended by the picture's alpha,
// without depth, both faces drawn, no lighting or fog. The shaders are the device's own:
// its first texture stage modulates the texture by the vertex colour.
technique Bitmaps
{
    pass Draw
    {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = false;
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        Lighting = false;
        FogEnable = false;
    }
}
