#pragma once

// The methods only PackedByteArray has, registered by the packed-array table right after the byte
// array's common family: text decoders, hex, compression, typed numbers at byte offsets and the
// reinterpretations as other packed arrays.

void register_packed_byte_array_methods();
