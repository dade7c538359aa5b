/*
 * Computes CRC-32 byte by byte through a 256-entry table. TableEntry produces the entries both for
 * the compile-time table and for the start-up copy, and one loop, Update, serves both public
 * overloads, so they agree on the result. The in-place overload reaches its table through an
 * atomic pointer that BuildStartupTable switches once the copy is full.
 */
#include "Runtime/Utilities/CRC32.h"

#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <array>
#include <atomic>

namespace CRC32Detail
{
constexpr uint32_t kPolynomial = 0x04C11DB7u;
// Registered before every order-0 runtime static, whose start-up may already hash.
constexpr int32_t kTableOrder = -1;

// Mirrors the low `bits` bits: Reflect(1, 8) is 0x80. Higher bits of value are dropped.
constexpr uint32_t Reflect(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    return result;
}

// Eight steps of the non-reflected CRC over the bit-reversed byte, reversed back: the entry of the
// reflected table, without writing the reflected polynomial down separately.
constexpr uint32_t TableEntry(uint32_t index)
{
    // The mirrored byte goes into the top 8 bits because the loop tests bit 31 before each shift.
    uint32_t value = Reflect(index, 8) << 24;
    for (int bit = 0; bit < 8; ++bit)
        value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
    return Reflect(value, 32);
}

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = TableEntry(i);
    return table;
}

constexpr std::array<uint32_t, 256> kConstantTable = MakeTable();
// Checks the generated entries at compile time, so a slip in Reflect or TableEntry stops the
// build.
static_assert(kConstantTable[1] == 0x77073096u && kConstantTable[255] == 0x2D02EF8Du, "the zlib table");

uint32_t s_StartupTable[256];
// Points at the constant table until the start-up pass has filled s_StartupTable.
std::atomic<const uint32_t*> s_InPlaceTable{kConstantTable.data()};
InitCleanupNode s_TableNode;

void BuildStartupTable(void*)
{
    for (uint32_t i = 0; i < 256; ++i)
        s_StartupTable[i] = TableEntry(i);
    // Stored only after the last entry is written. The release pairs with the acquire load in
    // CRC32Update, so a reader that sees the new pointer also sees the filled entries.
    s_InPlaceTable.store(s_StartupTable, std::memory_order_release);
}

inline uint32_t Update(const uint32_t* table, uint32_t state, const uint8_t* bytes, const uint8_t* end)
{
    // The low byte of state selects the entry, since the reflected form consumes low bits first.
    // From state 0xFFFFFFFF, byte 0x61 selects entry 0x9E, and the other 24 bits move down.
    for (; bytes < end; ++bytes)
        state = table[(state ^ *bytes) & 0xFFu] ^ (state >> 8);
    return state;
}
} // namespace CRC32Detail

uint32_t CRC32Update(uint32_t state, const void* bytes, size_t length)
{
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    return CRC32Detail::Update(CRC32Detail::kConstantTable.data(), state, first, first + length);
}

void CRC32Update(uint32_t* state, const uint8_t* first, const uint8_t* end)
{
    if (first == nullptr || end == nullptr || !(first < end))
        return;
    const uint32_t* table = CRC32Detail::s_InPlaceTable.load(std::memory_order_acquire);
    *state = CRC32Detail::Update(table, *state, first, end);
}

void RegisterCRC32Table()
{
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // s_TableNode is a single static node, so it is entered only when the registry doesn't hold it
    // yet.
    if (!registry.Contains(CRC32Detail::s_TableNode))
        registry.AddNode(CRC32Detail::s_TableNode, &CRC32Detail::BuildStartupTable, nullptr, CRC32Detail::kTableOrder,
                         nullptr);
}

const uint32_t* GetCRC32ConstantTable()
{
    return CRC32Detail::kConstantTable.data();
}

const uint32_t* GetCRC32StartupTable()
{
    return CRC32Detail::s_StartupTable;
}
