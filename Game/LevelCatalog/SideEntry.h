#pragma once
// An entry between the levels of a group that has no layout: its group, prerequisites (their changes notify this
// entry's listeners too), running number and its side number as its number text. Main thread.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelCatalog/IUnlockableEntry.h"

namespace Brenvik
{
class SideEntry : public CatalogEntry, public IUnlockableEntry
{
    SCRIPT_CLASS(SideEntry, CatalogEntry)

public:
    void Ctor(Ref<System::String> id_, Ref<System::Object> source_, Ref<System::Object> group_,
              Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites_, int32_t sequenceNumber_, int32_t sideNumber);

    Ref<System::Collections::Generic::List<CatalogEntry>> get_Prerequisites() override { return prerequisites; }
    void set_Prerequisites(Ref<System::Collections::Generic::List<CatalogEntry>> value) { prerequisites = value; }
    Ref<System::Object> get_Group() { return group; }
    void set_Group(Ref<System::Object> value) { group = value; }
    int32_t get_SequenceNumber() { return sequenceNumber; }
    void set_SequenceNumber(int32_t value) { sequenceNumber = value; }

    bool IsUnlocked() override;
    bool IsOpen() override;

    Ref<System::Object> group;
    Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites;
    int32_t sequenceNumber = 0;
};
} // namespace Brenvik
