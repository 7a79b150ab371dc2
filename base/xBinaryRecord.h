#pragma once
#include "base/xReflection.h"

namespace x {

// The binary record of a reflected object (ManipulatedObject::WriteBinary), written at
// the stream's position, little-endian, without padding or a length of its own:
//
//     class id (i32), declaration checksum (u32),
//     each property in class order (inherited first): the bytes of its WriteBinary,
//     each child property in class order: its child count (i32), then the record of
//     each child that is not null, in the property's order.
//
// The id is valid only in the run that wrote it. A shared child is written in full
// wherever it is held; a child that is already being written further up the same path
// (a cycle) writes no record, as a null child does, so that every record ends. Nothing
// reads whole records back.
void WriteBinaryRecord(ManipulatedObject& object, Stream& stream);

} // namespace x
