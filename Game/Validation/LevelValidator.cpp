#include "Game/Validation/LevelValidator.h"

namespace Brenvik
{
void LevelValidator::Ctor()
{
    validationStarted = ScriptRuntime::New<GameEvent>();
    Ostrevan::Singleton<LevelValidator>::Ctor();
}

void LevelValidator::BeginValidation()
{
    validationStarted->Raise();
}
} // namespace Brenvik
