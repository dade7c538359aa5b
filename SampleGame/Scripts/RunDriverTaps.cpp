#include "SampleGame/Scripts/RunDriver.h"

#include "Game/BuildButtons/SectionButton.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "SampleGame/Scripts/RunDriverDetail.h"
#include "SampleGame/Scripts/RunHost.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <cstdio>
#include <string>

// The run driver's taps: clicks and taps of the build script and the start button's tap, each a touch on
// the control's place that the scene's event system turns into its click.
namespace SampleGame
{
using namespace Brenvik;
using namespace RunDriverDetail;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

bool RunDriver::Click(int32_t step)
{
    if (m_StepFrame > 0)
        return PlayTapFrames(step);
    const BuildStep& script = m_Script[static_cast<size_t>(step)];
    m_TapPath = script.path;
    if (!FindTapTarget(step))
        return false;
    Ref<QuarnEngine::UI::Button> button = m_TapTarget->GetComponent<QuarnEngine::UI::Button>();
    Ref<QuarnEngine::UI::Toggle> toggle = m_TapTarget->GetComponent<QuarnEngine::UI::Toggle>();
    const char* verb = script.kind == BuildStepKind::Tap ? "tap" : "click";
    if (!button && !toggle)
    {
        Fail(Text(TextOf(StepPlace(step)) + "the object at \"" + m_TapPath + "\" has no button or toggle to " + verb));
        return false;
    }
    // A scene without an event system has nothing to turn a tap into a click: a click runs the control's
    // own click path, and a tap cannot be played.
    if (!QuarnEngine::UI::EventSystem::get_current())
    {
        if (script.kind == BuildStepKind::Tap)
        {
            Fail(Text(TextOf(StepPlace(step)) + "the scene has no event system to turn a tap on \"" + m_TapPath +
                      "\" into its click (click calls it)"));
            return false;
        }
        if (button)
            button->Press();
        else
            toggle->set_isOn(true);
        return true;
    }
    return StartTap(step);
}

bool RunDriver::FindTapTarget(int32_t step)
{
    m_TapTarget = QuarnEngine::GameObject::Find(Text(m_TapPath));
    if (m_TapTarget)
        return true;
    // An object that is there but inactive (a control its panel hides) is named as hidden.
    const size_t slash = m_TapPath.find('/');
    Ref<QuarnEngine::GameObject> root =
        slash == std::string::npos ? Ref<QuarnEngine::GameObject>() : QuarnEngine::GameObject::Find(Text(m_TapPath.substr(0, slash)));
    if (root && slash + 1 < m_TapPath.size() && root->get_transform()->Find(Text(m_TapPath.substr(slash + 1))))
    {
        Fail(Text(TextOf(StepPlace(step)) + "\"" + m_TapPath + "\" is hidden (it or an object above it is inactive)"));
        return false;
    }
    Fail(Text(TextOf(StepPlace(step)) + "no active object is at \"" + m_TapPath + "\" to " +
              (m_Script[static_cast<size_t>(step)].kind == BuildStepKind::Tap ? "tap" : "click")));
    return false;
}

bool RunDriver::StartTap(int32_t step)
{
    Ref<QuarnEngine::UI::Selectable> control = m_TapTarget->GetComponent<QuarnEngine::UI::Button>();
    if (!control)
        control = m_TapTarget->GetComponent<QuarnEngine::UI::Toggle>();
    if (control && !control->IsInteractable())
    {
        Fail(Text(TextOf(StepPlace(step)) + "\"" + m_TapPath + "\" is disabled (not interactable): a tap would not click it"));
        return false;
    }
    if (!BeginTap(step))
        return false;
    m_TapWaits = 0;
    RunHost::Touch(QuarnEngine::TouchPhase::Began, m_TapPixel);
    ++m_StepFrame;
    return false;
}

bool RunDriver::PlayTapFrames(int32_t step)
{
    if (m_StepFrame < kTapHoldFrames)
    {
        RunHost::Touch(QuarnEngine::TouchPhase::Stationary, m_TapPixel);
        ++m_StepFrame;
        return false;
    }
    if (m_StepFrame == kTapHoldFrames)
    {
        RunHost::Touch(QuarnEngine::TouchPhase::Ended, m_TapPixel);
        ++m_StepFrame;
        return false;
    }
    if (m_TapClicked)
    {
        EndTap();
        return true;
    }
    if (m_StepFrame < kTapHoldFrames + 1 + kReleaseFrames)
    {
        ++m_StepFrame;
        return false;
    }
    EndTap();
    char where[64];
    std::snprintf(where, sizeof(where), "%g,%g", static_cast<double>(m_TapPixel.x), static_cast<double>(m_TapPixel.y));
    Fail(Text(TextOf(StepPlace(step)) + "the tap at " + where + " ran none of \"" + m_TapPath + "\"'s click listeners"));
    return false;
}

bool RunDriver::PressStart(int32_t step)
{
    if (m_StepFrame > 0)
    {
        if (!PlayTapFrames(step))
            return false;
        if (m_Broadcaster->get_State() != LevelState::kSimulation)
        {
            Fail(Text(TextOf(StepPlace(step)) + "the tap on \"" + m_TapPath + "\" did not start the run"));
            return false;
        }
        return true;
    }
    // A scene without an event system starts the run by call.
    if (!QuarnEngine::UI::EventSystem::get_current())
    {
        m_Broadcaster->StartSimulation(true);
        return true;
    }
    // Else the level's start button is tapped at its place, as a finger would.
    Ref<SectionButton> start = FindInScene<SectionButton>();
    if (!start)
    {
        Fail(Text(TextOf(StepPlace(step)) + "the level shows no start button to tap"));
        return false;
    }
    m_TapTarget = start->get_gameObject();
    m_TapPath.clear();
    for (Ref<QuarnEngine::Transform> at = m_TapTarget->get_transform(); at; at = at->get_parent())
        m_TapPath = TextOf(at->get_gameObject()->get_name()) + (m_TapPath.empty() ? "" : "/") + m_TapPath;
    return StartTap(step);
}

bool RunDriver::BeginTap(int32_t step)
{
    using namespace QuarnEngine;
    Ref<RectTransform> rect = ScriptRuntime::As<RectTransform>(m_TapTarget->get_transform());
    Ref<UI::Button> button = m_TapTarget->GetComponent<UI::Button>();
    Ref<UI::Toggle> toggle = button ? Ref<UI::Toggle>() : m_TapTarget->GetComponent<UI::Toggle>();
    const std::string& path = m_TapPath;
    Ref<GameObject> target = m_TapTarget;
    if (!rect)
    {
        Fail(Text(TextOf(StepPlace(step)) + "the object at \"" + path + "\" is not on a canvas to tap"));
        return false;
    }
    // The rectangle's centre through its canvas's camera; an overlay canvas is in screen pixels.
    Ref<Canvas> canvas = target->GetComponentInParent<Canvas>();
    Ref<Camera> camera;
    if (canvas && canvas->get_rootCanvas()->get_renderMode() != RenderMode::ScreenSpaceOverlay)
        camera = canvas->get_rootCanvas()->get_worldCamera() ? canvas->get_rootCanvas()->get_worldCamera() : Camera::get_main();
    Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
    rect->GetWorldCorners(corners);
    const Vector3 centre = ((*corners)[0] + (*corners)[2]) * 0.5f;
    m_TapPixel = RectTransformUtility::WorldToScreenPoint(camera, centre);
    char where[64];
    std::snprintf(where, sizeof(where), "%g,%g", static_cast<double>(m_TapPixel.x), static_cast<double>(m_TapPixel.y));
    if (m_TapPixel.x < 0.0f || m_TapPixel.y < 0.0f || m_TapPixel.x >= static_cast<float>(Screen::get_width()) ||
        m_TapPixel.y >= static_cast<float>(Screen::get_height()))
    {
        Fail(Text(TextOf(StepPlace(step)) + "\"" + path + "\" lies off the screen, its centre at " + where));
        return false;
    }
    // What the tap would press: the click handler of the topmost hit.
    Ref<UI::EventSystem> system = UI::EventSystem::get_current();
    Ref<UI::PointerEventData> pointer = ScriptRuntime::New<UI::PointerEventData>(system);
    pointer->set_position(m_TapPixel);
    Ref<UI::RaycastResults> hits = ScriptRuntime::New<UI::RaycastResults>();
    system->RaycastAll(pointer, hits);
    Ref<GameObject> reached = hits->Count() > 0
                                  ? UI::EventExecution::FindHandlerObject<UI::IPointerClickHandler>((*hits)[0].gameObject)
                                  : Ref<GameObject>();
    if (reached != target)
    {
        // A control shown in this frame is cast at only once it has been drawn: the finger waits.
        if (m_TapWaits < kTapWaitFrames)
        {
            ++m_TapWaits;
            return false;
        }
        std::string what = "nothing";
        if (hits->Count() > 0)
        {
            Ref<GameObject> hit = reached ? reached : (*hits)[0].gameObject;
            std::string hitPath;
            for (Ref<Transform> at = hit->get_transform(); at; at = at->get_parent())
                hitPath = TextOf(at->get_gameObject()->get_name()) + (hitPath.empty() ? "" : "/") + hitPath;
            what = "\"" + hitPath + "\"";
        }
        Fail(Text(TextOf(StepPlace(step)) + "the tap at " + where + " for \"" + path + "\" reaches " + what));
        return false;
    }
    m_TapClicked = false;
    if (button)
    {
        m_TapButton = button;
        m_TapClickListener = System::Action<>::Bind<&RunDriver::OnTapClicked>(this);
        button->get_onClick()->AddListener(m_TapClickListener);
    }
    else
    {
        m_TapToggle = toggle;
        m_TapToggleListener = System::Action<bool>::Bind<&RunDriver::OnTapToggled>(this);
        toggle->onValueChanged->AddListener(m_TapToggleListener);
    }
    return true;
}

void RunDriver::EndTap()
{
    if (m_TapButton && m_TapClickListener)
        m_TapButton->get_onClick()->RemoveListener(m_TapClickListener);
    if (m_TapToggle && m_TapToggleListener)
        m_TapToggle->onValueChanged->RemoveListener(m_TapToggleListener);
    m_TapTarget = nullptr;
    m_TapButton = nullptr;
    m_TapToggle = nullptr;
    m_TapClickListener = nullptr;
    m_TapToggleListener = nullptr;
}
} // namespace SampleGame
