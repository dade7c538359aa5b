/*
 * Paces and runs the player's frames, at most one a tick. Run alternates WaitForNextTick, which
 * sleeps until a deadline or advances the stepped clock, with Tick, which calls Repaint for the
 * hooks and the player frame. CallbackFramerateChange derives the rate, the frame interval and the
 * touch pump's flag together, and GetTickPeriod makes the wait from them. In stepped mode the
 * engine clock reads this object through a pointer until the destructor puts the earlier source
 * back.
 */
#include "Classes/FrameDriver/FrameDriver.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/ThreadPrimitives/ProcessorCount.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace FrameDriverCpp
{
// Target frame rate changes arrive on the main thread, as script code sets the rate there.
void ForwardTargetFrameRate(void* driver, int32_t framesPerSecond)
{
    static_cast<FrameDriver*>(driver)->CallbackFramerateChange(framesPerSecond);
}

double ReadSteppedClock(void* driver)
{
    return static_cast<const FrameDriver*>(driver)->GetSteppedClock();
}

double SteadySeconds()
{
    // The steady clock's zero point is arbitrary, so only differences between readings have a
    // meaning.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepUntilSteady(double seconds)
{
    const double delay = seconds - SteadySeconds();
    if (delay > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
}

// Clears a flag on every way out of a scope.
struct FlagScope
{
    explicit FlagScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~FlagScope() { m_Flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& m_Flag;
};
} // namespace FrameDriverCpp

FrameDriver::FrameDriver(FrameDriverMode mode, const FrameDriverHooks& hooks)
    : m_Mode(mode), m_Hooks(hooks), m_ProcessorCount(GetProcessorCount()),
      m_SteppedClockSource{&FrameDriverCpp::ReadSteppedClock, this},
      m_RateListener{&FrameDriverCpp::ForwardTargetFrameRate, this}
{
    m_Clock.now = FrameDriverCpp::SteadySeconds;
    m_Clock.sleepUntil = FrameDriverCpp::SleepUntilSteady;
    if (m_Mode == FrameDriverMode::Stepped)
    {
        // Continue from the clock's current reading, so frame times never run backwards; a whole
        // second keeps every later sum of periods exact, whatever the start-up's timing was.
        m_SteppedClock = std::ceil(GetTimeSinceStartup());
        m_PreviousClock = SetEngineClockSource(&m_SteppedClockSource);
        m_ClockInstalled = true;
    }
    // No rate has been asked for yet, so this applies the fallback. It may call the
    // applicationTargetFrameRate hook, which therefore has to work during construction.
    CallbackFramerateChange(-1);
}

FrameDriver::~FrameDriver()
{
    DisconnectTargetFrameRate();
    if (m_ClockInstalled)
        SetEngineClockSource(m_PreviousClock);
}

void FrameDriver::SetRealTimeClock(const FrameDriverClock& clock)
{
    m_Clock = clock;
    // A deadline measured on the old clock means nothing on the new one; the next wait starts
    // afresh from its now.
    m_HasDeadline = false;
}

void FrameDriver::CallbackFramerateChange(int32_t framesPerSecond)
{
    m_RequestedFramesPerSecond = framesPerSecond;
    if (framesPerSecond <= 0)
    {
        const int32_t target = m_Hooks.applicationTargetFrameRate != nullptr ? m_Hooks.applicationTargetFrameRate() : 0;
        framesPerSecond = target >= 1 ? target : kFallbackFramesPerSecond;
    }
    if (framesPerSecond > kScreenMaximumFramesPerSecond)
        framesPerSecond = kScreenMaximumFramesPerSecond;
    // The processor count is read at this point, so a count set later takes effect with the next
    // rate change.
    m_ProcessTouchesBetweenFrames = framesPerSecond == kScreenMaximumFramesPerSecond && m_ProcessorCount > 1;
    // The rate now lies between 1 and 60, so the division below is valid and its result at least
    // 1, which leaves 0 free to mean the preferred rate. A rate of 45 gives 60 / 45 = 1.33, cut to
    // an interval of 1.
    m_FramesPerSecond = framesPerSecond;
    // The substitute for the missing call computes in floats and truncates, as the platform's does.
    m_FrameInterval = m_PreferredRateSupported
                          ? 0
                          : static_cast<int32_t>(static_cast<float>(kScreenMaximumFramesPerSecond) /
                                                 static_cast<float>(framesPerSecond));
}

void FrameDriver::SetPreferredRateSupported(bool supported)
{
    m_PreferredRateSupported = supported;
    // Passes the rate as it was asked for, not the effective one, so that a request of 0 or less
    // consults the application's target again.
    CallbackFramerateChange(m_RequestedFramesPerSecond);
}

double FrameDriver::GetTickPeriod() const
{
    // The interval decides when there is one: at a rate of 45 with interval 1 the period is 1/60
    // s, not 1/45 s.
    if (m_FrameInterval > 0)
        return m_FrameInterval / static_cast<double>(kScreenMaximumFramesPerSecond);
    return 1.0 / m_FramesPerSecond;
}

bool FrameDriver::Repaint()
{
    if (m_Hooks.prepareRepaint != nullptr)
        m_Hooks.prepareRepaint();
    if (m_Hooks.deliverShellEvents != nullptr)
        m_Hooks.deliverShellEvents();
    // Asked after the shell events, so that the answer can reflect what they changed. A paused
    // frame is not counted in m_FrameCount.
    if (m_Hooks.isPlayerPaused != nullptr && m_Hooks.isPlayerPaused())
        return false;
    if (m_Hooks.sampleInputDevices != nullptr)
        m_Hooks.sampleInputDevices();
    if (m_Hooks.playerFrame != nullptr)
        m_Hooks.playerFrame();
    else
        PlayerLoop();
    ++m_FrameCount;
    return true;
}

void FrameDriver::Tick()
{
    // This return has to come before the scope object, whose destructor would otherwise clear the
    // flag while the outer tick still runs.
    if (m_InsideTick)
        return;
    FrameDriverCpp::FlagScope paused(m_InsideTick);
    if (m_ResignedActive)
        return;
    Repaint();
    // Repaint's result is not consulted, so the pump also runs while the player is paused, though
    // not while resigned.
    if (m_ProcessTouchesBetweenFrames && m_Hooks.processTouchEvents != nullptr)
        m_Hooks.processTouchEvents();
}

void FrameDriver::WaitForNextTick()
{
    if (m_Mode == FrameDriverMode::Stepped)
    {
        const double fixed = m_Hooks.steppedFramePeriod != nullptr ? m_Hooks.steppedFramePeriod() : 0.0;
        m_SteppedClock += fixed > 0.0 ? fixed : GetTickPeriod();
        return;
    }
    const double period = GetTickPeriod();
    const double now = m_Clock.now();
    if (!m_HasDeadline)
    {
        m_NextDeadline = now;
        m_HasDeadline = true;
    }
    // Counted from the last deadline, not from now, so small delays do not add up. With a period
    // of 0.033 s and a deadline of 10.000, a now of 10.010 sleeps until 10.033, while a now of
    // 10.100 moves the deadline to 10.100 and ticks at once.
    m_NextDeadline += period;
    if (m_NextDeadline < now)
        m_NextDeadline = now; // late by more than a period: drop the missed ticks
    else
        m_Clock.sleepUntil(m_NextDeadline);
}

int64_t FrameDriver::Run(int64_t tickCount)
{
    // A stop asked for before the run is forgotten; one asked for during a tick lets that tick
    // finish.
    m_StopRequested = false;
    if (m_Mode == FrameDriverMode::RealTime)
    {
        // Periods count from the start of the run.
        m_NextDeadline = m_Clock.now();
        m_HasDeadline = true;
    }
    int64_t ticks = 0;
    while ((tickCount < 0 || ticks < tickCount) && !m_StopRequested)
    {
        // Real time runs its first tick at once, while stepped mode advances the clock before
        // every tick: Run(3) waits twice in the first and moves three periods in the second.
        if (ticks > 0 || m_Mode == FrameDriverMode::Stepped)
            WaitForNextTick();
        Tick();
        ++ticks;
    }
    return ticks;
}

void FrameDriver::ConnectTargetFrameRate()
{
    SetTargetFrameRateListener(&m_RateListener);
}

void FrameDriver::DisconnectTargetFrameRate()
{
    RemoveTargetFrameRateListener(&m_RateListener);
}

int32_t GetEngineTargetFrameRate()
{
    return GetTargetFrameRate();
}
