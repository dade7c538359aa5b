#pragma once
// LevelValidator: the level's validator, one a scene: raises validationStarted when a validation run
// starts, so that the editor's tools drop their operations first. Main thread.
#include "Game/Events/GameEvent.h"
#include "Game/LevelEditor/IValidationSource.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class LevelValidator final : public Ostrevan::Singleton<LevelValidator>, public IValidationSource
{
    SCRIPT_CLASS(LevelValidator, Ostrevan::Singleton<LevelValidator>)

public:
    void Ctor();
    Ref<GameEvent> get_ValidationStarted() override { return validationStarted; }
    // The start of a run: the event first.
    void BeginValidation();

    Ref<GameEvent> validationStarted;
};
} // namespace Brenvik
