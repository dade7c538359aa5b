#pragma once
// The trailer behind the payload of a save file: a signature, the payload's Adler-32 checksum, the time
// of writing and the name of the writing device, so two copies of a save (this device's and the
// cloud's) can be compared, and shown to the player, without parsing the payload.
// Main thread (the device name comes from the engine).
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanFiles
{
using ScriptRuntime::Ref;

class SaveTrailer : public System::Object
{
    SCRIPT_CLASS(SaveTrailer, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kSize = 276;
    SCRIPT_HIDDEN static constexpr int32_t kSignatureSize = 8;
    SCRIPT_HIDDEN static constexpr int32_t kNameBytes = 256;
    SCRIPT_HIDDEN static constexpr int32_t kMaxNameLength = 64;
    SCRIPT_HIDDEN static constexpr uint8_t kSignature[kSignatureSize] = {'O', 'S', 'V', 'T', 'R', 'L', 0x1A, 0x01};

    // No change when equal to the current name; otherwise its first 64 characters. Null raises
    // NullReferenceException.
    void SetDeviceName(Ref<System::String> name);
    // SystemInfo's device name.
    static Ref<System::String> CurrentDeviceName();
    // False for null; data shorter than a trailer (an empty array included) raises
    // ArgumentOutOfRangeException; otherwise whether the signature sits 276 bytes before the end.
    static bool HasTrailer(Ref<System::Array<uint8_t>> bytes);
    // The trailer after a payload of payloadLength bytes. A time outside years 1 to 9999 raises
    // ArgumentException; a name that is no valid UTF-32 reads with U+FFFD in place of each bad unit.
    static Ref<SaveTrailer> Read(Ref<System::Array<uint8_t>> bytes, int32_t payloadLength);
    // Writes the four fields into buffer after a payload of payloadLength bytes. Layout after a payload of
    // L bytes, little-endian:
    //   L       8    the signature
    //   L + 8   4    the checksum (signed 32-bit, Adler-32 of the payload, start value 1)
    //   L + 12  8    the time (DateTime's 64-bit binary form; the library writes UTC)
    //   L + 20  256  the device name, UTF-32 little-endian, zero-filled, at most 64 characters
    void Write(Ref<System::Array<uint8_t>> buffer, int32_t payloadLength);
    // UTF-32 little-endian without a byte-order mark; made once.
    static Ref<System::Text::Encoding> get_NameEncoding();

    Ref<System::String> DeviceName;
    int32_t Checksum = 0;
    System::DateTime Timestamp{};
};
} // namespace OstrevanFiles
