#pragma once
// DebugLevelList: draws its level files as developer GUI buttons; a pressed one becomes the pending level data
// (PendingLevelData) and the game restarts with it (LevelRestarter). Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class DebugLevelList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DebugLevelList, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kGap = 5.0f;

    void Ctor();
    // One row per live entry (a button when clickable), then the gap; the cursor after them.
    OstrevanDiagnostics::DebugGuiLayout DrawList(bool clickable, OstrevanDiagnostics::DebugGuiLayout cursor);
    // Destroys every game object, then loads scene 0.
    static void ReloadWithLevel();

    Ref<System::Collections::Generic::List<QuarnEngine::TextAsset>> levels;
};
} // namespace Brenvik
