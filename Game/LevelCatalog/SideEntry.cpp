/*
 * Sets up a side entry and answers whether it is unlocked and still open, both worked out from the
 * progress store on each call, so a changed status shows at once.
 */
#include "Game/LevelCatalog/SideEntry.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelStatuses.h"

namespace Brenvik
{
void SideEntry::Ctor(Ref<System::String> id_, Ref<System::Object> source_, Ref<System::Object> group_,
                     Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites_, int32_t sequenceNumber_, int32_t sideNumber)
{
    CatalogEntry::Ctor(id_, source_);
    group = group_;
    // A null list becomes an empty one, so later readers need no null check and the entry has
    // nothing to wait for.
    prerequisites = prerequisites_.IsNull() ? ScriptRuntime::New<System::Collections::Generic::List<CatalogEntry>>() : prerequisites_;
    sequenceNumber = sequenceNumber_;
    numberText = FormatNumber(CatalogTexts::kSideNumberFormat, sideNumber);
    FollowPrerequisites(prerequisites);
}

bool SideEntry::IsUnlocked()
{
    return LevelProgressStore::ArePrerequisitesMet(Ref<IUnlockableEntry>(this));
}

bool SideEntry::IsOpen()
{
    // HasStatus asks for "at least" solved, so the second tier closes the entry too.
    return IsUnlocked() && !HasStatus(LevelStatuses::kSolved);
}
} // namespace Brenvik
