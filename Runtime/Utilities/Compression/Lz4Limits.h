#pragma once
// Size limit shared by the LZ4 compressor and decompressor.
#include <cstddef>

// LZ4 counts sizes in int; larger buffers are refused before any size is converted.
constexpr size_t kLz4MaxBufferSize = 0x7FFFFFFE;
