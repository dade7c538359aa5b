/*
 * Turns the object a little in each Update by the speed that OnGUI's slider last stored, scaled by
 * frame time.
 */
#include "Libraries/Plugins/Components/SliderSpinner.h"

#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace OstrevanPlugins
{
using QuarnEngine::GUI;
using QuarnEngine::Rect;

void SliderSpinner::Update()
{
    get_transform()->Rotate(QuarnEngine::Vector3{0.0f, spinSpeed * QuarnEngine::Time::get_deltaTime(), 0.0f},
                            QuarnEngine::Space::Self);
}

void SliderSpinner::OnGUI()
{
    const float height = static_cast<float>(QuarnEngine::Screen::get_height());
    GUI::Label(Rect{20, height - 70.0f, 100, 100}, SCRIPT_STR(kCaption));
    // The slider works on the negated speed: dragged to 20 it stores -20, which is shown as 20
    // again on the next pass.
    spinSpeed = -GUI::HorizontalValueSlider(Rect{20, height - 50.0f, 100, 20}, -spinSpeed, 0.0f, kMaxSpeed);
}
} // namespace OstrevanPlugins
