/*
 * Keeps the connected controllers in one process-wide list that owns them: connecting creates a
 * controller, disconnecting frees it. Listeners learn of both through the default notification
 * centre. Input takes two steps: the host sets an element of the pad, which only stores values,
 * then reports that element so that the handlers run. The class lookup hands out a table whose one
 * entry reads the same list.
 */
#include "StandIns/GameController/GCController.h"

#include "StandIns/UIKit/NotificationCenter.h"

#include <cstring>

namespace GCControllerCpp
{
constexpr float kPressThreshold = 0.5f;

dynamic_array<GCController*>& List()
{
    // Built at the first call, so it does not depend on the order in which static objects
    // elsewhere are set up.
    static dynamic_array<GCController*> s_List(kMemUtility);
    return s_List;
}

bool s_FrameworkPresent = true;

const GCControllerClass kClass{&GCController::controllers};
} // namespace GCControllerCpp

void GCControllerButtonInput::Set(float newValue)
{
    value = newValue;
    // Exactly 0.5 is not pressed.
    isPressed = newValue > GCControllerCpp::kPressThreshold;
}

void GCControllerDirectionPad::Set(float x, float y)
{
    xAxis.value = x;
    yAxis.value = y;
    // Example: x -0.7 and y 0.2 give left 0.7 (pressed), right 0, up 0.2 (not pressed) and down 0.
    right.Set(x > 0.0f ? x : 0.0f);
    left.Set(x < 0.0f ? -x : 0.0f);
    up.Set(y > 0.0f ? y : 0.0f);
    down.Set(y < 0.0f ? -y : 0.0f);
}

const dynamic_array<GCController*>& GCController::controllers()
{
    return GCControllerCpp::List();
}

GCGamepad* GCController::gamepad()
{
    return m_Profile == GCProfileKind::None ? nullptr : &m_Pad;
}

GCExtendedGamepad* GCController::extendedGamepad()
{
    return m_Profile == GCProfileKind::Extended ? &m_Pad : nullptr;
}

GCController& GCController::Connect(GCProfileKind profile, const char* vendorName, bool attached, bool withMotion)
{
    GCController* controller = new GCController();
    controller->m_Profile = profile;
    controller->m_VendorName = vendorName != nullptr ? vendorName : "";
    controller->m_Attached = attached;
    controller->m_HasMotion = withMotion;
    // The fields are filled before this, so a connect handler sees a complete controller that is
    // already listed.
    GCControllerCpp::List().push_back(controller);
    NotificationCenter::Default().Post(kGCControllerDidConnectNotification, controller);
    return *controller;
}

void GCController::Disconnect(GCController& controller)
{
    dynamic_array<GCController*>& list = GCControllerCpp::List();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == &controller)
        {
            // Unlisted before the post, so a handler reading the list no longer finds it, and
            // freed after the post, so the handler can still use it. A controller that is not
            // listed gets neither.
            list.erase(list.begin() + i);
            NotificationCenter::Default().Post(kGCControllerDidDisconnectNotification, &controller);
            delete &controller;
            return;
        }
}

void GCController::DisconnectAll()
{
    // Taken from the end, so no erase has to move other entries.
    while (!GCControllerCpp::List().empty())
        Disconnect(*GCControllerCpp::List().back());
    GCControllerCpp::List().clear_dealloc();
}

void GCController::PressPause()
{
    if (m_PausedHandler)
        m_PausedHandler(*this);
}

void GCController::ReportValueChanged(GCControllerElement& element)
{
    if (m_Profile == GCProfileKind::None)
        return;
    // Copies: a handler may replace itself.
    if (m_Profile == GCProfileKind::Extended && m_Pad.extendedValueChangedHandler)
    {
        const GCExtendedGamepadValueChangedHandler handler = m_Pad.extendedValueChangedHandler;
        handler(m_Pad, element);
    }
    if (m_Pad.valueChangedHandler)
    {
        const GCGamepadValueChangedHandler handler = m_Pad.valueChangedHandler;
        handler(m_Pad, element);
    }
}

const GCControllerClass* LookUpGameControllerClass(const char* frameworkPath, const char* className)
{
    using namespace GCControllerCpp;
    // The null tests come first because strcmp needs two real strings.
    if (!s_FrameworkPresent || frameworkPath == nullptr || className == nullptr ||
        strcmp(frameworkPath, kGameControllerFrameworkPath) != 0 || strcmp(className, kGCControllerClassName) != 0)
        return nullptr;
    return &kClass;
}

void SetGameControllerFrameworkPresent(bool present)
{
    GCControllerCpp::s_FrameworkPresent = present;
}
