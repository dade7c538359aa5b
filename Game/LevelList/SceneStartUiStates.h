#pragma once
// The UI states set while the scene starts and once it is done. Main thread.
#include "Game/LevelList/UiStateAssignment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneStartSequencer;
class UiStateModel;

// At each change of the sequencer: whenDone's states once it is done, else whileStarting's, in order.
class SceneStartUiStates final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneStartUiStates, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<UiStateModel> uiStates;
    Ref<SceneStartSequencer> sequencer;
    Ref<System::Collections::Generic::List<UiStateAssignment>> whileStarting;
    Ref<System::Collections::Generic::List<UiStateAssignment>> whenDone;
};
} // namespace Brenvik
