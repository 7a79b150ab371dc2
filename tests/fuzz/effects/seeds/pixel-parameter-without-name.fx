float4 Vs(float4 p : POSITION) : POSITION { return p; }
float4 Ps(float4 : COLOR0) : COLOR { return 1; }
technique T { pass P { VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
