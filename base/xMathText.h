#pragma once
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "base/xParser.h"
#include "base/xVector.h"

namespace x {

// The text forms of the math types, read with the value parser: "(", the components in
// field order separated by ",", and ")"; blanks and comments may stand before each
// token, and whatever follows the ")" is left unread. Each component is stored as soon
// as it is read, so after a failure those before it hold their new values. Failures are
// the parser's syntax errors ("'(' expected", "floating point number expected", ...).

// "(" f0 "," f1 ... ")" into the floats pointed at, in order.
void ReadFloatComponents(Parser& parser, float* const* components, int count);

void ReadVector4(Parser& parser, Vector4_<float>& v);
void ReadVector4(Parser& parser, Color4_<float>& c);   // the same form: r, g, b, a
void ReadMatrix4x4(Parser& parser, Matrix4x4& m);      // sixteen numbers, row by row

} // namespace x
