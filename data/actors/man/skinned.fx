// The live spectators: every vertex follows its one bone, coloured by its clothes or
// skin, lit from above the stands.
float4x4 g_mViewProj : matViewProj;
float4x4 g_mBones[25] : WORLDMATRIXARRAY;
float g_fAmbient = 0.45;
float3 g_vLightDir = float3(0.3, 1.0, -0.2);

struct SkinOut
{
    float4 position : POSITION;
    float4 colour : COLOR0;
};

SkinOut SkinVs(float4 position : POSITION, uint4 bone : BLENDINDICES, float3 normal : NORMAL, float4 colour : COLOR0)
{
    SkinOut o;
    float4 p = mul(g_mBones[bone.x], position);
    float3 n = normalize(mul(g_mBones[bone.x], float4(normal, 0)).xyz);
    o.position = mul(p, g_mViewProj);
    float light = g_fAmbient + (1 - g_fAmbient) * saturate(dot(n, normalize(g_vLightDir)));
    o.colour = float4(colour.rgb * light, 1);
    return o;
}

float4 SkinPs(float4 colour : COLOR0) : COLOR
{
    return colour;
}

technique Skinned < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 SkinVs();
        PixelShader = compile ps_2_0 SkinPs();
    }
}
