/*
 * Answers visibility from the catalogue's current first open entry, looked up again at every call,
 * so the state number plays no part.
 */
#include "Game/StageParticipants/LevelGatedParticipant.h"

#include "Game/LevelCatalog/LevelCatalog.h"

namespace Brenvik
{
bool LevelGatedParticipant::IsVisibleInState(int32_t)
{
    Ref<LevelCatalog> catalog = LevelCatalog::get_Instance();
    if (!catalog)
        return false;
    Ref<CatalogEntry> entry = catalog->FirstOpenEntry(kSectionOneScope, Ref<System::Type>());
    // The entry is tested for null before it is read.
    return entry && System::String::Equals(entry->id.Get(), GatedEntryId.Get()) && entry->HasStatus(kRequiredStatus);
}
} // namespace Brenvik
