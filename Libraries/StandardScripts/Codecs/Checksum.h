#pragma once
// The library's checksums: Adler-32 (zlib's) over bytes or over the low bytes of a text's characters (the byte
// checksum of saved games and levels, the text checksum of the tracker), and a 32-bit hash over bytes
// (FNV-1a with a final mix). Stateless; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class Checksum : public System::Object
{
    SCRIPT_CLASS(Checksum, System::Object)

public:
    // Continues from seed (1 starts a new checksum; the seed is kept as given, so an empty input returns
    // it unchanged). Null raises NullReferenceException.
    static uint32_t Adler32(Ref<System::Array<uint8_t>> bytes, uint32_t seed);
    static uint32_t Adler32(Ref<System::String> text, uint32_t seed);
    // Null raises NullReferenceException.
    static int32_t Hash32(Ref<System::Array<uint8_t>> bytes);

    // The byte form over plain memory.
    SCRIPT_HIDDEN static uint32_t Adler32Of(const uint8_t* bytes, size_t count, uint32_t seed);
};
} // namespace Ostrevan
