#pragma once
// The baulk end's marks on the bed (the cloth's plane, z along the table, the baulk end at
// negative z): the baulk line across the table and the D, the half circle about the line's
// middle on the baulk side, where the cue ball starts and is placed in hand.

namespace g {

constexpr float kBaulkLineZ = -1.029f;
constexpr float kDRadius = 0.289f;

} // namespace g
