// The fake game-service plug-in's store file from outside (a crash, the user or another build may leave
// anything there): the input is the file's text, read by GameCenterStore::ReadText. Checks that nothing
// crashes, hangs or reads outside the text; that a refused text leaves an empty store with exactly one
// error and an accepted one none; that every accepted progress lies in 0..100; and that an accepted store
// writes a text that reads back to the same players and writes again the same.
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/GameCenterPlugin/GameCenterStore.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GameCenterStore store;
    bool accepted = false;
    {
        LogCapture log;
        accepted = store.ReadText(text, "fuzz");
        FUZZ_CHECK(log.GetEntries().size() == (accepted ? 0u : 1u));
    }
    if (!accepted)
    {
        FUZZ_CHECK(store.Players().empty());
        return 0;
    }
    for (const auto& [id, player] : store.Players())
        for (const auto& [identifier, percent] : player.achievements)
            FUZZ_CHECK(percent >= 0.0f && percent <= 100.0f);
    const std::string written = store.WriteText();
    GameCenterStore again;
    FUZZ_CHECK(again.ReadText(written, "written"));
    FUZZ_CHECK(again.Players() == store.Players());
    FUZZ_CHECK(again.WriteText() == written);
    return 0;
}
