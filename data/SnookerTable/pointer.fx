// The ball pointer: a bright marker, shaded a little by its facing so that its cone shows.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float4 g_vPointerColor = float4(1.0, 0.85, 0.1, 1.0);

struct PointerOut
{
    float4 position : POSITION;
    float shade : TEXCOORD0;
};

PointerOut PointerVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    PointerOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.shade = 0.75 + 0.25 * normalize(mul(normal, (float3x3)g_mWorld)).y;
    return o;
}

float4 PointerPs(float shade : TEXCOORD0) : COLOR { return float4(g_vPointerColor.rgb * shade, 1.0); }

technique Pointer < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 PointerVs();
        PixelShader = compile ps_2_0 PointerPs();
    }
}
