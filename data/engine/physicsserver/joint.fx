// The joints' markers: a plain solid shaded by its facing, drawn over what lies behind
// so that a joint inside a body still shows.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float4 g_vColor = float4(1.0, 0.75, 0.2, 1);

struct MarkerOut
{
    float4 position : POSITION;
    float light : TEXCOORD0;
};

MarkerOut MarkerVs(float4 position : POSITION, float3 normal : NORMAL)
{
    MarkerOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.light = 0.5 + 0.5 * abs(normalize(mul(normal, (float3x3)g_mWorld)).y);
    return o;
}

float4 MarkerPs(float light : TEXCOORD0) : COLOR
{
    return float4(g_vColor.rgb * light, 1);
}

technique Marker < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 MarkerVs();
        PixelShader = compile ps_2_0 MarkerPs();
    }
}
