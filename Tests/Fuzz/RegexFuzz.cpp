// A regular expression from outside (an allowed-characters setting of scene data): the input's first
// line is the pattern (at most 64 bytes), the rest (at most 16 bytes) the text searched, both read as
// UTF-8. The matcher backtracks, so nested repeats take time exponential in the text's length: the
// limits keep a search short, as the filter's one-character texts are. Checks that
// making the expression either succeeds or raises ArgumentException, that a search answers or raises
// ArgumentException, and that the same search gives the same answer twice.
#include "StandIns/ScriptRuntime/Regex.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptRuntime::Ref;
    using System::Text::RegularExpressions::Regex;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = std::min(bytes.find('\n'), bytes.size());
    const Ref<System::String> pattern = System::String::FromUtf8(bytes.substr(0, std::min<size_t>(end, 64)));
    const std::string_view rest = end < bytes.size() ? bytes.substr(end + 1) : std::string_view();
    const Ref<System::String> text = System::String::FromUtf8(rest.substr(0, std::min<size_t>(rest.size(), 16)));
    Ref<Regex> regex;
    try
    {
        regex = ScriptRuntime::New<Regex>(pattern);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::ArgumentException>() && !e.Is<System::ArgumentNullException>());
        return 0;
    }
    try
    {
        const bool first = regex->IsMatch(text);
        FUZZ_CHECK(regex->IsMatch(text) == first);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::ArgumentException>());
    }
    return 0;
}
