#pragma once
// A memory stream that records the size of every read asked of it and answered, for tests of code that
// reads streams in chunks. Registered with the library tests' script module. One thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <vector>

namespace StandardScriptsTests
{
class ReadCountingStream : public System::IO::MemoryStream
{
    SCRIPT_CLASS(ReadCountingStream, System::IO::MemoryStream)

public:
    int32_t Read(ScriptRuntime::Ref<System::Array<uint8_t>> buffer, int32_t offset, int32_t count) override
    {
        const int32_t read = MemoryStream::Read(buffer, offset, count);
        m_Reads.push_back(read);
        return read;
    }

    SCRIPT_HIDDEN std::vector<int32_t> m_Reads; // what each read returned, in order
};
} // namespace StandardScriptsTests
