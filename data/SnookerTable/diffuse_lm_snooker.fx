// The table's cloth: the weave of the cloth texture in the table's colour, lit by the
// light map that holds the lamps' light over the bed.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4 g_tableColor = float4(0.16, 0.52, 0.22, 1.0);   // the material and the table set it
float g_fClothRepeat = 24.0;                            // weave repeats along the cloth's length

texture g_texCloth < string filename = "cloth.png"; >;
texture g_texLightMap < string filename = "lightmap.png"; >;
sampler2D Cloth = sampler_state { Texture = <g_texCloth>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler2D LightMap = sampler_state { Texture = <g_texLightMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

struct ClothOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

ClothOut ClothVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    ClothOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.uv = uv;
    return o;
}

float4 ClothPs(float2 uv : TEXCOORD0) : COLOR
{
    // The cloth is twice as long as it is wide: the weave stays square.
    float3 weave = tex2D(Cloth, uv * float2(g_fClothRepeat * 0.5, g_fClothRepeat)).rgb;
    float3 light = tex2D(LightMap, uv).rgb;
    return float4(weave * g_tableColor.rgb * light, 1.0);
}

technique Cloth < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 ClothVs();
        PixelShader = compile ps_2_0 ClothPs();
    }
}
