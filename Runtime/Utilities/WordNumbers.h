#pragma once
// Decimal reading and printing of integers and doubles, independent of the C locale for reading.
// Free functions without state: callable from any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

#include <cstdint>

// Reading: leading blanks (space, bytes 9..13) are skipped, one optional sign is taken, then
// decimal digits up to the first other byte. Anything unparsable reads as 0. There is no overflow
// check: digits accumulate in 64 bits with wrap-around and the 32-bit forms keep the low 32 bits.
// A "-" negates the signed forms and makes the unsigned forms return 0.
int32_t StringToInt(core::string_ref text);
uint32_t StringToUInt32(core::string_ref text);
int64_t StringToInt64(core::string_ref text);
uint64_t StringToUInt64(core::string_ref text);

// Printing through the C formatter; results carry the label kMemString.
core::string IntToString(int32_t value);            // "%i"
core::string UnsignedIntToString(uint32_t value);   // "%u"
core::string Int64ToString(int64_t value);          // "%lli"
core::string UnsignedInt64ToString(uint64_t value); // "%llu"
core::string DoubleToString(double value);          // "%f": six decimals
