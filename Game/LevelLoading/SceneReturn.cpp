/*
 * Forwards a scene change to one installed function pointer, so this code needs to know nothing of
 * the loader behind it; SetHook must run before Load, which otherwise logs an error and returns.
 */
#include "Game/LevelLoading/SceneReturn.h"

#include "ScriptAPI/Core/Debug.h"

namespace Brenvik::SceneReturn
{
namespace SceneReturnCpp
{
LoadHook s_Load = nullptr;
} // namespace SceneReturnCpp

void SetHook(LoadHook load)
{
    SceneReturnCpp::s_Load = load;
}

void Load(ScriptRuntime::Ref<System::String> sceneName)
{
    if (SceneReturnCpp::s_Load == nullptr)
    {
        QuarnEngine::Debug::LogError(ScriptRuntime::Ref<System::Object>(System::String::Concat(
            System::String::FromUtf8("No scene loader to load the scene ").Get(), sceneName.Get()).Get()));
        return;
    }
    SceneReturnCpp::s_Load(sceneName);
}
} // namespace Brenvik::SceneReturn
