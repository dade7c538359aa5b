#pragma once
// NamedFlagStore: one-off facts remembered by name across restarts (a completed tutorial, a shown hint),
// kept in the save image's named-flag list, which the store takes over at its initialisation: a change is
// in the image at once and reaches the file with the store's next save. Of two flags of one name only the
// first is read and written. The developer overlay draws the flags as toggles a tester can switch.
// Main thread.
#include "Game/Saves/SaveGameStore.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"

namespace Brenvik
{
class NamedFlagStore final : public Ostrevan::Singleton<NamedFlagStore>
{
    SCRIPT_CLASS(NamedFlagStore, Ostrevan::Singleton<NamedFlagStore>)

public:
    // The overlay's heading of the flag rows.
    SCRIPT_HIDDEN static constexpr const char* kHeading = "Named flags";

    void Ctor();
    // The base routine with the save game store's lookup; then Flags is the store's list.
    Ref<System::Object> OnInitialize() override;

    // The first flag of that name (ordinal) gets the value; with none, one flag is appended. No
    // notification, no save.
    void SetFlag(Ref<System::String> name, bool value);
    bool HasFlag(Ref<System::String> name);
    // False when there is none; reading never adds a flag.
    bool GetFlag(Ref<System::String> name);
    // A heading row, then one toggle row a flag in list order, its result stored back; with draw false
    // only the rows are counted. Returns the cursor below the last row.
    OstrevanDiagnostics::DebugGuiLayout DrawDebugGui(bool draw, OstrevanDiagnostics::DebugGuiLayout cursor);
    // The same rows as the console's draw method.
    SCRIPT_ATTR(DebugDraw)
    OstrevanDiagnostics::DebugGuiLayout DrawConsoleRows(OstrevanDiagnostics::DebugGuiLayout layout, bool draw);

    // The save image's list; null until the initialisation took it over.
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::NamedOptionMessage>> Flags;
    Ref<SaveGameStore> store;

private:
    SCRIPT_HIDDEN Ref<KolvaneProtocolBuffersModel::NamedOptionMessage> Find(const Ref<System::String>& name);
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
