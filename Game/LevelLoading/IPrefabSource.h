#pragma once
// IPrefabSource: where the level object loader takes its prefabs from, by key (the prefab game object's
// name). The callback receives the prefab, or null when the source has none; it may come at once or in
// a later frame. Main thread.
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using PrefabCallback = System::Action<ScriptRuntime::Ref<QuarnEngine::GameObject>>;

class IPrefabSource
{
    SCRIPT_INTERFACE(IPrefabSource)

public:
    virtual void Load(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<PrefabCallback> callback) = 0;
};
} // namespace Brenvik
