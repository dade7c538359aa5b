/*
 * Collects the current finger positions from one of two touch sources and draws a numbered box at
 * each. OnGUI first lets the checkbox choose the source, then asks Fingers for the list and
 * MarkerRect for each box, so a change of source takes effect within the same call.
 */
#include "Libraries/Plugins/Demo/TouchMarkerOverlay.h"

#include "Libraries/Plugins/Input/TouchContactBridge.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace OstrevanPlugins
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;

void TouchMarkerOverlay::Start()
{
    TouchContactBridge::set_captureOption2(true);
}

Rect TouchMarkerOverlay::MarkerRect(Vector2 position, int32_t screenHeight)
{
    // Flips the vertical axis. The extra 1 maps the top pixel row to 0: on a screen 1080 high, y =
    // 1079 gives 0. A finger at 100, 200 gives 879 and a box starting at 85, 864.
    const float guiY = static_cast<float>(screenHeight) - position.y - 1.0f;
    const float half = kMarkerSize * 0.5f;
    return Rect{position.x - half, guiY - half, kMarkerSize, kMarkerSize};
}

std::vector<std::pair<int32_t, Vector2>> TouchMarkerOverlay::Fingers() const
{
    std::vector<std::pair<int32_t, Vector2>> fingers;
    if (!showEngineTouches)
    {
        // Slots without a contact are skipped, so the ids shown can have gaps; the slot number
        // serves as the id.
        for (int32_t slot = 0; slot < TouchContactBridge::kSlots; ++slot)
            if (TouchContactBridge::IsContactDown(slot))
                fingers.emplace_back(slot, TouchContactBridge::GetContactPosition(slot));
        return fingers;
    }
    for (int32_t i = 0; i < QuarnEngine::Input::get_touchCount(); ++i)
    {
        const QuarnEngine::Touch touch = QuarnEngine::Input::GetTouch(i);
        fingers.emplace_back(touch.get_fingerId(), touch.get_position());
    }
    return fingers;
}

void TouchMarkerOverlay::OnGUI()
{
    // The field only shows its caption: what is typed into it is dropped.
    QuarnEngine::GUI::TextInput(Rect{1, 1, 100, 20}, SCRIPT_STR(kTitle));
    // The box is ticked for the bridge while the field means the opposite, hence the negation on
    // the way in and out.
    showEngineTouches = !QuarnEngine::GUI::Checkbox(Rect{1, 25, 100, 50}, !showEngineTouches, SCRIPT_STR(kBridgeCaption));
    const int32_t screenHeight = QuarnEngine::Screen::get_height();
    for (const auto& [id, position] : Fingers())
        QuarnEngine::GUI::DrawBox(MarkerRect(position, screenHeight),
                                  System::String::FromUtf8(kMarkerPrefix + std::to_string(id)));
}
} // namespace OstrevanPlugins
