// The balls: the ball's colour texture lit by the two lamps, with the lamps' gloss and
// the cloth's colour, mirrored on the polished lower half, added on top.
float4x4 g_mWorldViewProj : matWorldViewProj;
float4x4 g_mWorld : matWorld;
float4 g_vEyePos : vecEyePosWorld;
float4 g_vLightPos[2] : vecLightPosWorld;
float4 g_vLightColor[2] : vecLightPointDiffuse;
float4 g_vLightAtten[2] : vecLightPointAtten;
float4 g_vBallColor = float4(0.16, 0.52, 0.22, 1);   // the cloth's colour: the material and the table set it
float g_fAmbient = 0.45;
float g_fGlossPower = 48.0;
float g_fGloss = 0.55;
float g_fClothMirror = 0.3;   // how much of the cloth the ball's underside gives back

texture g_texBall;   // each ball's material names its colour
sampler2D Ball = sampler_state { Texture = <g_texBall>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Clamp; };

struct BallOut
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 world : TEXCOORD2;
};

BallOut BallVs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    BallOut o;
    o.position = mul(position, g_mWorldViewProj);
    o.uv = uv;
    o.normal = mul(normal, (float3x3)g_mWorld);
    o.world = mul(position, g_mWorld).xyz;
    return o;
}

// A lamp's share at a point: its colour, faded from its near to its far distance.
float3 Lamp(int i, float3 p, out float3 toLamp)
{
    float3 d = g_vLightPos[i].xyz - p;
    float distance = length(d);
    toLamp = d / max(distance, 0.0001);
    float fade = (1.0 - saturate((distance - g_vLightAtten[i].y) * g_vLightAtten[i].z)) * g_vLightAtten[i].x;
    return g_vLightColor[i].rgb * fade;
}

float4 BallPs(float2 uv : TEXCOORD0, float3 normal : TEXCOORD1, float3 world : TEXCOORD2) : COLOR
{
    float3 n = normalize(normal);
    float3 toEye = normalize(g_vEyePos.xyz - world);
    float3 diffuse = float3(g_fAmbient, g_fAmbient, g_fAmbient);
    float3 gloss = float3(0, 0, 0);
    for (int i = 0; i < 2; i++) {
        float3 toLamp;
        float3 lamp = Lamp(i, world, toLamp);
        diffuse += lamp * saturate(dot(n, toLamp));
        gloss += lamp * pow(saturate(dot(n, normalize(toLamp + toEye))), g_fGlossPower);
    }
    // Only the half that faces the cloth mirrors it, most where it faces it straight.
    float3 cloth = g_vBallColor.rgb * (g_fClothMirror * saturate(-n.y));
    return float4(tex2D(Ball, uv).rgb * diffuse + cloth + gloss * g_fGloss, 1.0);
}

technique Ball < string renderPhase = "Opaque"; >
{
    pass P0
    {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 BallVs();
        PixelShader = compile ps_2_0 BallPs();
    }
}
