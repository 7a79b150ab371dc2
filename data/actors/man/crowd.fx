// The crowd's still figures in the back rows, coloured by their clothes or skin, lit from
// above the stands as the live ones are.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float g_fAmbient = 0.45;
float3 g_vLightDir = float3(0.3, 1.0, -0.2);

struct CrowdOut
{
    float4 position : POSITION;
    float4 colour : COLOR0;
};

CrowdOut CrowdVs(float4 position : POSITION, float3 normal : NORMAL, float4 colour : COLOR0)
{
    CrowdOut o;
    o.position = mul(position, g_mWorldViewProj);
    float3 n = normalize(mul(normal, (float3x3)g_mWorld));
    float light = g_fAmbient + (1 - g_fAmbient) * saturate(dot(n, normalize(g_vLightDir)));
    o.colour = float4(colour.rgb * light, 1);
    return o;
}

float4 CrowdPs(float4 colour : COLOR0) : COLOR
{
    return colour;
}

technique Crowd < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 CrowdVs();
        PixelShader = compile ps_2_0 CrowdPs();
    }
}
