// The club's name sign: the painted name texture as it is, unlit, so that the name
// reads in the club's own colours.
float4x4 g_mWorldViewProj : matWorldViewProj;

// No file annotation: it would win over the texture the scene names.
texture g_texSign;
sampler2D Sign = sampler_state { Texture = <g_texSign>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

struct SignOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

SignOut SignVs(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    SignOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.uv = uv;
    return o;
}

float4 SignPs(float2 uv : TEXCOORD0) : COLOR
{
    return float4(tex2D(Sign, uv).rgb, 1.0);
}

technique Sign < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 SignVs();
        PixelShader = compile ps_2_0 SignPs();
    }
}
