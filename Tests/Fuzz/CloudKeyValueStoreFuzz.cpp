// The fake cloud plugin's key-value store file from outside (another device writes it): the input is
// the file's text, read by CloudKeyValueStore::ReadText. Checks that nothing crashes, hangs or reads
// outside the text; that a refused text leaves an empty store with exactly one error and an accepted
// one none; and that an accepted store writes a text that reads back to the same keys and values.
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/CloudPlugin/CloudKeyValueStore.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CloudKeyValueStore store;
    bool accepted = false;
    {
        LogCapture log;
        accepted = store.ReadText(text, "fuzz");
        FUZZ_CHECK(log.GetEntries().size() == (accepted ? 0u : 1u));
    }
    if (!accepted)
    {
        FUZZ_CHECK(store.Keys().empty());
        return 0;
    }
    const std::string written = store.WriteText();
    CloudKeyValueStore again;
    FUZZ_CHECK(again.ReadText(written, "written"));
    FUZZ_CHECK(again.Keys() == store.Keys());
    FUZZ_CHECK(again.WriteText() == written);
    for (const std::string& key : store.Keys())
    {
        FUZZ_CHECK(again.GetString(key) == store.GetString(key));
        FUZZ_CHECK(again.GetInt(key) == store.GetInt(key));
        FUZZ_CHECK(again.GetDictionary(key) == store.GetDictionary(key));
    }
    return 0;
}
