// System.DateTime's invariant date reading on any text: it reads a UTC value inside years 1 to 9999 or
// gives false and leaves the result as it was; a "Z" text that reads formats back to the same fields.
#include "StandIns/ScriptRuntime/DateTime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    System::DateTime result{};
    result.m_DateData = 0x1234;
    if (!System::DateTime::TryParseInvariantUtc(text, result))
    {
        FUZZ_CHECK(result.m_DateData == 0x1234);
        return 0;
    }
    FUZZ_CHECK(result.get_Kind() == System::DateTimeKind::Utc);
    FUZZ_CHECK(result.get_Ticks() >= 0 && result.get_Ticks() <= System::DateTime::kMaxTicks);
    if (text.find('Z') != std::string_view::npos)
    {
        char again[32];
        std::snprintf(again, sizeof(again), "%04d-%02d-%02dT%02d:%02d:%02dZ", result.get_Year(), result.get_Month(),
                      result.get_Day(), result.get_Hour(), result.get_Minute(), result.get_Second());
        System::DateTime reread{};
        FUZZ_CHECK(System::DateTime::TryParseInvariantUtc(again, reread) && reread.get_Ticks() == result.get_Ticks());
    }
    return 0;
}
