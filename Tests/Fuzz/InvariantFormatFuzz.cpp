// InvariantFormat's parses on any text (the first byte picks double, float or int; each later byte is
// one character, so the grammar's ASCII is reached often): each gives a value or raises FormatException
// or OverflowException, nothing else. What a parse accepts reads back: a finite double from its
// shortest text bit for bit, an int from its decimal text; the float parse accepts what the double
// parse accepts (or finds it out of range), and an accepted int is the double parse's value too.
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <bit>
#include <cmath>
#include <optional>
#include <string>

namespace InvariantFormatFuzz
{
using Ostrevan::InvariantFormat;

// The parse's value, or nothing when it raised one of the two errors it may raise.
template <class Parse> auto Outcome(Parse parse) -> std::optional<decltype(parse())>
{
    try
    {
        return parse();
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::FormatException>() || e.Is<System::OverflowException>());
        return std::nullopt;
    }
}

bool IsOverflow(std::u16string_view text)
{
    try
    {
        InvariantFormat::ParseFloatText(text);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        return e.Is<System::OverflowException>();
    }
    return false;
}

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}
} // namespace InvariantFormatFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace InvariantFormatFuzz;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    if (size == 0)
        return 0;
    const std::u16string text(data + 1, data + size);
    switch (data[0] % 3)
    {
        case 0:
        {
            const std::optional<double> value = Outcome([&] { return InvariantFormat::ParseDoubleText(text); });
            if (value && std::isfinite(*value))
            {
                const std::u16string shortest = Ascii(InvariantFormat::FormatRoundTrip(*value));
                FUZZ_CHECK(std::bit_cast<uint64_t>(InvariantFormat::ParseDoubleText(shortest)) ==
                           std::bit_cast<uint64_t>(*value));
            }
            if (value)
                FUZZ_CHECK(Outcome([&] { return InvariantFormat::ParseFloatText(text); }) || IsOverflow(text));
            break;
        }
        case 1:
        {
            const std::optional<float> value = Outcome([&] { return InvariantFormat::ParseFloatText(text); });
            if (value && std::isfinite(*value))
            {
                const std::u16string shortest = Ascii(InvariantFormat::FormatRoundTrip(*value));
                FUZZ_CHECK(static_cast<float>(InvariantFormat::ParseDoubleText(shortest)) == *value);
            }
            break;
        }
        default:
        {
            const std::optional<int32_t> value = Outcome([&] { return InvariantFormat::ParseIntText(text); });
            if (value)
            {
                FUZZ_CHECK(InvariantFormat::ParseIntText(Ascii(std::to_string(*value))) == *value);
                FUZZ_CHECK(InvariantFormat::ParseDoubleText(text) == static_cast<double>(*value));
            }
            break;
        }
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

// Seeds: the styles each parse accepts, texts at the edges of the ranges, and texts they refuse.
int main(int argc, char** argv)
{
    using SerializeFuzzSeeds::WriteSeed;
    LLVMFuzzerInitialize(&argc, &argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    struct Seed
    {
        const char* name;
        char parse; // 0 double, 1 float, 2 int
        const char* text;
    };
    const Seed seeds[] = {
        {"double-groups", 0, " -1,234.5e-3 "}, {"double-exponent", 0, "1.5e3"},     {"double-overflow", 0, "1e309"},
        {"double-tiny", 0, "4.9e-324"},        {"double-symbols", 0, "-Infinity"},  {"double-bad", 0, "1.2,3"},
        {"float-max", 1, "3.4028235e38"},      {"float-fraction", 1, "+.5"},        {"int-min", 2, " -2147483648\t"},
        {"int-overflow", 2, "2147483648"},     {"int-group", 2, "1,2"},
    };
    bool ok = true;
    for (const Seed& seed : seeds)
    {
        SerializeFuzzSeeds::Bytes bytes = {static_cast<uint8_t>(seed.parse)};
        for (const char* c = seed.text; *c != 0; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
        ok = WriteSeed(folder, (std::string("seed-") + seed.name).c_str(), bytes) && ok;
    }
    return ok ? 0 : 1;
}
#endif
