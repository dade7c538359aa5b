/*
 * Holds one screen point and tells listeners when it changes. Input arrives through SetPoint,
 * which clamps it and hands real changes to set_Point, where they are stored and announced. The
 * mode handler, subscribed in OnInitialize and removed in OnDestroy, recentres along the same
 * path.
 */
#include "Game/Input/VirtualPointer.h"

#include "Game/Input/InputModeController.h"
#include "ScriptAPI/Core/Screen.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Screen;
using QuarnEngine::Vector2;

Ref<System::Object> VirtualPointer::OnInitialize()
{
    Ref<System::Object> routine = Ostrevan::Singleton<VirtualPointer>::OnInitialize();
    // Written straight to the field, so no listener is called.
    point = Vector2{static_cast<float>(Screen::get_width() / 2), static_cast<float>(Screen::get_height() / 2)};
    // A scene without an input mode has no pad mode to recentre for.
    if (InputModeController::DoesInstanceExist())
    {
        InputModeController::get_Instance()->add_ModeChanged(
            System::Action<>::Bind<&VirtualPointer::OnInputModeChanged>(this));
        // Remembers that the handler was added, so OnDestroy removes only what was subscribed.
        subscribed = true;
    }
    return routine;
}

void VirtualPointer::OnDestroy()
{
    Ostrevan::Singleton<VirtualPointer>::OnDestroy();
    // The mode controller may be gone before the pointer, so its existence is checked again.
    if (subscribed && InputModeController::DoesInstanceExist())
        InputModeController::get_Instance()->remove_ModeChanged(
            System::Action<>::Bind<&VirtualPointer::OnInputModeChanged>(this));
    subscribed = false;
}

void VirtualPointer::set_Point(Vector2 value)
{
    if (value == point)
        return;
    point = value;
    NotifyChanged();
}

bool VirtualPointer::SetPoint(float x, float y)
{
    const float width = static_cast<float>(Screen::get_width());
    const float height = static_cast<float>(Screen::get_height());
    // A host that reports no screen size yet (headless, before its first resize) does not clamp.
    const bool sized = width > 0.0f && height > 0.0f;
    // Both edges are inside: on a width of 100, x = 100 passes unchanged.
    if (sized && (x < 0.0f || x > width || y < 0.0f || y > height))
    {
        x = std::min(std::max(x, 0.0f), width);
        y = std::min(std::max(y, 0.0f), height);
    }
    const Vector2 clamped{x, y};
    // Compared after clamping, so pushing on against an edge, say 150 then 160 on a width of 100,
    // announces nothing the second time.
    if (clamped == point)
        return false;
    set_Point(clamped);
    return true;
}

void VirtualPointer::OnInputModeChanged()
{
    if (InputModeController::get_Instance()->get_Mode() == InputDevice::Gamepad)
        SetPoint(static_cast<float>(Screen::get_width() / 2), static_cast<float>(Screen::get_height() / 2));
}
} // namespace Brenvik
