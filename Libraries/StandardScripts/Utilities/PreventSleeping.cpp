/*
 * Switches the screen's sleep timeout between never and the saved system value, driven by one
 * shared idle timer. Start or other code enables it through set_Timeout, which saves the system
 * value once; Update then adds idle time or, on a touch, clears it. AllowSleep and PreventSleep
 * write to the screen only when the state changes.
 */
#include "Libraries/StandardScripts/Utilities/PreventSleeping.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>

namespace Ostrevan
{
namespace PreventSleepingCpp
{
constexpr int32_t kNeverSleep = -1;
// Checking every third frame is often enough for a timeout of seconds and costs nothing in between.
constexpr int32_t kFramesPerCheck = 3;
// The longest real-time step one check counts: a hitch or a pause adds no more than this.
constexpr float kLongestStep = 1.0f;
} // namespace PreventSleepingCpp

using namespace PreventSleepingCpp;
using QuarnEngine::Screen;
using QuarnEngine::Time;

void PreventSleeping::set_Timeout(float value)
{
    if (value <= 0.0f)
    {
        // A timeout still at -1 is left alone, so a component's Start can propose its value later.
        if (timeout > 0.0f)
        {
            AllowSleep();
            timeout = 0.0f;
        }
        return;
    }
    // Enabling again after 0 skips this block: the idle time carries on, and the gap since the
    // last check counts as one second at most.
    if (timeout < 0.0f)
    {
        if (!initialized)
        {
            initialized = true;
            savedSleepTimeout = Screen::get_sleepTimeout();
            ResetIdleTimer();
        }
        lastRealtime = Time::get_realtimeSinceStartup();
    }
    timeout = value;
}

bool PreventSleeping::IsTouching()
{
    return QuarnEngine::Input::get_touchCount() > 0;
}

void PreventSleeping::AllowSleep()
{
    if (!isPreventingSleep)
        return;
    Screen::set_sleepTimeout(savedSleepTimeout);
    isPreventingSleep = false;
}

void PreventSleeping::PreventSleep()
{
    if (isPreventingSleep)
        return;
    Screen::set_sleepTimeout(kNeverSleep);
    isPreventingSleep = true;
}

void PreventSleeping::Start()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    // The first component to start with a positive value wins, as the timeout is then no longer
    // negative.
    if (timeout < 0.0f && timeoutSeconds > 0.0f)
        set_Timeout(timeoutSeconds);
}

void PreventSleeping::Update()
{
    if (!QuarnEngine::Application::get_isPlaying() || timeout <= 0.0f)
        return;
    if (Time::get_frameCount() % kFramesPerCheck != 0)
        return;
    float now = Time::get_realtimeSinceStartup();
    // lastRealtime is shared, so a second component in the same frame adds only the time since the
    // first one's check.
    float step = std::clamp(now - lastRealtime, 0.0f, kLongestStep);
    // Updated before the touch test, or the time spent touching would count as idle afterwards.
    lastRealtime = now;
    if (IsTouching())
    {
        ResetIdleTimer();
        PreventSleep();
        return;
    }
    // Once the time has run out, sleep stays allowed until a touch or regained focus clears the
    // timer.
    if (idleTime >= timeout)
        return;
    idleTime += step;
    if (idleTime >= timeout)
        AllowSleep();
    else
        PreventSleep();
}

void PreventSleeping::OnApplicationFocus(bool focused)
{
    if (QuarnEngine::Application::get_isPlaying() && focused)
        ResetIdleTimer();
}

void PreventSleeping::OnDestroy()
{
    // Another live component turns prevention back on at its next check if idle time remains.
    if (QuarnEngine::Application::get_isPlaying())
        AllowSleep();
}
} // namespace Ostrevan
