static float3 x;
float4 x;
float4 Ps() : COLOR { return x; }
technique T { pass P { PixelShader = compile ps_2_0 Ps(); } }
