#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <cmath>
#include <limits>

QUARN_IMPLEMENT_OBJECT(TimeManager, 5, "", TypeFlags::None)

namespace TimeManagerCpp
{
// The step of the first frame after a pause, and the delta a nominal reset reports (one 50 Hz frame).
constexpr float kNominalStep = 0.02f;
// Shorter elapsed times are taken as this, so no frame has a zero delta.
constexpr float kMinimumStep = 0.00001f;
// A scale this close to 1 advances by the real elapsed time exactly, in double precision.
constexpr float kUnitScaleTolerance = 0.000001f;
// The collector always gets at least this much, and the frame keeps this much in reserve.
constexpr double kCollectionReserve = 0.001;

// The game time a frame advances by: a step times the scale, in single precision. A huge scale
// saturates at the largest float instead of overflowing to infinity, which would poison every
// later time.
float ScaledStep(float step, float scale)
{
    const float product = step * scale;
    return std::isinf(product) ? std::copysign(std::numeric_limits<float>::max(), product) : product;
}

float InverseDelta(float delta)
{
    return delta > kMinimumStep ? 1.0f / delta : 1.0f;
}

// The smoothed delta approaches an exponential average with factor 0.2; the weight corrects the bias
// of its first values, so the first smoothed delta after a reset equals the delta.
void Smooth(TimeHolder& clock)
{
    clock.m_SmoothingWeight = clock.m_SmoothingWeight * 0.8f + 0.2f;
    const float a = 0.2f / clock.m_SmoothingWeight;
    clock.m_SmoothDeltaTime = a * clock.m_DeltaTime + (1.0f - a) * clock.m_SmoothDeltaTime;
}
} // namespace TimeManagerCpp

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    ResetTime(IsPlaying());
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(TimeManager)

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails every comparison, so it is caught by the negated test and takes the lower bound.
    float& step = m_FixedTime.m_DeltaTime;
    if (!(step >= kMinimumFixedTimestep))
        step = kMinimumFixedTimestep;
    else if (step > kMaximumFixedTimestep)
        step = kMaximumFixedTimestep;
    if (!(m_MaximumTimestep >= step))
        m_MaximumTimestep = step;
    if (!(m_MaximumParticleTimestep >= step))
        m_MaximumParticleTimestep = step;
    // A stored scale the setter would refuse: negative clamps to 0, NaN and infinity (which would
    // make every later time NaN or infinite) take the default.
    if (std::isnan(m_TimeScale) || m_TimeScale == std::numeric_limits<float>::infinity())
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_TimeScale = 1.0f;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::ResetTime(bool nominalDelta)
{
    using namespace TimeManagerCpp;
    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    m_DynamicTime.m_UnscaledTime = 0.0;
    if (nominalDelta)
    {
        m_DynamicTime.m_DeltaTime = kNominalStep;
        m_DynamicTime.m_UnscaledDeltaTime = kNominalStep;
        m_DynamicTime.m_InvDeltaTime = 1.0f / kNominalStep;
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;

    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_UnscaledTime = 0.0;
    m_FixedTime.m_UnscaledDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_FixedStepsThisFrame = 0;
    const double now = GetTimeSinceStartup();
    m_ZeroTime = now;
    m_RealZeroTime = now;
    m_LevelLoadTimeOffset = 0.0;
    GetGlobalCallbacks().afterTimeReset.Invoke();
}

void TimeManager::Update()
{
    using namespace TimeManagerCpp;
    ++m_FrameCount;
    ++m_RenderFrameCount;
    m_FixedStepsThisFrame = 0;
    // One reading serves the whole advance, so the unscaled and the scaled step see the same instant.
    const double now = GetTimeSinceStartup();
    const double realTime = now - m_RealZeroTime;
    m_DynamicTime.m_UnscaledDeltaTime = static_cast<float>(realTime - m_DynamicTime.m_UnscaledTime);
    m_DynamicTime.m_UnscaledTime = realTime;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    // Each scaled step is a single-precision product added to the double time.
    const double current = m_DynamicTime.m_CurFrameTime;
    double next;
    if (m_FirstFrameAfterPause)
        next = current + ScaledStep(kNominalStep, m_TimeScale);
    else
    {
        const double elapsed = now - m_ZeroTime - current;
        if (elapsed > m_MaximumTimestep)
            next = current + ScaledStep(m_MaximumTimestep, m_TimeScale);
        else if (elapsed < kMinimumStep)
            next = current + ScaledStep(kMinimumStep, m_TimeScale);
        else if (std::fabs(m_TimeScale - 1.0f) <= kUnitScaleTolerance)
            next = current + elapsed;
        else
            next = current + ScaledStep(static_cast<float>(elapsed), m_TimeScale);
    }

    m_DynamicTime.m_LastFrameTime = current;
    m_DynamicTime.m_CurFrameTime = next;
    m_DynamicTime.m_DeltaTime = static_cast<float>(next - current);
    m_DynamicTime.m_InvDeltaTime = InverseDelta(m_DynamicTime.m_DeltaTime);
    Smooth(m_DynamicTime);
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        m_DynamicTime.m_SmoothingWeight = 0.0f;
    }
    m_ActiveTime = m_DynamicTime;
    // The next frame measures its elapsed time from now, whatever this frame was capped to.
    m_ZeroTime = now - next;
}

double TimeManager::GetFixedStepLimit() const
{
    // A frame advance of at most the maximum step, on a fixed clock that trailed by less than one
    // step, holds at most floor(maximum / fixed) + 1 steps: at a scale of 1 or less the limit never
    // binds. Above 1 a frame advances further, and without this limit an infinite or huge scale
    // (where adding one step no longer moves a time that large) would never end the loop.
    return std::floor(static_cast<double>(m_MaximumTimestep) / m_FixedTime.m_DeltaTime) + 1.0;
}

bool TimeManager::StepFixedTime()
{
    const double fixedTime = m_FixedTime.m_CurFrameTime;
    const double next = fixedTime + m_FixedTime.m_DeltaTime;
    const bool due = !(next > m_DynamicTime.m_CurFrameTime) || m_FirstFixedFrameAfterReset;
    // A NaN limit (from NaN settings) fails the comparison, so it binds at once.
    const bool withinLimit = m_FirstFixedFrameAfterReset || m_FixedStepsThisFrame < GetFixedStepLimit();
    if (!due || !withinLimit)
    {
        if (due)
            DropFixedStepBacklog();
        m_ActiveTime = m_DynamicTime;
        m_IsInFixedTimeStep = false;
        return false;
    }
    m_FixedTime.m_LastFrameTime = fixedTime;
    // The first step after a reset runs at the fixed time 0 without advancing it.
    if (!m_FirstFixedFrameAfterReset)
    {
        m_FixedTime.m_CurFrameTime = next;
        ++m_FixedStepsThisFrame;
    }
    if (m_TimeScale != 0.0f)
    {
        const double unscaled = m_DynamicTime.m_UnscaledTime +
                                (m_FixedTime.m_CurFrameTime - m_DynamicTime.m_CurFrameTime) / m_TimeScale;
        m_FixedTime.m_UnscaledDeltaTime = static_cast<float>(unscaled - m_FixedTime.m_UnscaledTime);
        m_FixedTime.m_UnscaledTime = unscaled;
    }
    m_ActiveTime = m_FixedTime;
    m_IsInFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::DropFixedStepBacklog()
{
    // The steps past the limit are skipped, as the frame clock skips the time past the maximum step:
    // the fixed clock moves up to within one step of the frame time, keeping its phase.
    const double behind = m_DynamicTime.m_CurFrameTime - m_FixedTime.m_CurFrameTime;
    const double skipped = behind - std::fmod(behind, static_cast<double>(m_FixedTime.m_DeltaTime));
    if (std::isfinite(skipped) && skipped > 0.0)
        m_FixedTime.m_CurFrameTime = std::min(m_FixedTime.m_CurFrameTime + skipped, m_DynamicTime.m_CurFrameTime);
}

bool TimeManager::IsFixedStepPending() const
{
    return m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime <= m_DynamicTime.m_CurFrameTime ||
           m_FirstFixedFrameAfterReset;
}

void TimeManager::DidLoadScene()
{
    m_LevelLoadTimeOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::OnFrameEvent(int32_t event)
{
    using namespace TimeManagerCpp;
    if (event == kFrameStart)
    {
        m_FrameStartClock = GetTimeSinceStartup();
        const int32_t slot = ((m_FrameCount % kFrameStartHistorySize) + kFrameStartHistorySize) % kFrameStartHistorySize;
        m_FrameStartHistory[slot] = m_FrameStartClock;
        m_FrameStartNewest = slot;
    }
    else if (event == kFrameEnd && ScriptingGCIsIncremental())
    {
        // The spare time is measured only for a collector that can use it.
        const int64_t budget = GetFrameSpareTimeNanoseconds();
        if (budget > 0)
            ScriptingGCCollectIncremental(budget);
    }
}

int64_t TimeManager::GetFrameSpareTimeNanoseconds() const
{
    using namespace TimeManagerCpp;
    // The shortest interval between consecutive frame starts in the ring, walked from the oldest
    // entry to the newest (the pair joining the newest back to the oldest is no interval). Entries
    // never written are 0, which makes the shortest interval 0 or less during the first frames.
    const int32_t newest = m_FrameStartNewest;
    double shortest = std::numeric_limits<double>::infinity();
    for (int32_t k = 1; k < kFrameStartHistorySize; ++k)
    {
        const double earlier = m_FrameStartHistory[(newest + k) % kFrameStartHistorySize];
        const double later = m_FrameStartHistory[(newest + k + 1) % kFrameStartHistorySize];
        shortest = std::min(shortest, later - earlier);
    }
    if (!(shortest > 0.0))
        return 0;
    const double remaining = shortest - (GetTimeSinceStartup() - m_FrameStartClock);
    const double seconds = std::max(remaining - kCollectionReserve, kCollectionReserve);
    return static_cast<int64_t>(seconds * 1e9);
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN is refused with the negative values: compared, it is neither below nor at or above 0.
    QUARN_LOG_RETURN_VOID_IF(!(scale >= 0.0f), kModeError,
                             Format("Time.timeScale is out of range. The value cannot be less than %.1f", 0.0).c_str(),
                             "Runtime/Input/TimeManager", __LINE__);
    // Infinity times any step is infinite and infinity times a zero delta is NaN: every later time
    // would be lost.
    QUARN_LOG_RETURN_VOID_IF(std::isinf(scale), kModeError, "Time.timeScale is out of range. The value must be finite",
                             "Runtime/Input/TimeManager", __LINE__);
    m_TimeScale = scale;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetTimeSinceStartup() - m_RealZeroTime;
}

TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GetManagerFromContext(kTimeManagerSlot));
}

TimeManager* GetTimeManagerIfExists()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(kTimeManagerSlot));
}
