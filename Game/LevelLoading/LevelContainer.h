#pragma once
// LevelContainer: the scene component that knows the content root of the current level, the game object
// holding the level's objects; a different root is stored and told to the change listeners. One a scene;
// main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelContainer final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelContainer, Ostrevan::ExtendedBehaviour)

public:
    // Found by type from anywhere.
    bool IsSingletonObject() override { return true; }
    Ref<QuarnEngine::GameObject> get_ContentRoot() { return contentRoot; }
    void set_ContentRoot(Ref<QuarnEngine::GameObject> value)
    {
        if (value == contentRoot)
            return;
        contentRoot = value;
        NotifyChanged();
    }

    Ref<QuarnEngine::GameObject> contentRoot;
};
} // namespace Brenvik
