#pragma once
// One group of the level catalogue: its section (0, or 1 for the second section's keys), its number from 1 in
// catalogue order, its key and its entries in level-list order (a null entry stands for a descriptor of no known
// class). A group is available when one of its entries is unlocked. Main thread.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

#include <cstdint>

namespace Brenvik
{
class LevelGroup final : public System::Object
{
    SCRIPT_CLASS(LevelGroup, System::Object)

public:
    void Ctor(int32_t section_, int32_t number_, Ref<System::String> key_);

    // Has entries and one of them is unlocked.
    static bool IsAvailable(Ref<LevelGroup> group);
    bool ContainsEntry(Ref<CatalogEntry> entry);
    // "Group <number>: <key>"
    Ref<System::String> ToString() override;

    int32_t section = 0;
    int32_t number = 0;
    Ref<System::String> key;
    Ref<System::Collections::Generic::List<CatalogEntry>> entries;
};
} // namespace Brenvik
