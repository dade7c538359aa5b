/*
 * Draws one button per entry of prefabs, placed by ButtonRect, and instantiates a clicked entry
 * unrotated at (0, 2, 0). A null array draws nothing.
 */
#include "Libraries/Plugins/Components/PrefabSpawnPanel.h"

#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace OstrevanPlugins
{
using QuarnEngine::Rect;
using ScriptRuntime::Ref;

// With an odd count the right column gets the extra button: of 5, indices 0 and 1 go left and 2 to
// 4 go right. On a screen 800 wide, index 3 lands at x 680, y 40, which leaves 20 between the
// button and the right edge.
Rect PrefabSpawnPanel::ButtonRect(int32_t index, int32_t count, int32_t screenWidth)
{
    const int32_t half = count / 2;
    if (index < half)
        return Rect{10.0f, 10.0f + kRowStep * static_cast<float>(index), kButtonWidth, kButtonHeight};
    return Rect{static_cast<float>(screenWidth) - 120.0f, 10.0f + kRowStep * static_cast<float>(index - half),
                kButtonWidth, kButtonHeight};
}

void PrefabSpawnPanel::OnGUI()
{
    if (!prefabs)
        return;
    const int32_t count = prefabs->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<QuarnEngine::GameObject> prefab = (*prefabs)[i];
        QuarnEngine::GUI::set_color(QuarnEngine::Color{1.0f, 0.75f, 0.5f, 1.0f});
        if (QuarnEngine::GUI::Button(ButtonRect(i, count, QuarnEngine::Screen::get_width()), prefab->get_name()))
            QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab.Get()),
                                             QuarnEngine::Vector3{0.0f, 2.0f, 0.0f},
                                             QuarnEngine::Quaternion::get_identity());
    }
}
} // namespace OstrevanPlugins
