// The ghost ball where the cue ball would meet the object ball: a faint white ball,
// brighter at its rim, over whatever lies behind it.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float4 g_vEyePos : vecEyePosWorld;
float4 g_vGhostColor = float4(1.0, 1.0, 1.0, 0.3);

struct GhostOut
{
    float4 position : POSITION;
    float3 normal : TEXCOORD0;
    float3 world : TEXCOORD1;
};

GhostOut GhostVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    GhostOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.normal = mul(normal, (float3x3)g_mWorld);
    o.world = mul(position, g_mWorld).xyz;
    return o;
}

float4 GhostPs(float3 normal : TEXCOORD0, float3 world : TEXCOORD1) : COLOR
{
    float facing = abs(dot(normalize(normal), normalize(g_vEyePos.xyz - world)));
    return float4(g_vGhostColor.rgb, g_vGhostColor.a * (1.6 - facing));
}

technique Ghost < string renderPhase = "Transparent"; bool alphaBlend = true; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 GhostVs();
        PixelShader = compile ps_2_0 GhostPs();
    }
}
