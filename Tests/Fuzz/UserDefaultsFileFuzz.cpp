// The player preferences file as the user defaults stand-in reads it at start. Whatever the text,
// reading never fails unsafely, and what it accepted survives a write and a second read bit for
// bit: the written text reads back without a refused line to the same entries, and writing those
// gives the same text again (the format has one spelling per value).
//
// Input: the file's text.
#include "Tests/Fuzz/FuzzSupport.h"

#include "StandIns/Foundation/UserDefaultsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<DefaultsEntry> first(kMemTempAlloc);
    ReadUserDefaultsText(reinterpret_cast<const char*>(data), size, "fuzz.defaults", first);
    core::string written(kMemTempAlloc);
    WriteUserDefaultsText(first, written);
    dynamic_array<DefaultsEntry> second(kMemTempAlloc);
    FUZZ_CHECK(ReadUserDefaultsText(written.c_str(), written.size(), "rewritten.defaults", second));
    FUZZ_CHECK(second.size() == first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        FUZZ_CHECK(second[i].key == first[i].key);
        FUZZ_CHECK(second[i].value == first[i].value);
    }
    core::string rewritten(kMemTempAlloc);
    WriteUserDefaultsText(second, rewritten);
    FUZZ_CHECK(rewritten == written);
    return 0;
}
