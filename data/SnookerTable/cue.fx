// The cue: its colour in bands along its length (v runs 0 at the tip to 1 at the butt):
// the chalked tip, the ferrule, the ash shaft and the ebony butt, lit by the two lamps.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float4 g_vLightPos[2] : vecLightPosWorld;
float4 g_vLightColor[2] : vecLightPointDiffuse;
float4 g_vLightAtten[2] : vecLightPointAtten;
float g_fAmbient = 0.5;

struct CueOut
{
    float4 position : POSITION;
    float along : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 world : TEXCOORD2;
};

CueOut CueVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    CueOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.along = uv.y;
    o.normal = mul(normal, (float3x3)g_mWorld);
    o.world = mul(position, g_mWorld).xyz;
    return o;
}

float3 Band(float along)
{
    if (along < 0.0055)
        return float3(0.25, 0.35, 0.6);    // the tip, blue with chalk
    if (along < 0.0207)
        return float3(0.92, 0.9, 0.82);    // the ferrule
    if (along < 0.69)
        return float3(0.86, 0.72, 0.5);    // the shaft
    return float3(0.12, 0.07, 0.05);       // the butt
}

float4 CuePs(float along : TEXCOORD0, float3 normal : TEXCOORD1, float3 world : TEXCOORD2) : COLOR
{
    float3 n = normalize(normal);
    float3 light = float3(g_fAmbient, g_fAmbient, g_fAmbient);
    for (int i = 0; i < 2; i++) {
        float3 d = g_vLightPos[i].xyz - world;
        float distance = length(d);
        float fade = (1.0 - saturate((distance - g_vLightAtten[i].y) * g_vLightAtten[i].z)) * g_vLightAtten[i].x;
        light += g_vLightColor[i].rgb * fade * saturate(dot(n, d / max(distance, 0.0001)));
    }
    return float4(Band(along) * light, 1.0);
}

technique Cue < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 CueVs();
        PixelShader = compile ps_2_0 CuePs();
    }
}
