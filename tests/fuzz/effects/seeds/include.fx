#include "common.fxh"
#ifdef Zorvane
shared float time : TIME;
#endif
row_major float3x4 bones[4];
int count = 3; bool on = true;
string label = "x";
float4 Ps() : COLOR { return bones[1][0] * count; }
technique T < string renderPhase = "Glow"; > { pass { PixelShader = compile ps_2_0 Ps(); CullMode = None; } }
