float4 x;
struct S { float4 a; } x;
float4 Ps() : COLOR { return x; }
technique T { pass P { PixelShader = compile ps_2_0 Ps(); } }
