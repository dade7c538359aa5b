// The bundle cache's index files ("__info") read from any text: the entry reader and the root reader
// accept or refuse without fault; an accepted entry list holds as many names as its count line says,
// none empty or spanning lines, and its accepted list reads as accepted without the list too; an entry
// file written from what was read reads back the same timestamp and names.
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/WordNumbers.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const core::string_ref view(text.data(), text.size());
    int32_t timestamp = 0;
    dynamic_array<core::string> names(kMemTempAlloc);
    const bool withList = ParseEntryInfo(view, timestamp, &names);
    int32_t bareTimestamp = 0;
    const bool bare = ParseEntryInfo(view, bareTimestamp, nullptr);
    FUZZ_CHECK(!withList || bare);
    if (bare)
        FUZZ_CHECK(bareTimestamp == timestamp);
    if (withList)
    {
        std::string again = "-1\n" + std::to_string(timestamp) + "\n" + std::to_string(names.size()) + "\n";
        for (const core::string& name : names)
        {
            FUZZ_CHECK(!name.empty() && name.find('\n') == core::string::npos);
            again += std::string(name.c_str(), name.size()) + "\n";
        }
        int32_t readTimestamp = 0;
        dynamic_array<core::string> readNames(kMemTempAlloc);
        // A list of no names is written without a line after its count, which the reader refuses.
        const bool reread = ParseEntryInfo(core::string_ref(again.data(), again.size()), readTimestamp, &readNames);
        FUZZ_CHECK(reread == !names.empty());
        FUZZ_CHECK(readTimestamp == timestamp);
        FUZZ_CHECK(readNames.size() == names.size());
        for (size_t i = 0; i < names.size(); ++i)
            FUZZ_CHECK(readNames[i] == names[i]);
    }
    uint64_t expiration = 0;
    uint64_t oldest = 0;
    ParseRootInfo(view, expiration, oldest);
    return 0;
}
