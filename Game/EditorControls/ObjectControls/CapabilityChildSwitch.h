#pragma once
// The switch that hides the handle groups a level object does not show.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Hides firstChild unless the owner shows its second handle group, secondChild unless it shows its first;
// it never shows either.
class CapabilityChildSwitch final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CapabilityChildSwitch, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<QuarnEngine::GameObject> firstChild;
    Ref<QuarnEngine::GameObject> secondChild;
};
} // namespace Brenvik
