#pragma once
// Shows a presented entry the player has not seen in place of starting a level: TryPresent starts that
// for the selected entry and answers whether a presentation runs; EndPresentation marks the entry seen.
// Main thread.
#include "Game/LevelCatalog/PresentedEntry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class EntryPresenter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EntryPresenter, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kSeen = 1;

    // Whether the entry is a presented entry the player has not seen.
    static bool IsUnseenPresented(const Ref<CatalogEntry>& entry);
    bool TryPresent(bool immediate);
    void EndPresentation();
    bool get_IsPresenting() { return !presented.IsNull(); }

    int32_t Mode = 0;
    Ref<PresentedEntry> presented;
};
} // namespace Brenvik
