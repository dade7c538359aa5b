// Format texts and decimal texts as data and callers hand them over: the composite formatter on an
// arbitrary format with a fixed set of typed and named arguments, and the simple decimal reader on
// arbitrary bytes. Checks that formats without braces come back unchanged, that brace-only escapes
// collapse, that output stays within the placeholder caps, and that the reader consumes exactly
// what its grammar (sign, digits, point, digits) allows and returns a value of that sign.
//
// Input: 8 bytes of value bits, then the text.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Utilities/CompositeFormat.h"
#include "Runtime/Utilities/SimpleStringToFloat.h"

#include <cmath>
#include <string>

namespace CompositeFormatFuzz
{
size_t GrammarLength(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    return i;
}
} // namespace CompositeFormatFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CompositeFormatFuzz;
    FuzzInput input(data, size);
    const uint64_t bits = input.U64();
    const std::string text = input.Rest();
    const core::string_ref reference(text.data(), text.size());

    const core::string named("named", kMemString);
    const core::string output = FormatToString(reference, static_cast<int32_t>(bits), bits, "text", named,
                                               FormatArgNamed("n", static_cast<int32_t>(bits >> 32)));
    if (text.find_first_of("{}") == std::string::npos)
        FUZZ_CHECK(std::string(output.data(), output.size()) == text);
    if (text.find_first_not_of("{}") == std::string::npos && text.size() % 2 == 0)
    {
        bool pairs = true;
        for (size_t i = 0; i < text.size(); i += 2)
            pairs = pairs && text[i] == text[i + 1];
        if (pairs)
            FUZZ_CHECK(output.size() == text.size() / 2);
    }
    // Each placeholder writes at most a 99-digit number with its sign, point and exponent, padded
    // to at most 99999 columns; literal text is copied once.
    FUZZ_CHECK(output.size() <= text.size() + (text.size() / 2 + 1) * (99999 + 256));

    int length = -1;
    const float value = SimpleStringToFloat(reference, &length);
    FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) == GrammarLength(text));
    FUZZ_CHECK(!std::isnan(value));
    if (!text.empty() && text[0] == '-' && value != 0.0f)
        FUZZ_CHECK(value < 0.0f);
    if (text.empty() || text[0] != '-')
        FUZZ_CHECK(value >= 0.0f);
    return 0;
}
