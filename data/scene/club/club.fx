// The club's surfaces: each its own texture under a soft light from above the bar and
// the tables, so that walls and counters read apart without lamps to compute.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float3 g_vLightDir = float3(0.3, 0.85, -0.42);
float g_fAmbient = 0.5;

// No file annotation: it would win over the texture each material names.
texture g_texSurface;
sampler2D Surface = sampler_state { Texture = <g_texSurface>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

struct SurfaceOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
};

SurfaceOut SurfaceVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    SurfaceOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.uv = uv;
    o.normal = mul(normal, (float3x3)g_mWorld);
    return o;
}

float4 SurfacePs(float2 uv : TEXCOORD0, float3 normal : TEXCOORD1) : COLOR
{
    // Seen from either side: the surfaces are drawn two-sided.
    float light = g_fAmbient + (1.0 - g_fAmbient) * abs(dot(normalize(normal), normalize(g_vLightDir)));
    return float4(tex2D(Surface, uv).rgb * light, 1.0);
}

technique Club < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 SurfaceVs();
        PixelShader = compile ps_2_0 SurfacePs();
    }
}
