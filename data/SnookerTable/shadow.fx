// A ball's blob shadow: the blob's alpha darkens the cloth under the ball. Drawn after
// the opaque surfaces, tested against their depth without writing its own.
float4x4 g_mWorldViewProj : matWorldViewProj;

texture g_texShadow < string filename = "shadow.png"; >;
sampler2D Blob = sampler_state { Texture = <g_texShadow>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

struct ShadowOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

ShadowOut ShadowVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    ShadowOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.uv = uv;
    return o;
}

float4 ShadowPs(float2 uv : TEXCOORD0) : COLOR { return tex2D(Blob, uv); }

technique Shadow < string renderPhase = "Transparent"; bool alphaBlend = true; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 ShadowVs();
        PixelShader = compile ps_2_0 ShadowPs();
    }
}
