#pragma once
// Compression codes of stored blocks, and the factories that turn a code into the compressor or
// decompressor object for it. Archives keep the code in the low 6 bits of their header and block
// flags; the compressed shader blob uses Lz4HC. Free functions without state: any thread.
#include "Runtime/Allocator/MemLabelId.h"

class ICompressor;
class IDecompressor;

// Codes 4 and above are valid in the file formats but have no coder on this platform.
enum class CompressionType : int
{
    None = 0,  // stored as is
    Lzma = 1,  // raw LZMA1 behind its 5 property bytes; decoded only
    Lz4 = 2,   // LZ4 block format
    Lz4HC = 3, // LZ4 block format too (written by a high-compression encoder elsewhere); decoded only
};

// None for CompressionType::None (nothing to do, no message) and for codes without a compressor
// (an error is logged). The caller owns the object: destroy it with QUARN_DELETE and the same label.
ICompressor* CreateCompressor(CompressionType type, MemLabelId label);

// None for CompressionType::None (no message) and for codes without a decompressor (an error is
// logged). The caller owns the object: destroy it with QUARN_DELETE and the same label.
IDecompressor* CreateDecompressor(CompressionType type, MemLabelId label);
