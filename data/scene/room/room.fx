// The room's floor, walls, stands and chairs: each its own texture, lit by the two lamps
// nearest to it.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float4 g_vEyePos : vecEyePosWorld;
float4 g_vLightPos[2] : vecLightPosWorld;
float4 g_vLightColor[2] : vecLightPointDiffuse;
float4 g_vLightAtten[2] : vecLightPointAtten;
float g_fAmbient = 0.35;
float g_fShine = 0.1;

// Each material names its own picture: a file named here would be the effect's one
// texture for every surface.
texture g_texSurface;
sampler2D Surface = sampler_state { Texture = <g_texSurface>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

struct SurfaceOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 world : TEXCOORD2;
};

SurfaceOut SurfaceVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    SurfaceOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.uv = uv;
    o.normal = mul(normal, (float3x3)g_mWorld);
    o.world = mul(position, g_mWorld).xyz;
    return o;
}

float4 SurfacePs(float2 uv : TEXCOORD0, float3 normal : TEXCOORD1, float3 world : TEXCOORD2) : COLOR
{
    float3 n = normalize(normal);
    float3 toEye = normalize(g_vEyePos.xyz - world);
    float3 diffuse = float3(g_fAmbient, g_fAmbient, g_fAmbient);
    float3 shine = float3(0, 0, 0);
    for (int i = 0; i < 2; i++) {
        float3 d = g_vLightPos[i].xyz - world;
        float distance = length(d);
        float3 toLamp = d / max(distance, 0.0001);
        float fade = (1.0 - saturate((distance - g_vLightAtten[i].y) * g_vLightAtten[i].z)) * g_vLightAtten[i].x;
        float3 lamp = g_vLightColor[i].rgb * fade;
        // Seen from either side: the surfaces are drawn two-sided.
        diffuse += lamp * abs(dot(n, toLamp));
        shine += lamp * pow(saturate(abs(dot(n, normalize(toLamp + toEye)))), 24.0);
    }
    return float4(tex2D(Surface, uv).rgb * diffuse + shine * g_fShine, 1.0);
}

technique Room < string renderPhase = "Opaque"; >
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
