// The stored analytics user identifier from any values file: the value is empty or the text that
// follows the first "userid":" key up to the next double quote, so it never holds a quote and always
// stands in the input right after that key.
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const core::string id = ParseStoredAnalyticsUserId(text, size);
    const std::string_view input(text, size);
    const std::string_view key = "\"userid\":\"";
    const size_t at = input.find(key);
    if (id.empty())
    {
        FUZZ_CHECK(at == std::string_view::npos || input.find('"', at + key.size()) == at + key.size() ||
                   input.find('"', at + key.size()) == std::string_view::npos);
        return 0;
    }
    FUZZ_CHECK(at != std::string_view::npos);
    const std::string_view value(id.c_str(), id.size());
    FUZZ_CHECK(value.find('"') == std::string_view::npos);
    FUZZ_CHECK(input.substr(at + key.size(), value.size()) == value);
    FUZZ_CHECK(input.size() > at + key.size() + value.size() && input[at + key.size() + value.size()] == '"');
    return 0;
}
