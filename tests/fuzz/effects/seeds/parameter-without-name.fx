float4x4 wvp : WORLDVIEWPROJECTION;
float4 Vs(float4 : POSITION) : POSITION { return mul(float4(0, 0, 0, 1), wvp); }
float4 Ps() : COLOR { return 1; }
technique T { pass P { VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
