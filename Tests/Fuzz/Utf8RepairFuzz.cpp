// The repair of text asset bytes into UTF-8 before they become a script string: any bytes. Checks
// that the result is always well-formed (the script runtime's own decoder accepts it), that
// well-formed input comes back unchanged, and that each input byte gives at most three output bytes.
#include "Runtime/Export/Utf8Repair.h"
#include "StandIns/ScriptRuntime/Utf.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const core::string repaired = ReplaceMalformedUtf8(bytes, size);
    FUZZ_CHECK(ScriptRuntime::CountUtf16FromUtf8(repaired.data(), repaired.size()) >= 0);
    FUZZ_CHECK(repaired.size() <= size * 3);
    if (ScriptRuntime::CountUtf16FromUtf8(bytes, size) >= 0)
        FUZZ_CHECK(repaired.size() == size && std::memcmp(repaired.data(), bytes, size) == 0);
    return 0;
}
