// The vertex workload: the grid's positions are already where they are drawn, a corner
// of the screen a few pixels wide; every vertex passes the shader once.
struct GridVertex
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

GridVertex GridVs(GridVertex v) { return v; }

float4 GridPs(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 1, 1); }

technique VertexProcessing < int multiplier = 1; >
{
    pass P0
    {
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 GridVs();
        PixelShader = compile ps_2_0 GridPs();
    }
}
