#pragma once
// CRC-32 of IEEE 802.3 and zlib (polynomial 0x04C11DB7 processed bit-reversed, initial state
// 0xFFFFFFFF, final value the complement of the state). Asset-bundle data is checked against it, the
// archive writer computes it, and property names are hashed with it.
//
// The 256-entry table exists twice with the same contents: as constant data, read by the
// state-returning update, and built at start-up (RegisterCRC32Table, registry order -1, before every
// runtime static of order 0), read by the in-place update. Any thread; the built table is written
// once during the start-up pass, before any other thread runs.
#include <cstddef>
#include <cstdint>

constexpr uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}

// The table-driven update over length bytes, through the constant table.
uint32_t CRC32Update(uint32_t state, const void* bytes, size_t length);

// The same update over [first, end), in place, through the table built at start-up. Nothing happens
// when first is not below end. Before the start-up pass has built the table, the constant one
// serves, so an early caller gets the right value rather than a checksum over an empty table.
void CRC32Update(uint32_t* state, const uint8_t* first, const uint8_t* end);

constexpr uint32_t CRC32End(uint32_t state)
{
    return ~state;
}

// Convenience: the checksum of one buffer.
inline uint32_t ComputeCRC32(const void* bytes, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), bytes, length));
}

// Enters the start-up table's builder into the init/clean-up registry at order -1; called from
// RegisterRuntimeStatics. A second call does nothing.
void RegisterCRC32Table();

// For tests: the constant table and the one built at start-up (all zero before the pass).
const uint32_t* GetCRC32ConstantTable();
const uint32_t* GetCRC32StartupTable();
