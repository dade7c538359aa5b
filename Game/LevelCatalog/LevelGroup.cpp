/*
 * Answers whether a group can be opened and formats its label. Availability is derived from the
 * entries on each call by the progress store, so the group has no unlocked flag to keep current.
 */
#include "Game/LevelCatalog/LevelGroup.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelData/Assets/AssetSource.h"

#include <cstdio>

namespace Brenvik
{
void LevelGroup::Ctor(int32_t section_, int32_t number_, Ref<System::String> key_)
{
    section = section_;
    number = number_;
    key = key_;
    entries = ScriptRuntime::New<System::Collections::Generic::List<CatalogEntry>>();
}

bool LevelGroup::IsAvailable(Ref<LevelGroup> group)
{
    return !group.IsNull() && group->entries->Count() > 0 && LevelProgressStore::GroupHasUnlockedEntry(group->entries);
}

bool LevelGroup::ContainsEntry(Ref<CatalogEntry> entry)
{
    return entries->Contains(entry);
}

Ref<System::String> LevelGroup::ToString()
{
    // The buffer holds 255 characters and the terminator; snprintf cuts a longer label instead of
    // overrunning it.
    char text[256];
    std::snprintf(text, sizeof text, CatalogTexts::kGroupFormat, number, TextOf(key).c_str());
    return System::String::FromUtf8(text);
}
} // namespace Brenvik
