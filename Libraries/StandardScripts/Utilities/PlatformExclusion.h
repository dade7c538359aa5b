#pragma once
// Put on a prefab to keep a PrefabSpawner from spawning it on the listed engine platforms. Main thread.
#include "Libraries/StandardScripts/Utilities/PlatformList.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class PlatformExclusion : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlatformExclusion, QuarnEngine::MonoBehaviour)

public:
    void Ctor()
    {
        MonoBehaviour::Ctor();
        excludedPlatforms = ScriptRuntime::New<PlatformList>();
    }

    ScriptRuntime::Ref<PlatformList> excludedPlatforms;
};
} // namespace Ostrevan
