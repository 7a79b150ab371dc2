// The transparent phase's wrapper: one pass that sets nothing and draws the phase's
// queue from its far end, so that nearer surfaces blend over farther ones.
technique FarthestFirst
{
    pass P0 < bool ReverseRenderOrder = true; >
    {
    }
}
