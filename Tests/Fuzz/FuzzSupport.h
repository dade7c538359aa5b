#pragma once
// Shared by the fuzz targets: the runtime's start-up, once per process (libFuzzer and the replay
// main both call LLVMFuzzerInitialize first), a reader that takes typed values off the front of a
// fuzz input, and the check that stops the run on a broken property.
//
// The log sink's console prints are swallowed, since refused inputs log errors by design and
// printing them would slow every run; set QUARN_FUZZ_LOG=1 to see them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Takes a block off the front of the input: a 32-bit length (zero when fewer than 4 bytes are
// left), then that many bytes, cut to what is left. Returns the block's size.
template <class Bytes> size_t TakeSizedBlock(const uint8_t*& data, size_t& size, Bytes& out)
{
    uint32_t count = 0;
    if (size >= 4)
    {
        std::memcpy(&count, data, 4);
        data += 4;
        size -= 4;
    }
    else
        size = 0;
    if (count > size)
        count = static_cast<uint32_t>(size);
    out.assign(data, data + count);
    data += count;
    size -= count;
    return count;
}

// Reads the input front to back. Past the end every read gives zeros (an empty string), so any
// input, however short, drives a whole run.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool IsEmpty() const { return m_Offset >= m_Size; }
    size_t GetRemaining() const { return m_Size - m_Offset; }

    uint8_t Byte() { return m_Offset < m_Size ? m_Data[m_Offset++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    // Raw bits: NaNs, infinities and denormals come out as often as the input asks.
    float Float();
    // 0 .. count - 1 (0 when count is 0), from as few bytes as the range needs.
    uint32_t Below(uint32_t count);
    // Up to maxLength bytes: a length byte, then that many bytes (fewer at the end of the input).
    std::string String(size_t maxLength);
    // Bytes up to the next terminator byte (skipped) or the end.
    std::string Until(uint8_t terminator);
    std::string Rest();

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

// Reports the failed property with its place and aborts, so libFuzzer keeps the input as a crash
// and a corpus replay fails its test.
[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition)                                                                                         \
    do                                                                                                                \
    {                                                                                                                 \
        if (!(condition))                                                                                             \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                                          \
    } while (false)
