/*
 * Starts the runtime for the fuzz targets and turns raw input bytes into typed values. The wider
 * number reads are built from narrower ones down to Byte, so they share its offset and its zeros
 * past the end; the text reads move the offset themselves.
 */
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Startup/PlayerStaticInit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace FuzzSupport
{
bool SwallowConsoleText(LogType type, const char* format, va_list args)
{
    return false;
}
} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static bool s_Started = false;
    if (s_Started)
        return 0;
    s_Started = true;
    PlayerStaticInit();
    // Build settings of an older engine end the player; on a fuzz input the read only stops (the
    // error is logged all the same), so that no input ends the run without a report.
    BuildSettings::SetIncompatibleDataHandler([] {});
    const char* showLog = getenv("QUARN_FUZZ_LOG");
    // Only the exact value "1" keeps the prints; "0" or "yes" still installs the hook.
    if (showLog == nullptr || strcmp(showLog, "1") != 0)
        SetConsolePrintHook(&FuzzSupport::SwallowConsoleText);
    return 0;
}

uint16_t FuzzInput::U16()
{
    // Read in its own statement because the operands of | have no fixed order: bytes 34 12 must
    // give 0x1234.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t FuzzInput::U32()
{
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

uint64_t FuzzInput::U64()
{
    const uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
}

float FuzzInput::Float()
{
    const uint32_t bits = U32();
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t FuzzInput::Below(uint32_t count)
{
    // Consumes no input, and keeps a zero count away from the modulo.
    if (count <= 1)
        return 0;
    // One byte covers 256 values: count 5 and byte 7 give 2.
    if (count <= 0x100)
        return Byte() % count;
    if (count <= 0x10000)
        return U16() % count;
    return U32() % count;
}

std::string FuzzInput::String(size_t maxLength)
{
    const size_t length = Byte() % (maxLength + 1);
    // Measured after the length byte is taken, so the copy stays inside the input.
    const size_t available = length < GetRemaining() ? length : GetRemaining();
    std::string text(reinterpret_cast<const char*>(m_Data + m_Offset), available);
    m_Offset += available;
    return text;
}

std::string FuzzInput::Until(uint8_t terminator)
{
    std::string text;
    while (m_Offset < m_Size)
    {
        const uint8_t byte = m_Data[m_Offset++];
        if (byte == terminator)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

std::string FuzzInput::Rest()
{
    std::string text(reinterpret_cast<const char*>(m_Data + m_Offset), GetRemaining());
    m_Offset = m_Size;
    return text;
}

void FuzzCheckFailed(const char* condition, const char* file, int line)
{
    fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    // abort need not flush streams.
    fflush(stderr);
    abort();
}
