#pragma once
// PrefabSpawnPanel: a demonstration panel of one button per prefab, the first half in a column at the
// left edge and the rest at the right; a click places a copy of that prefab at kSpawnPoint. Draws in the
// GUI pass. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"

#include <cstdint>

namespace OstrevanPlugins
{
class PrefabSpawnPanel final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PrefabSpawnPanel, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kButtonWidth = 100.0f;
    SCRIPT_HIDDEN static constexpr float kButtonHeight = 20.0f;
    SCRIPT_HIDDEN static constexpr float kRowStep = 30.0f;

    void OnGUI();
    // The button of prefab index of count, on a screen of that width.
    static QuarnEngine::Rect ButtonRect(int32_t index, int32_t count, int32_t screenWidth);

    ScriptRuntime::Ref<System::Array<QuarnEngine::GameObject>> prefabs;
};
} // namespace OstrevanPlugins
