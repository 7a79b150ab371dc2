// The fill-rate workload: every pixel of a full-screen quad reads three texels, the
// picture's and the two plain ones that leave it as it is, so each pixel counts three.
texture g_texDiffuse;
texture g_texWhite;
texture g_texBlack;
sampler2D Diffuse = sampler_state { Texture = <g_texDiffuse>; MinFilter = Point; MagFilter = Point; MipFilter = None; };
sampler2D White = sampler_state { Texture = <g_texWhite>; MinFilter = Point; MagFilter = Point; MipFilter = None; };
sampler2D Black = sampler_state { Texture = <g_texBlack>; MinFilter = Point; MagFilter = Point; MipFilter = None; };

struct FillVertex
{
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

// The quads come in clip space.
FillVertex FillVs(FillVertex v) { return v; }

float4 FillPs(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(Diffuse, uv) * tex2D(White, uv) * colour + tex2D(Black, uv);
}

technique Fillrate < int multiplier = 3; >
{
    pass P0
    {
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        VertexShader = compile vs_2_0 FillVs();
        PixelShader = compile ps_2_0 FillPs();
    }
}
