/*
 * Forwards flash calls to one installed table of function pointers, tested on every call.
 */
#include "Game/SceneStates/ScreenFlash.h"

#include "ScriptAPI/Core/Debug.h"

namespace Brenvik::ScreenFlash
{
namespace
{
const Hooks* s_Hooks = nullptr;

bool Installed()
{
    if (s_Hooks)
        return true;
    QuarnEngine::Debug::LogError(
        ScriptRuntime::Ref<System::Object>(System::String::FromUtf8("Screen flash: no screen fader is installed")));
    return false;
}
} // namespace

void SetHooks(const Hooks* hooks)
{
    // Only the pointer is kept, so the table must stay alive until other hooks or null replace it.
    s_Hooks = hooks;
}

void FadeThrough(float hold, float reveal, float cover)
{
    if (Installed())
        s_Hooks->fadeThrough(hold, reveal, cover);
}

void FadeThrough(float hold)
{
    if (Installed())
        s_Hooks->fadeThroughDefault(hold);
}
} // namespace Brenvik::ScreenFlash
