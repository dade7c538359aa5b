#pragma once
// One of the game's own levels in the catalogue: its group, its prerequisites (a change of any of them
// notifies this entry's listeners too), its running number over the catalogue and its number text from
// its kind number. Its layout is the shipped level file of the same name, loaded through the data asset
// loader and decoded with the level file codec; layoutHash is then the 32-bit byte hash of the layout
// packaged again (0 when that fails, -1 before loading). A layout that does not load is logged and the
// callback is not called. Main thread.
#include "Game/LevelCatalog/IUnlockableEntry.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "StandIns/ScriptRuntime/HashSet.h"

namespace Brenvik
{
class LevelEntry : public PlayableEntry, public IUnlockableEntry
{
    SCRIPT_CLASS(LevelEntry, PlayableEntry)

public:
    // group: the catalogue's group of the entry.
    void Ctor(Ref<System::String> id_, Ref<System::Object> source_, Ref<System::Object> group_,
              Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites_, int32_t sequenceNumber_, int32_t kindNumber,
              int32_t kind_);

    Ref<System::Collections::Generic::List<CatalogEntry>> get_Prerequisites() override { return prerequisites; }
    void set_Prerequisites(Ref<System::Collections::Generic::List<CatalogEntry>> value) { prerequisites = value; }
    Ref<System::Object> get_Group() { return group; }
    void set_Group(Ref<System::Object> value) { group = value; }
    int32_t get_SequenceNumber() { return sequenceNumber; }
    void set_SequenceNumber(int32_t value) { sequenceNumber = value; }
    int32_t get_LayoutHash() { return layoutHash; }
    // {2, 3}, made on the first request and then kept.
    Ref<System::Collections::Generic::HashSet<int32_t>> get_ValueSet();

    bool IsUnlocked() override;
    bool IsOpen() override;

    void LoadLayoutCore(Ref<System::Action<>> callback) override;
    // The loader's answer for this entry's level file.
    void OnLayoutBytes(Ref<System::Array<uint8_t>> bytes, Ref<System::Action<>> callback);

    Ref<System::Object> group;
    Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites;
    int32_t layoutHash = -1;
    Ref<System::Collections::Generic::HashSet<int32_t>> valueSet;
    int32_t sequenceNumber = 0;
};
} // namespace Brenvik
