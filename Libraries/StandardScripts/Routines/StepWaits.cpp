/*
 * Loads each wait with its starting count, its seconds or its event handler.
 */
#include "Libraries/StandardScripts/Routines/StepWaits.h"

namespace Ostrevan
{
void WaitFrames::Ctor(int32_t frames)
{
    YieldInstruction::Ctor();
    remaining = frames;
}

void WaitSeconds::Ctor(float seconds)
{
    YieldInstruction::Ctor();
    remaining = seconds;
}

// Takes the field by reference because += has to store the combined delegate back into it.
void WaitEvent::Ctor(ScriptRuntime::Ref<System::Action<>>& callbackField)
{
    YieldInstruction::Ctor();
    callbackField += System::Action<>::Bind<&WaitEvent::OnFired>(this);
}
} // namespace Ostrevan
