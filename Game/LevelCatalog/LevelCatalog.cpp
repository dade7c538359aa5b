/*
 * Turns the flat descriptor list into groups of linked entries, then answers questions about them
 * and tracks which group is current. Initialize yields the routines that resolve the list, tracker
 * and view; BuildCatalogue then fills groups and allEntries, which the queries scan. Navigation
 * leans on a group's number being its index in groups plus one. Group changes pass through
 * SelectGroup, which tells the store, the view and the listeners. Level entries report reached
 * statuses to OnStatusReached, which feeds the tracker, and the store gets the completion through
 * a function set during the build.
 */
#include "Game/LevelCatalog/LevelCatalog.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/Descriptors/LevelDescriptor.h"
#include "Game/LevelCatalog/Descriptors/PresentedDescriptor.h"
#include "Game/LevelCatalog/Descriptors/SideDescriptor.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelCatalog/LevelStatuses.h"
#include "Game/LevelCatalog/PresentedEntry.h"
#include "Game/LevelCatalog/SideEntry.h"
#include "Game/LevelData/Assets/AssetSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brenvik
{
using System::Collections::Generic::List;

namespace
{
constexpr int32_t kEntryCapacity = 100;

// Level and side entries each carry their own sequenceNumber, so the type must be found first. A
// null entry and an entry of another type both raise.
int32_t SequenceNumberOf(const Ref<CatalogEntry>& entry)
{
    if (entry.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>(entry.Get()); !level.IsNull())
        return level->sequenceNumber;
    if (Ref<SideEntry> side = ScriptRuntime::As<SideEntry>(entry.Get()); !side.IsNull())
        return side->sequenceNumber;
    ScriptRuntime::ThrowInvalidOperation("The entry has no sequence number.");
}

// The kind returned indexes the two-slot kindCounters array in BuildCatalogue, so an unknown kind
// must raise here before it is used.
int32_t ValidateKind(const Ref<LevelDescriptor>& descriptor)
{
    if (LevelKinds::IsKnown(descriptor->kind))
        return descriptor->kind;
    char text[512];
    std::snprintf(text, sizeof text, CatalogTexts::kBadDescriptorKind, TextOf(descriptor->id).c_str(), descriptor->kind);
    ScriptRuntime::ThrowArgumentOutOfRange(text);
}

bool SameKey(const Ref<System::String>& a, const Ref<System::String>& b)
{
    return TextOf(a) == TextOf(b);
}
} // namespace

void LevelCatalog::Ctor()
{
    sectionOneKeys = ScriptRuntime::New<List<System::String>>();
    for (const char* key : CatalogTexts::kSectionOneKeys)
        sectionOneKeys->Add(System::String::FromUtf8(key));
    groups = ScriptRuntime::New<List<LevelGroup>>();
    allEntries = ScriptRuntime::New<List<CatalogEntry>>(kEntryCapacity);
    Singleton<LevelCatalog>::Ctor();
}

Ref<System::Object> LevelCatalog::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> LevelCatalog::Initialize()
{
    // The build must follow this yield: it reads levelList and, through RecountSolvedLevels, the
    // tracker, which these routines resolve.
    co_yield Ostrevan::RoutineSet::Of4(Singleton<LevelCatalog>::OnInitialize(), ResolveComponent<LevelList>(this, levelList),
                                       ResolveComponent<HighestLevelTracker>(this, highestLevelTracker),
                                       ResolveComponent<LevelGroupView>(this, groupView));
    groups = ScriptRuntime::New<List<LevelGroup>>();
    BuildCatalogue();
}

void LevelCatalog::BuildCatalogue()
{
    groups->Clear();
    allEntries->Clear();
    if (Ref<LevelProgressStore> store = LevelProgressStore::get_Instance(); !store.IsNull())
    {
        // The store gets a function rather than a number, so each call computes the percentage
        // from the entries and statuses of that moment.
        Ref<LevelCatalog> self(this);
        store->set_CompletionSource(System::Func<float()>::FromLambda([self] { return self->CompletionPercent(); }));
    }
    Ref<List<CatalogDescriptor>> descriptors = levelList.IsNull() ? ScriptRuntime::New<List<CatalogDescriptor>>() : levelList->get_Descriptors();
    // The descriptors of each key in list order, the keys in the order they first appear.
    std::vector<std::string> keys;
    // members[k] holds the list positions of the descriptors with keys[k]. Descriptors with keys
    // A, B, A give keys A, B and members {0, 2}, {1}.
    std::vector<std::vector<int32_t>> members;
    std::unordered_map<std::string, size_t> keyIndex;
    for (int32_t i = 0; i < descriptors->Count(); ++i)
    {
        const auto [found, added] = keyIndex.try_emplace(TextOf((*descriptors)[i]->groupKey), keys.size());
        if (added)
        {
            keys.push_back(found->first);
            members.emplace_back();
        }
        members[found->second].push_back(i);
    }
    // The entries built before the current one, by id (positions in allEntries): only they can be
    // prerequisites.
    std::unordered_map<std::string, std::vector<int32_t>> built;
    std::vector<int32_t> matches;
    int32_t kindCounters[2] = {1, 1};
    // The number of the first entry of the group being built. A first group of 3 entries gets 1 to
    // 3, and the next group starts at 4.
    int32_t sequence = 1;
    int32_t sideNumber = 1;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        Ref<System::String> key = System::String::FromUtf8(keys[i]);
        bool sectionOne = false;
        for (int32_t k = 0; k < sectionOneKeys->Count() && !sectionOne; ++k)
            sectionOne = SameKey((*sectionOneKeys)[k], key);
        // Both sections share one numbering: the group at index 2 is number 3 whatever its
        // section. The navigation methods turn the number back into an index.
        Ref<LevelGroup> group = ScriptRuntime::New<LevelGroup>(sectionOne ? 1 : 0, static_cast<int32_t>(i) + 1, key);
        Ref<List<CatalogEntry>> entries = ScriptRuntime::New<List<CatalogEntry>>(static_cast<int32_t>(members[i].size()));
        int32_t position = 0;
        for (const int32_t d : members[i])
        {
            Ref<CatalogDescriptor> descriptor = (*descriptors)[d];
            // In allEntries order, each entry once.
            matches.clear();
            // An id not built yet is skipped. As building goes group by group, a prerequisite in a
            // later group is left out even if its descriptor stands earlier in the list.
            for (int32_t p = 0; p < descriptor->prerequisiteIds->Count(); ++p)
                if (const auto found = built.find(TextOf((*descriptor->prerequisiteIds)[p])); found != built.end())
                    matches.insert(matches.end(), found->second.begin(), found->second.end());
            // Ids can repeat, and one id can stand for several entries, so positions 5, 2, 5 are
            // reduced to 2, 5. unique drops only equal neighbours, hence the sort first.
            std::sort(matches.begin(), matches.end());
            matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
            Ref<List<CatalogEntry>> prerequisites = ScriptRuntime::New<List<CatalogEntry>>(static_cast<int32_t>(matches.size()));
            for (const int32_t match : matches)
                prerequisites->Add((*allEntries)[match]);
            Ref<CatalogEntry> entry;
            if (Ref<LevelDescriptor> level = ScriptRuntime::As<LevelDescriptor>(descriptor.Get()); !level.IsNull())
            {
                const int32_t kind = ValidateKind(level);
                Ref<LevelEntry> made = ScriptRuntime::New<LevelEntry>(level->id, Ref<System::Object>(level->source), Ref<System::Object>(group),
                                                                      prerequisites, sequence + position, kindCounters[kind], kind);
                Ref<LevelCatalog> self(this);
                LevelEntry* madeEntry = made.Get();
                made->add_StatusReached(StatusReachedHandler::FromLambda(
                    [self, madeEntry](int32_t status, bool newly) { self->OnStatusReached(Ref<LevelEntry>(madeEntry), status, newly); }));
                kindCounters[kind] += 1;
                entry = made;
            }
            else if (Ref<SideDescriptor> side = ScriptRuntime::As<SideDescriptor>(descriptor.Get()); !side.IsNull())
            {
                // Presented and plain side entries draw on the same sideNumber, so a side, a
                // presented and another side entry get 1, 2 and 3.
                if (ScriptRuntime::As<PresentedDescriptor>(descriptor.Get()))
                    entry = ScriptRuntime::New<PresentedEntry>(side->id, Ref<System::Object>(side->source),
                                                               Ref<System::Object>(group), prerequisites, sequence + position,
                                                               sideNumber);
                else
                    entry = ScriptRuntime::New<SideEntry>(side->id, Ref<System::Object>(side->source),
                                                          Ref<System::Object>(group), prerequisites, sequence + position,
                                                          sideNumber);
                sideNumber += 1;
            }
            // Count() is read before the entry is added, so it is the index the entry is about to
            // get.
            if (!entry.IsNull())
                built[TextOf(entry->id)].push_back(allEntries->Count());
            entries->Add(entry);
            allEntries->Add(entry);
            ++position;
        }
        sequence += position;
        group->entries = entries;
        groups->Add(group);
    }
    RecountSolvedLevels();
}

// Any newly reached status can raise the highest number, but the solved counts depend on the
// second tier alone, so only that status costs a full recount.
void LevelCatalog::OnStatusReached(Ref<LevelEntry> entry, int32_t status, bool newlyReached)
{
    if (!newlyReached)
        return;
    if (!highestLevelTracker.IsNull())
        highestLevelTracker->Raise(Ref<System::Object>(entry));
    if (status == LevelStatuses::kSecondTier)
        RecountSolvedLevels();
}

void LevelCatalog::RecountSolvedLevels()
{
    // The counts only reach the tracker.
    if (highestLevelTracker.IsNull())
        return;
    int32_t solved[2] = {0, 0};
    bool seen[2] = {false, false};
    for (int32_t g = 0; g < groups->Count(); ++g)
    {
        Ref<List<CatalogEntry>> entries = (*groups)[g]->entries;
        for (int32_t e = 0; e < entries->Count(); ++e)
        {
            Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>((*entries)[e].Get());
            if (level.IsNull() || !level->HasStatus(LevelStatuses::kSecondTier) || !LevelKinds::IsKnown(level->kind))
                continue;
            solved[level->kind] += 1;
            seen[level->kind] = true;
        }
    }
    // A kind with no solved level is not written, so its stored count stays. With 3 solved of kind
    // 0 and none of kind 1, only kind 0 is set, to 3.
    for (int32_t kind = 0; kind < 2; ++kind)
        if (seen[kind])
            highestLevelTracker->SetSolvedCount(kind, solved[kind]);
}

// A level is worth two points, one for solved and one for the second tier; a side entry is worth
// one. With 3 levels and 2 side entries the total is 8, and one level with both statuses plus one
// solved side entry give 3 / 8, or 37.5.
float LevelCatalog::CompletionPercent()
{
    int32_t total = 0;
    int32_t points = 0;
    for (int32_t i = 0; i < allEntries->Count(); ++i)
    {
        CatalogEntry* entry = (*allEntries)[i].Get();
        if (ScriptRuntime::As<LevelEntry>(entry))
        {
            total += 2;
            points += (entry->HasStatus(LevelStatuses::kSolved) ? 1 : 0) + (entry->HasStatus(LevelStatuses::kSecondTier) ? 1 : 0);
        }
        else if (ScriptRuntime::As<SideEntry>(entry))
        {
            total += 1;
            points += entry->HasStatus(LevelStatuses::kSolved) ? 1 : 0;
        }
    }
    // Stored in the save data: an empty catalogue is complete to 0 %, not to a value that is no number.
    if (total == 0)
        return 0.0f;
    return static_cast<float>(points) / static_cast<float>(total) * 100.0f;
}

// This getter can act: choosing the default goes through SelectGroup, which marks the store and
// notifies. It still returns null when no group qualifies, and then the next call tries again.
Ref<LevelGroup> LevelCatalog::get_CurrentGroup()
{
    if (currentGroup.IsNull())
        SelectDefaultGroup();
    return currentGroup;
}

// Groups are compared by identity. Null while no group is current returns at the first test, so
// SelectDefaultGroup may pass on an empty choice.
void LevelCatalog::SelectGroup(Ref<LevelGroup> group)
{
    if (group.Get() == currentGroup.Get())
        return;
    if (group.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Set before the view and the listeners are told, so a listener asking for the current group
    // gets the new one and starts no default selection.
    currentGroup = group;
    if (Ref<LevelProgressStore> store = LevelProgressStore::get_Instance(); !store.IsNull())
        store->MarkLastSelectedGroup(group->key);
    if (!groupView.IsNull())
        groupView->SetModel(group);
    NotifyChanged();
}

Ref<LevelGroup> LevelCatalog::LastAvailableGroup(int32_t section)
{
    for (int32_t i = groups->Count() - 1; i >= 0; --i)
        if ((*groups)[i]->section == section && LevelGroup::IsAvailable((*groups)[i]))
            return (*groups)[i];
    return Ref<LevelGroup>();
}

Ref<LevelGroup> LevelCatalog::FirstAvailableGroup(int32_t section)
{
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i]->section == section && LevelGroup::IsAvailable((*groups)[i]))
            return (*groups)[i];
    return Ref<LevelGroup>();
}

bool LevelCatalog::AnyGroupAvailable()
{
    for (int32_t i = 0; i < groups->Count(); ++i)
        if (LevelGroup::IsAvailable((*groups)[i]))
            return true;
    return false;
}

// The group the store remembers wins, in either section, if it is available; otherwise the
// furthest available group of section 0 is taken.
void LevelCatalog::SelectDefaultGroup()
{
    Ref<LevelGroup> chosen;
    if (Ref<LevelProgressStore> store = LevelProgressStore::get_Instance(); !store.IsNull())
        for (int32_t i = 0; i < groups->Count() && chosen.IsNull(); ++i)
            if (store->IsLastSelectedGroup((*groups)[i]->key) && LevelGroup::IsAvailable((*groups)[i]))
                chosen = (*groups)[i];
    if (chosen.IsNull())
        chosen = LastAvailableGroup(0);
    SelectGroup(chosen);
}

void LevelCatalog::SelectSection(int32_t section)
{
    Ref<LevelGroup> current = get_CurrentGroup();
    if (!current.IsNull() && current->section == section)
        return;
    SelectGroup(LastAvailableGroup(section));
}

// Looks at all later groups of the section, not just the adjacent one. Without a current group, an
// available group in either section is enough.
bool LevelCatalog::HasNextGroup(bool requireAvailable)
{
    Ref<LevelGroup> current = get_CurrentGroup();
    if (current.IsNull())
        return AnyGroupAvailable();
    for (int32_t i = 0; i < groups->Count(); ++i)
    {
        Ref<LevelGroup> group = (*groups)[i];
        if (group->section == current->section && group->number > current->number && (!requireAvailable || LevelGroup::IsAvailable(group)))
            return true;
    }
    return false;
}

bool LevelCatalog::HasPreviousGroup()
{
    Ref<LevelGroup> current = get_CurrentGroup();
    if (current.IsNull())
        return AnyGroupAvailable();
    // Group 1 has no predecessor, and its index 1 - 2 would be out of range. For group 4, index 2
    // is group 3.
    if (current->number == 1)
        return false;
    return (*groups)[current->number - 2]->section == current->section;
}

bool LevelCatalog::SelectNextGroup()
{
    if (get_CurrentGroup().IsNull())
    {
        Ref<LevelGroup> first = FirstAvailableGroup(0);
        if (first.IsNull())
            ScriptRuntime::ThrowInvalidOperation("No group of the first section is available.");
        SelectGroup(first);
        return true;
    }
    if (!HasNextGroup(false))
        return false;
    // The number is one more than the group's own index, so it is the index of the group after it:
    // number 3 sits at index 2 and leads to index 3.
    SelectGroup((*groups)[currentGroup->number]);
    return true;
}

bool LevelCatalog::SelectPreviousGroup()
{
    if (get_CurrentGroup().IsNull())
    {
        Ref<LevelGroup> first = FirstAvailableGroup(0);
        if (first.IsNull())
            ScriptRuntime::ThrowInvalidOperation("No group of the first section is available.");
        SelectGroup(first);
        return true;
    }
    if (!HasPreviousGroup())
        return false;
    SelectGroup((*groups)[currentGroup->number - 2]);
    return true;
}

// Returns null for an entry in no group, unlike FindGroupByKey, which raises; PrepareSelection
// relies on the null.
Ref<LevelGroup> LevelCatalog::GroupContaining(Ref<CatalogEntry> entry)
{
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i]->ContainsEntry(entry))
            return (*groups)[i];
    return Ref<LevelGroup>();
}

Ref<LevelGroup> LevelCatalog::FindGroupByKey(Ref<System::String> key)
{
    for (int32_t i = 0; i < groups->Count(); ++i)
        if (SameKey((*groups)[i]->key, key))
            return (*groups)[i];
    ScriptRuntime::ThrowInvalidOperation("No group has the key \"" + TextOf(key) + "\".");
}

// The search starts in the current group, whichever group the entry is in. If the current group
// holds numbers 4 to 6, entry 5 gives 6, and entry 6 gives the first entry of the section's
// following group, or null after the last. Whether an entry is unlocked is not asked.
Ref<CatalogEntry> LevelCatalog::NextEntry(Ref<CatalogEntry> entry)
{
    Ref<LevelGroup> group = get_CurrentGroup();
    const int32_t after = group.IsNull() ? 0 : SequenceNumberOf(entry);
    while (!group.IsNull())
    {
        for (int32_t i = 0; i < group->entries->Count(); ++i)
            if (SequenceNumberOf((*group->entries)[i]) > after)
                return (*group->entries)[i];
        // Numbers rise with the index, so the first match is the nearest later group; groups of
        // the other section in between are passed over.
        Ref<LevelGroup> following;
        for (int32_t i = 0; i < groups->Count() && following.IsNull(); ++i)
            if ((*groups)[i]->section == group->section && (*groups)[i]->number > group->number)
                following = (*groups)[i];
        group = following;
    }
    return Ref<CatalogEntry>();
}

Ref<List<CatalogEntry>> LevelCatalog::EntriesOfSection(int32_t section)
{
    Ref<List<CatalogEntry>> entries = ScriptRuntime::New<List<CatalogEntry>>();
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i]->section == section)
            for (int32_t e = 0; e < (*groups)[i]->entries->Count(); ++e)
                entries->Add((*(*groups)[i]->entries)[e]);
    return entries;
}

Ref<CatalogEntry> LevelCatalog::FirstOpenEntry(int32_t scope, Ref<System::Type> entryClass)
{
    Ref<List<CatalogEntry>> candidates;
    switch (scope)
    {
    case 0: candidates = allEntries; break;
    case 1: candidates = EntriesOfSection(0); break;
    case 2: candidates = EntriesOfSection(1); break;
    case 3:
        if (get_CurrentGroup().IsNull())
            return Ref<CatalogEntry>();
        candidates = EntriesOfSection(currentGroup->section);
        break;
    default: ScriptRuntime::ThrowArgumentOutOfRange("scope");
    }
    // An empty scope must stop here, since the fallback at the end takes index Count() - 1.
    if (candidates->Count() == 0)
        ScriptRuntime::ThrowArgumentOutOfRange("The scope has no entries.");
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        Ref<CatalogEntry> entry = (*candidates)[i];
        Ref<IUnlockableEntry> unlockable = ScriptRuntime::As<IUnlockableEntry>(entry.Get());
        if (unlockable.IsNull() || !unlockable->IsOpen())
            continue;
        if (entryClass.IsNull() || entry->GetType()->GetRuntimeClass() == entryClass->GetRuntimeClass())
            return entry;
    }
    // The fallback ignores entryClass and openness, so a caller can get a solved entry or one of
    // another class.
    return (*candidates)[candidates->Count() - 1];
}

// An entry in no group changes nothing: neither the current group nor the pending selection.
void LevelCatalog::PrepareSelection(Ref<CatalogEntry> entry)
{
    Ref<LevelGroup> group = GroupContaining(entry);
    if (group.IsNull())
        return;
    SelectGroup(group);
    LevelSelection::get_Instance()->set_PendingSelection(Ref<System::Object>(entry));
}

int32_t LevelCatalog::CountLevelEntriesInSection()
{
    Ref<LevelGroup> current = get_CurrentGroup();
    if (current.IsNull())
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < groups->Count(); ++i)
    {
        if ((*groups)[i]->section != current->section)
            continue;
        Ref<List<CatalogEntry>> entries = (*groups)[i]->entries;
        for (int32_t e = 0; e < entries->Count(); ++e)
            if (ScriptRuntime::As<LevelEntry>((*entries)[e].Get()))
                ++count;
    }
    return count;
}
} // namespace Brenvik
