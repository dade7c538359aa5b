#pragma once
// The catalogue the level menus show, built from the level list: groups in the order their keys first
// appear, entries in list order, sequence numbers from 1 over all entries, level entries numbered per
// kind across groups. A descriptor of another kind stops the build with ArgumentOutOfRangeException (the
// groups built before it stay). It keeps the current group, moves between groups of a section, finds
// entries and computes the completion (0 for an empty catalogue). Failing navigation raises the
// runtime's exceptions and changes nothing. Main thread.
#include "Game/LevelCatalog/HighestLevelTracker.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/LevelGroupView.h"
#include "Game/LevelCatalog/LevelList.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
class LevelCatalog final : public Ostrevan::Singleton<LevelCatalog>
{
    SCRIPT_CLASS(LevelCatalog, Ostrevan::Singleton<LevelCatalog>)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();

    Ref<System::Collections::Generic::List<LevelGroup>> get_Groups() { return groups; }
    Ref<System::Collections::Generic::List<CatalogEntry>> get_AllEntries() { return allEntries; }
    // Selects the default group first when none is current.
    Ref<LevelGroup> get_CurrentGroup();

    void BuildCatalogue();
    // Nothing when it is the current group; a null group while one is current raises
    // NullReferenceException. Marks the group last selected, shows it and notifies.
    void SelectGroup(Ref<LevelGroup> group);
    void SelectDefaultGroup();
    void SelectSection(int32_t section);
    bool SelectNextGroup();
    bool SelectPreviousGroup();
    bool HasNextGroup(bool requireAvailable);
    bool HasPreviousGroup();
    Ref<LevelGroup> GroupContaining(Ref<CatalogEntry> entry);
    // InvalidOperationException when no group has the key.
    Ref<LevelGroup> FindGroupByKey(Ref<System::String> key);
    // The next entry by sequence number in the current group, then in the following groups of its section.
    Ref<CatalogEntry> NextEntry(Ref<CatalogEntry> entry);
    // Scope 0 every entry, 1 section 0, 2 section 1, 3 the current group's section (null without one).
    // The first open entry (of exactly that class when given), else the last candidate.
    Ref<CatalogEntry> FirstOpenEntry(int32_t scope, Ref<System::Type> entryClass);
    // Selects the entry's group and parks the entry to be selected after the next scene load.
    void PrepareSelection(Ref<CatalogEntry> entry);
    int32_t CountLevelEntriesInSection();
    void RecountSolvedLevels();
    float CompletionPercent();

    // A level entry's status reached: raises the tracker, recounting at status 2.
    SCRIPT_HIDDEN void OnStatusReached(Ref<LevelEntry> entry, int32_t status, bool newlyReached);

    Ref<System::Collections::Generic::List<System::String>> sectionOneKeys;
    Ref<System::Collections::Generic::List<LevelGroup>> groups;
    Ref<LevelGroupView> groupView;
    Ref<LevelList> levelList;
    Ref<HighestLevelTracker> highestLevelTracker;
    Ref<System::Collections::Generic::List<CatalogEntry>> allEntries;
    Ref<LevelGroup> currentGroup;

private:
    // The last available group of the section, or null.
    SCRIPT_HIDDEN Ref<LevelGroup> LastAvailableGroup(int32_t section);
    SCRIPT_HIDDEN Ref<LevelGroup> FirstAvailableGroup(int32_t section);
    SCRIPT_HIDDEN bool AnyGroupAvailable();
    SCRIPT_HIDDEN Ref<System::Collections::Generic::List<CatalogEntry>> EntriesOfSection(int32_t section);
};
} // namespace Brenvik
