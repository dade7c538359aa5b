#pragma once
// Copying what remains of one byte stream into another, through one 8192-byte buffer. Any thread that
// owns both streams.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Stream.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class StreamExtensions : public System::Object
{
    SCRIPT_CLASS(StreamExtensions, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kCopyBufferBytes = 8192;

    // Reads until a read returns 0, writing each piece read. A null stream raises ArgumentNullException
    // naming it (input first).
    static void CopyTo(Ref<System::IO::Stream> input, Ref<System::IO::Stream> output);
};
} // namespace Ostrevan
