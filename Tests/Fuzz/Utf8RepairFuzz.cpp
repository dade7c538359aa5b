// The repair of text asset bytes into UTF-8 before they become a script string: any bytes. Checks
// that the result is always well-formed (the script runtime's own decoder accepts it), that
// well-formed input comes back unchanged, that each input byte gives at most three output bytes,
// and that repairing first and decoding directly (as script strings do) give the same UTF-16.
#include "Runtime/Export/Utf8Repair.h"
#include "Runtime/Utilities/UTF8.h"
#include "StandIns/ScriptRuntime/Utf.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const core::string repaired = ReplaceMalformedUtf8(bytes, size);
    FUZZ_CHECK(ScriptRuntime::CountUtf16FromUtf8(repaired.data(), repaired.size()) >= 0);
    FUZZ_CHECK(repaired.size() <= size * 3);
    if (ScriptRuntime::CountUtf16FromUtf8(bytes, size) >= 0)
        FUZZ_CHECK(repaired.size() == size && (size == 0 || std::memcmp(repaired.data(), bytes, size) == 0));

    std::vector<uint16_t> direct(size + 1), viaRepair(repaired.size() + 1);
    size_t directCount = 0, viaRepairCount = 0;
    ConvertUTF8toUTF16(bytes, size, direct.data(), directCount);
    ConvertUTF8toUTF16(repaired.data(), repaired.size(), viaRepair.data(), viaRepairCount);
    FUZZ_CHECK(directCount == viaRepairCount &&
               std::memcmp(direct.data(), viaRepair.data(), directCount * sizeof(uint16_t)) == 0);
    return 0;
}
