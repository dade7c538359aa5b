/*
 * Switches the game between a high and a low frame rate. The static calls only change a request
 * count or one of two deadlines on the instance; Govern, run from Start, Update and focus changes,
 * weighs these together with input and passes the outcome to Apply, which writes the engine
 * settings. A request therefore shows its effect at the next Govern, not at the call. Start has to
 * record the vSync count before the first Apply, because that count decides which settings Apply
 * uses.
 */
#include "Libraries/StandardScripts/Utilities/FrameRateGovernor.h"

#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>
#include <string>

namespace Ostrevan
{
namespace FrameRateGovernorCpp
{
constexpr int32_t kUndecided = -1;
constexpr int32_t kDisabled = 0;
constexpr int32_t kEnabled = 1;
// vSync on every second display refresh: half the display's rate.
constexpr int32_t kHalfRateVSync = 2;
} // namespace FrameRateGovernorCpp

using namespace FrameRateGovernorCpp;
using QuarnEngine::Application;
using QuarnEngine::QualitySettings;
using QuarnEngine::Time;

bool FrameRateGovernor::IsHigh()
{
    Ref<FrameRateGovernor> governor = get_Instance();
    return governor && governor->isHigh;
}

// Requests are counted, so overlapping users each keep the rate high until their own EndHigh.
void FrameRateGovernor::BeginHigh()
{
    if (Ref<FrameRateGovernor> governor = get_Instance())
        governor->requestCount += 1;
}

void FrameRateGovernor::EndHigh()
{
    Ref<FrameRateGovernor> governor = get_Instance();
    if (!governor)
        return;
    if (governor->requestCount <= 0)
    {
        QuarnEngine::Debug::LogWarning(SCRIPT_STR("FrameRateGovernor.EndHigh without a matching BeginHigh"),
                                       Ref<QuarnEngine::Object>(governor));
        return;
    }
    governor->requestCount -= 1;
}

void FrameRateGovernor::HoldHigh(float seconds)
{
    // Taking the later time means a short hold never cuts a longer one: with the deadline at 15, a
    // call at 10 for 2 seconds leaves 15.
    if (Ref<FrameRateGovernor> governor = get_Instance())
        governor->highUntilTime = std::max(governor->highUntilTime, Time::get_time() + seconds);
}

// Has its own deadline because real time and game time are different clocks, and their values
// can't be compared.
void FrameRateGovernor::HoldHighRealtime(float seconds)
{
    if (Ref<FrameRateGovernor> governor = get_Instance())
        governor->highUntilRealtime =
            std::max(governor->highUntilRealtime, Time::get_realtimeSinceStartup() + seconds);
}

bool FrameRateGovernor::IsGoverning()
{
    // Decided on the first call and then remembered, so changing disableOnWeb afterwards has no
    // effect while enabledState stays decided.
    if (enabledState == kUndecided)
        enabledState = disableOnWeb && PlatformUtility::CurrentPlatform() == Platform::Web ? kDisabled : kEnabled;
    return enabledState == kEnabled;
}

void FrameRateGovernor::LogChange(const char* text, int32_t value)
{
    if (logChanges)
        QuarnEngine::Debug::Log(System::String::FromUtf8(std::string(text) + std::to_string(value)));
}

// Chooses by the vSync count found at start, not the current one, since this method changes the
// current one itself.
void FrameRateGovernor::Apply(bool high)
{
    if (!IsGoverning())
        return;
    // Comparing the target as well as isHigh lets the target be written again after other code has
    // changed it.
    if (isHigh == high && Application::get_targetFrameRate() == (high ? highFrameRate : lowFrameRate))
        return;
    isHigh = high;
    int32_t vSync = startVSyncCount;
    if (vSync < 1)
    {
        Application::set_targetFrameRate(high ? highFrameRate : lowFrameRate);
        LogChange(high ? "Frame rate high: target " : "Frame rate low: target ", high ? highFrameRate : lowFrameRate);
    }
    else if (vSyncMode != 0)
    {
        if (vSync > 1) // already below the display's rate: nothing lower to switch to
            return;
        // The starting count is 1 here, so high writes 1 and low writes 2: on a 60 Hz display that
        // is 60 and 30 frames per second. The target frame rate is left alone on this path.
        QualitySettings::set_vSyncCount(high ? vSync : kHalfRateVSync);
        LogChange(high ? "Frame rate high: vSync count restored to " : "Frame rate low: vSync count ",
                  high ? vSync : kHalfRateVSync);
    }
    else if (high)
    {
        QualitySettings::set_vSyncCount(vSync);
        Application::set_targetFrameRate(highFrameRate);
        LogChange("Frame rate high: vSync count restored to ", vSync);
    }
    else
    {
        // The low rate comes from the target on this path, so vSync is turned off; the high branch
        // puts the starting count back.
        QualitySettings::set_vSyncCount(0);
        Application::set_targetFrameRate(lowFrameRate);
        LogChange("Frame rate low: vSync off, target ", lowFrameRate);
    }
}

bool FrameRateGovernor::WakingInput()
{
    bool wake = false;
    if (wakeOnInput)
        wake = QuarnEngine::Input::get_anyKey() || QuarnEngine::Input::get_touchCount() > 0 ||
               QuarnEngine::Input::get_mouseScrollDelta() != QuarnEngine::Vector2::get_zero();
    // Checked even when a key has already woken the governor, so the stored position stays current
    // and an old movement isn't reported later. The position starts at zero, so a pointer
    // elsewhere counts as moved on the first check.
    if (wakeOnMouseMove)
    {
        QuarnEngine::Vector3 pointer = QuarnEngine::Input::get_mousePosition();
        if (pointer != lastPointerPosition)
        {
            lastPointerPosition = pointer;
            wake = true;
        }
    }
    return wake;
}

void FrameRateGovernor::Govern()
{
    if (!IsGoverning())
        return;
    // WakingInput stands first so that it runs, and tracks the pointer, even when inputHoldSeconds
    // is 0.
    if (WakingInput() && inputHoldSeconds > 0.0f)
        HoldHighRealtime(inputHoldSeconds);
    // Any one reason is enough. Both comparisons are strict, so a hold ends at its deadline.
    bool held = requestCount > 0 || highUntilRealtime > Time::get_realtimeSinceStartup() ||
                highUntilTime > Time::get_time();
    Apply(held);
}

void FrameRateGovernor::Start()
{
    if (!Application::get_isPlaying())
        return;
    // Must come before Apply, which may overwrite the engine's count.
    startVSyncCount = QualitySettings::get_vSyncCount();
    // The field starts out true; clearing it keeps Apply(true) from returning early when the
    // target already matches, so the high settings are really written.
    isHigh = false;
    Apply(true);
    HoldHigh(startHoldSeconds);
    // Settles the rate at once: high while the start hold runs, or low straight away if
    // startHoldSeconds is 0 and nothing else holds it.
    Govern();
}

void FrameRateGovernor::Update()
{
    if (Application::get_isPlaying())
        Govern();
}

void FrameRateGovernor::OnApplicationFocus(bool)
{
    if (Application::get_isPlaying())
        Govern();
}
} // namespace Ostrevan
