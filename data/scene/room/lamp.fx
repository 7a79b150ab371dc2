// The lamps' shades: they glow with their own colour, whatever lights them.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4 g_vGlow = float4(1, 0.95, 0.82, 1);

float4 GlowVs(float4 position : POSITION) : POSITION
{
    return mul(position, g_mWorldViewProj);
}

float4 GlowPs() : COLOR
{
    return g_vGlow;
}

technique Lamp < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 GlowVs();
        PixelShader = compile ps_2_0 GlowPs();
    }
}
