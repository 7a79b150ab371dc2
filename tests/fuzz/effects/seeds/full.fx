float4x4 wvp : WORLDVIEWPROJECTION;
float4 tint = {1, 0.5, 0.25, 1};
texture t < string name = "felt.dds"; >;
sampler2D s = sampler_state { Texture = <t>; AddressU = Clamp; MinFilter = Linear; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut Vs(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VsOut o;
    o.position = mul(position, wvp);
    o.uv = uv;
    return o;
}
float4 Ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) * tint; }
technique Main < int complexity = 2; string Type = "Default"; >
{
    pass P0 { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); ZEnable = true; }
    pass P1 { AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; }
}
