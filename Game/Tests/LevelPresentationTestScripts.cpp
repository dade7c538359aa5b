#include "Game/Tests/LevelPresentationTestScripts.h"

#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"

namespace GameTests
{
void SavedDial::set_Speed(float value)
{
    speed = value;
    ++speedSets;
}

std::vector<std::string>& LoadListenerProbe::Events()
{
    static std::vector<std::string> events;
    return events;
}

void LoadListenerProbe::OnLevelObjectSpawned()
{
    Ref<SavedDial> dial = GetComponent<SavedDial>();
    Events().push_back(get_gameObject()->get_name()->ToUtf8() + " spawned (turns=" +
                       std::to_string(dial ? dial->turns : -1) +
                       ", children=" + std::to_string(get_transform()->get_childCount()) + ")");
}

void LoadListenerProbe::OnLevelObjectsLoaded()
{
    Events().push_back(get_gameObject()->get_name()->ToUtf8() + " loaded");
}

void ThrowingListener::OnLevelObjectSpawned()
{
    ScriptRuntime::ThrowInvalidOperation("a listener that fails on purpose");
}
} // namespace GameTests
