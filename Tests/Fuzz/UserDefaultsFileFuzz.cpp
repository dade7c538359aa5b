// The player preferences file as the user defaults stand-in reads it at start. Whatever the text,
// reading never fails unsafely, and what it accepted survives a write and a second read bit for
// bit: the written text reads back without a refused line to the same entries, and writing those
// gives the same text again (the format has one spelling per value). Stored into a domain as the
// store loads them, the entries keep one value per distinct key, the last line's (a model map of
// counted keys says which), and a float keeps its bits through the store's float accessors.
//
// Input: the file's text.
#include "Tests/Fuzz/FuzzSupport.h"

#include "StandIns/Foundation/UserDefaultsDomain.h"
#include "StandIns/Foundation/UserDefaultsFile.h"

#include <map>
#include <string>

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
    DefaultsDomain domain(kMemTempAlloc);
    std::map<std::string, const DefaultsValue*> model;
    for (const DefaultsEntry& entry : first)
    {
        domain.Store(entry.key, entry.value);
        model[std::string(entry.key.view())] = &entry.value;
        if (entry.value.kind == DefaultsValueKind::Float)
        {
            DefaultsValue copy;
            copy.kind = DefaultsValueKind::Float;
            copy.SetFloat32(entry.value.GetFloat32());
            FUZZ_CHECK(copy == entry.value);
        }
    }
    FUZZ_CHECK(domain.GetEntries().size() == model.size());
    for (const auto& [key, value] : model)
    {
        const DefaultsValue* stored = domain.Find(key);
        FUZZ_CHECK(stored != nullptr && *stored == *value);
    }
    core::string rewritten(kMemTempAlloc);
    WriteUserDefaultsText(second, rewritten);
    FUZZ_CHECK(rewritten == written);
    return 0;
}
