// Decimal numbers as text from data files, settings and command lines: the four readers of the
// string utilities and the typed reads of boot parameters on arbitrary bytes, and the printers on
// arbitrary values. Checks each reader against a plain statement of its rule (blanks, one sign,
// digits wrapping in 64 bits; the boot reads refuse what does not fit), that every printed integer
// reads back to itself, and that the printers match the C formatter.
//
// Input: 8 bytes of value bits, then the text.
#include "Tests/Fuzz/BootConfigModel.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Utilities/WordNumbers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace NumberParsingFuzz
{
struct Parsed
{
    uint64_t magnitude = 0;
    bool negative = false;
};

Parsed ReadDecimal(const std::string& text)
{
    Parsed parsed;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        parsed.negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        parsed.magnitude = parsed.magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    return parsed;
}

std::string Printed(const char* format, auto value)
{
    char buffer[512];
    const int length = snprintf(buffer, sizeof(buffer), format, value);
    FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < sizeof(buffer));
    return std::string(buffer, static_cast<size_t>(length));
}
} // namespace NumberParsingFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NumberParsingFuzz;
    FuzzInput input(data, size);
    const uint64_t bits = input.U64();
    const std::string text = input.Rest();

    // Readers: the text as a reference (NUL bytes included, no terminator needed).
    const core::string_ref reference(text.data(), text.size());
    const Parsed parsed = ReadDecimal(text);
    const uint64_t signedBits = parsed.negative ? 0 - parsed.magnitude : parsed.magnitude;
    FUZZ_CHECK(StringToInt64(reference) == static_cast<int64_t>(signedBits));
    FUZZ_CHECK(StringToInt(reference) == static_cast<int32_t>(static_cast<uint32_t>(signedBits)));
    FUZZ_CHECK(StringToUInt64(reference) == (parsed.negative ? 0 : parsed.magnitude));
    FUZZ_CHECK(StringToUInt32(reference) == (parsed.negative ? 0 : static_cast<uint32_t>(parsed.magnitude)));

    // Boot parameter reads see the text up to its first NUL.
    const char* cText = text.c_str();
    FUZZ_CHECK(BootParameterConversion::ToInt32(cText, -3) == BootConfigModel::ToInt32(cText).value_or(-3));
    FUZZ_CHECK(BootParameterConversion::ToUInt32(cText, 3u) == BootConfigModel::ToUInt32(cText).value_or(3u));
    FUZZ_CHECK(BootParameterConversion::ToBool(cText, false) == BootConfigModel::ToBool(cText).value_or(false));

    // Printers, and integers read back.
    const int64_t asInt64 = static_cast<int64_t>(bits);
    const int32_t asInt32 = static_cast<int32_t>(bits);
    const uint32_t asUInt32 = static_cast<uint32_t>(bits);
    double asDouble;
    memcpy(&asDouble, &bits, sizeof(asDouble));
    FUZZ_CHECK(Int64ToString(asInt64).view() == Printed("%lli", static_cast<long long>(asInt64)));
    FUZZ_CHECK(UnsignedInt64ToString(bits).view() == Printed("%llu", static_cast<unsigned long long>(bits)));
    FUZZ_CHECK(IntToString(asInt32).view() == Printed("%i", asInt32));
    FUZZ_CHECK(UnsignedIntToString(asUInt32).view() == Printed("%u", asUInt32));
    FUZZ_CHECK(DoubleToString(asDouble).view() == Printed("%f", asDouble));
    FUZZ_CHECK(StringToInt64(Int64ToString(asInt64)) == asInt64);
    FUZZ_CHECK(StringToUInt64(UnsignedInt64ToString(bits)) == bits);
    FUZZ_CHECK(StringToInt(IntToString(asInt32)) == asInt32);
    FUZZ_CHECK(StringToUInt32(UnsignedIntToString(asUInt32)) == asUInt32);
    return 0;
}
