#pragma once
// QuarnEngine.ManagedStreamHelpers: how the engine's stream reader reads a script stream. The engine
// calls ManagedStreamRead, ManagedStreamSeek and ManagedStreamLength by name, passing the address
// where each writes its result (bytes read as int32, the new position and the length as int64). A
// zero address, a null stream, or a stream that cannot read or cannot seek raise argument
// exceptions before the stream is touched; the stream's own exceptions pass through. Any thread
// (the one the engine's reader calls from).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace QuarnEngine
{
class ManagedStreamHelpers final : public System::Object
{
    SCRIPT_CLASS(ManagedStreamHelpers, System::Object)

public:
    // Null: ArgumentNullException; unreadable, then unseekable: ArgumentException, each naming "stream".
    static void ValidateStream(ScriptRuntime::Ref<System::IO::Stream> stream);
    static void ManagedStreamRead(ScriptRuntime::Ref<System::Array<uint8_t>> buffer, int32_t offset, int32_t count,
                                  ScriptRuntime::Ref<System::IO::Stream> stream, void* returnValueAddress);
    // origin: 0 the start, 1 the current position, 2 the end.
    static void ManagedStreamSeek(int64_t offset, uint32_t origin, ScriptRuntime::Ref<System::IO::Stream> stream,
                                  void* returnValueAddress);
    static void ManagedStreamLength(ScriptRuntime::Ref<System::IO::Stream> stream, void* returnValueAddress);
};
} // namespace QuarnEngine
