#pragma once
// Everything the player can pick in the level menus: a plain model object (not a component) with an id
// (the key of its progress record), its source item and its number as shown. Progress questions go to the
// level progress store (LevelProgressStore.Instance). ReachStatus raises the status (never lowers it),
// raises StatusReached and notifies the entry's listeners. Main thread.
#include "Game/LevelCatalog/IStatusHolder.h"
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"

#include <cstdint>

namespace Brenvik
{
// (status, newly reached)
using StatusReachedHandler = System::Action<int32_t, bool>;

class CatalogEntry : public Ostrevan::ChangeNotifier, public IStatusHolder
{
    SCRIPT_CLASS(CatalogEntry, Ostrevan::ChangeNotifier)

public:
    void Ctor(Ref<System::String> id_, Ref<System::Object> source_);

    SCRIPT_EVENT_ON(StatusReached, statusReached, StatusReachedHandler)

    Ref<System::String> get_Id() { return id; }
    Ref<System::Object> get_Source() { return source; }
    Ref<System::String> get_NumberText() { return numberText; }
    // The key of the entry's title in the text table: its id, the name the text tables list levels by.
    Ref<System::String> get_TextKey() { return id; }

    bool HasStatus(int32_t value) override;
    // Stores value when the entry does not have it, raises StatusReached(value, newly) and notifies.
    void ReachStatus(int32_t value);
    // "<number> | <class name> | <id>"
    Ref<System::String> ToString() override;

    // For the entries with prerequisites: a change of any of them notifies this entry's listeners too.
    SCRIPT_HIDDEN void FollowPrerequisites(const Ref<System::Collections::Generic::List<CatalogEntry>>& prerequisites);
    SCRIPT_HIDDEN static Ref<System::String> FormatNumber(const char* format, int32_t number);
    // Logs the text with the entry's id (and the real time since start-up first when the text wants it),
    // as an error when asked.
    SCRIPT_HIDDEN void LogLine(const char* format, bool withTime, bool asError = false);

    Ref<System::Object> reserved;
    Ref<StatusReachedHandler> statusReached;
    Ref<System::String> numberText;
    Ref<System::String> id;
    Ref<System::Object> source;
};
} // namespace Brenvik
