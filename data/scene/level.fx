// The level's shared values. An effect of the table or the room that declares a "shared"
// parameter of the same name and shape reads this one value; the game screen holds this
// effect for as long as it lives, so the value stays in the pool while the scenes'
// effects come and go.
shared float4 g_vAmbient = { 0.25, 0.25, 0.27, 1.0 };

// It draws nothing itself; its one technique makes it an effect the device can run.
technique Level
{
    pass P0
    {
    }
}
