/*
 * Runs the report overlay's life cycle, its sending and its opening gesture. Awake prepares the
 * log files and recorder and gives the sender its attachments, which the send methods rely on.
 * Each frame Update passes the touches to StepGesture, which keeps the hold's progress in
 * gestureStart and sets visible and showReport once the hold is complete.
 */
#include "Libraries/Diagnostics/Components/ReportOverlay.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <cmath>

namespace OstrevanDiagnostics
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;

void ReportOverlay::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    attachments = New<System::Collections::Generic::List<ReportAttachment>>();
    serverPort = String::FromUtf8(kDefaultServerPort);
    serverHost = String::FromUtf8(kDefaultServerHost);
    defaultUserText = String::Empty();
    userText = String::Empty();
    status = String::FromUtf8(kIdleStatus);
    // OnTarget reads both elements, so any replacement needs two as well.
    targetTolerance = System::Array<QuarnEngine::Vector2>::New(2);
    sender = New<ReportSender>();
    logStyle = New<QuarnEngine::GUIStyle>();
    measuringContent = New<QuarnEngine::GUIContent>();
    screenWidth = static_cast<float>(QuarnEngine::Screen::get_width());
    screenHeight = static_cast<float>(QuarnEngine::Screen::get_height());
}

void ReportOverlay::Awake()
{
    SingletonMonoBehaviour<ReportOverlay>::Awake();
    const Ref<String> path = QuarnEngine::Application::get_persistentDataPath();
    LogFiles::Init(path);
    // Runs before the recorder exists, so the previous run's file is set aside before this run's
    // messages are written.
    LogFiles::PrepareFiles();
    recorder = New<LogRecorder>(path);
    // The scene's list, read after the fields were loaded.
    sender->attachments = attachments;
    userText = QuarnEngine::PlayerPrefs::GetString(String::FromUtf8(kUserTextKey));
    if (requireTargets)
    {
        onTargets = false;
        QuarnEngine::Object::DontDestroyOnLoad(get_gameObject());
        const float width = static_cast<float>(QuarnEngine::Screen::get_width());
        const float height = static_cast<float>(QuarnEngine::Screen::get_height());
        // Near the right and the left edge at mid height, where the thumbs rest.
        target0 = QuarnEngine::Vector2{width * 0.9125f, height * 0.4766f};
        // On an 800 x 480 screen the targets lie near (730, 229) and (60, 231). They are computed
        // once, here, and do not follow a later change of resolution.
        target1 = QuarnEngine::Vector2{width * 0.075f, height * 0.48047f};
    }
}

void ReportOverlay::OnDestroy()
{
    // The recorder is null when Awake never got as far as creating it.
    if (!recorder.IsNull())
        recorder->Unsubscribe();
    SingletonMonoBehaviour<ReportOverlay>::OnDestroy();
}
void ReportOverlay::Toggle()
{
    if (DoesInstanceExist())
        get_Instance()->ToggleForce();
    else
        QuarnEngine::Debug::LogWarning(String::FromUtf8(kNoOverlayWarning));
}

void ReportOverlay::ToggleForce()
{
    forceEnabled = !forceEnabled;
}

void ReportOverlay::SendWithoutUi()
{
    sender->Send(serverHost, serverPort, defaultUserText, reportTag);
    UpdateStatus();
}

void ReportOverlay::OnSendPressed()
{
    // Saved before sending, so the text is kept even when the report fails.
    QuarnEngine::PlayerPrefs::SetString(String::FromUtf8(kUserTextKey), userText);
    sender->Send(serverHost, serverPort, userText, reportTag);
    UpdateStatus();
}

void ReportOverlay::UpdateStatus()
{
    // A null reply is ruled out before its text is read and counts as a failure. "OK" shows
    // "Report sent"; a reply of "timeout" would show "Not sent: timeout".
    const Ref<String> reply = sender->get_Status();
    if (!reply.IsNull() && reply->ToUtf8() == kSuccessReply)
        status = String::FromUtf8(kSuccessStatus);
    else
        status = String::Concat(String::FromUtf8(kFailurePrefix).Get(), reply.Get());
}

void ReportOverlay::Update()
{
    const int32_t count = QuarnEngine::Input::get_touchCount();
    QuarnEngine::Touch first{};
    QuarnEngine::Touch second{};
    // With any other count both touches stay blank, which is harmless because StepGesture stores
    // touches only when there are two.
    if (count == 2)
    {
        first = QuarnEngine::Input::GetTouch(0);
        second = QuarnEngine::Input::GetTouch(1);
    }
    StepGesture(QuarnEngine::Time::get_time(), count, first, second);
}

bool ReportOverlay::OnTarget(QuarnEngine::Vector2 position, QuarnEngine::Vector2 target) const
{
    // A target at x 100 with reach 20 and back 10 accepts x from 90 to 120, both ends included.
    const QuarnEngine::Vector2 reach = (*targetTolerance)[0];
    const QuarnEngine::Vector2 back = (*targetTolerance)[1];
    return position.x >= target.x - back.x && position.x <= target.x + reach.x && position.y >= target.y - back.y &&
           position.y <= target.y + reach.y;
}

void ReportOverlay::StepGesture(float now, int32_t touchCount_, QuarnEngine::Touch first, QuarnEngine::Touch second)
{
    using QuarnEngine::TouchPhase;
    // Set again every frame while forced; clearing forceEnabled does not close the overlay here.
    if (forceEnabled)
        visible = true;
    const bool here = forceEnabled || String::Equals(ActiveSceneName().Get(), sceneName.Get());
    if (here)
    {
        touchCount = touchCount_;
        const bool two = touchCount == 2;
        const auto begin = [&]
        {
            gestureStart = now;
            touchStart0 = first.get_position();
            touchStart1 = second.get_position();
        };
        const auto keep = [&]
        {
            lastTouch0 = first;
            lastTouch1 = second;
        };
        if (requireTargets)
        {
            if (two)
            {
                // Records the start points before the target test below, which would otherwise
                // judge the previous gesture's points.
                if (gestureStart == 0.0f)
                    begin();
                keep();
            }
            // Either finger may rest on either target. The start points are tested, not the
            // current ones, so a gesture begun off target cannot qualify by sliding there.
            onTargets = (OnTarget(touchStart0, target0) && OnTarget(touchStart1, target1)) ||
                        (OnTarget(touchStart0, target1) && OnTarget(touchStart1, target0));
        }
        if (two && gestureStart == 0.0f)
        {
            begin();
            keep();
        }
        else if (gestureStart > 0.0f && now - gestureStart >= holdSeconds)
        {
            // The hold time can run out on the very frame a finger leaves; that resets the gesture
            // instead of opening the panel.
            if (!two)
                gestureStart = 0.0f;
            else
            {
                if (!requireTargets || onTargets)
                {
                    visible = true;
                    showReport = true;
                    // Back to 0, so fingers that stay down begin a new hold on the next frame.
                    gestureStart = 0.0f;
                }
                keep();
            }
        }
        else if (two)
            keep();
        else
            gestureStart = 0.0f;

        const bool still =
            lastTouch0.get_phase() == TouchPhase::Stationary && lastTouch1.get_phase() == TouchPhase::Stationary;
        // Every two-finger path above has called keep, so the last touches are this frame's.
        if (two && !still)
        {
            const auto drifted = [](QuarnEngine::Vector2 start, QuarnEngine::Vector2 at)
            { return std::fabs(start.x - at.x) > kMaximumDrift || std::fabs(start.y - at.y) > kMaximumDrift; };
            // Drift is measured from the start point on each axis: from x 100, 300 still holds and
            // 301 cancels. The -1 matches neither the begin nor the hold test, so timing cannot
            // restart while both fingers stay down.
            if (drifted(touchStart0, lastTouch0.get_position()) || drifted(touchStart1, lastTouch1.get_position()))
                gestureStart = -1.0f;
            // Checked after the drift, so a finger lifted on the same frame leaves 0, ready for a
            // new gesture, and not -1.
            if (lastTouch0.get_phase() == TouchPhase::Ended || lastTouch1.get_phase() == TouchPhase::Ended)
                gestureStart = 0.0f;
        }
    }
    // Outside the scene check, so the previous log is loaded on demand in any scene.
    if (showPrevious && recorder->previous->Count() == 0)
        recorder->LoadPreviousLog();
}

Ref<String> ReportOverlay::ActiveSceneName()
{
    return QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name();
}
} // namespace OstrevanDiagnostics
