#pragma once
// The headless host's display link and frame driver, in place of the platform's display link and the
// application controller's repaint. Each tick runs one frame: the orientation request, the surface
// check and the keyboard, shell events, then, unless the player is paused, input sampling and the
// player loop; no frame runs while the application is resigned. Real time: ticks follow the steady
// clock at the preferred rate, and a late tick starts the next period from now (a display link drops
// missed refreshes too). Stepped (tests, batch runs): ticks run back to back and the engine clock
// advances exactly one period per tick from a whole second, where sums of binary fractions such as the
// fixed step stay exact (no per-frame autorelease pool). Main thread only.
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <cstdint>

enum class FrameDriverMode
{
    RealTime,
    Stepped,
};

// The shell's entry points that a frame calls; each may be null (skipped).
struct FrameDriverHooks
{
    // First: the engine's orientation request, the surface check and the keyboard.
    void (*prepareRepaint)() = nullptr;
    void (*deliverShellEvents)() = nullptr;
    bool (*isPlayerPaused)() = nullptr;
    void (*sampleInputDevices)() = nullptr;
    // One player frame; null runs PlayerLoop.
    void (*playerFrame)() = nullptr;
    // Pumps input already waiting between frames (only at the screen's maximum rate).
    void (*processTouchEvents)() = nullptr;
    // The application's target frame rate (scripts set it); null or below 1 means none.
    int32_t (*applicationTargetFrameRate)() = nullptr;
    // Stepped mode: the seconds each frame advances the engine clock (the player passes the fixed time
    // step, so that every frame runs exactly one fixed step); null, or a value that is not above 0,
    // takes one period of the frame rate.
    double (*steppedFramePeriod)() = nullptr;
};

// The real-time mode's clock, replaceable so that pacing can be checked without sleeping.
struct FrameDriverClock
{
    double (*now)() = nullptr;                  // seconds, monotonic
    void (*sleepUntil)(double seconds) = nullptr;
};

class FrameDriver
{
public:
    static constexpr int32_t kScreenMaximumFramesPerSecond = 60;
    static constexpr int32_t kFallbackFramesPerSecond = 30;

    explicit FrameDriver(FrameDriverMode mode, const FrameDriverHooks& hooks = {});
    // Gives the engine clock back to the source it replaced when stepping; disconnects the target
    // frame rate from it.
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // The rate scripts asked for: 0 or less uses the application's target frame rate (30 when that
    // is below 1); above the screen's maximum it is clamped to the maximum. Without the system's
    // preferred-rate call the link gets a frame interval instead (below).
    void CallbackFramerateChange(int32_t framesPerSecond);
    // The rate asked for, after the fallback and the clamp.
    int32_t GetFramesPerSecond() const { return m_FramesPerSecond; }
    // Whether the system has the display link's preferred-rate call (from 10.0 on; the shell tells
    // the driver at start-up). Without it a rate sets a frame interval of (int)(60.0f / rate)
    // screen refreshes, so 25 and 30 both run at 30 per second. The current rate is applied again.
    void SetPreferredRateSupported(bool supported);
    // Screen refreshes per tick, or 0 while the preferred rate is in effect.
    int32_t GetFrameInterval() const { return m_FrameInterval; }
    // Seconds from one tick to the next: the interval's refreshes, else one period of the rate.
    double GetTickPeriod() const;
    // Set when the rate is the screen's maximum on a machine with more than one processor.
    bool ProcessesTouchesBetweenFrames() const { return m_ProcessTouchesBetweenFrames; }
    // The processor count the input-pump rule reads (the machine's by default; tests set it).
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }

    // The application lost or regained focus: no frame runs while resigned.
    void SetResignedActive(bool resigned) { m_ResignedActive = resigned; }
    bool IsResignedActive() const { return m_ResignedActive; }

    // One display-link tick: repaint unless resigned, then the input pump. Re-entry (a frame that
    // ticks the link again) is ignored, as a paused display link delivers nothing.
    void Tick();
    // One frame: the repaint's preparation, shell events, then input and the player frame unless the
    // player is paused.
    // Returns whether the player frame ran.
    bool Repaint();

    // Runs tickCount ticks paced by the mode; a negative count runs until RequestStop. Returns the
    // number of ticks run.
    int64_t Run(int64_t tickCount);
    void RequestStop() { m_StopRequested = true; }

    FrameDriverMode GetMode() const { return m_Mode; }
    int64_t GetFrameCount() const { return m_FrameCount; } // player frames run
    void SetRealTimeClock(const FrameDriverClock& clock);
    // The stepped mode's engine clock: seconds it reads now (tests, diagnostics).
    double GetSteppedClock() const { return m_SteppedClock; }

    // Makes every change of the engine's target frame rate reach CallbackFramerateChange at once, as
    // the platform's display link hears them; the engine has one listener, so connecting replaces
    // any other. Disconnecting (or destroying the driver) removes the listener only if it is this
    // driver's.
    void ConnectTargetFrameRate();
    void DisconnectTargetFrameRate();

private:
    void WaitForNextTick();

    FrameDriverMode m_Mode;
    FrameDriverHooks m_Hooks;
    FrameDriverClock m_Clock;
    int32_t m_FramesPerSecond = kFallbackFramesPerSecond;
    int32_t m_RequestedFramesPerSecond = -1; // as last asked, before the fallback
    bool m_PreferredRateSupported = true;
    int32_t m_FrameInterval = 0;
    int32_t m_ProcessorCount;
    bool m_ProcessTouchesBetweenFrames = false;
    bool m_ResignedActive = false;
    bool m_InsideTick = false; // the paused display link
    bool m_StopRequested = false;
    bool m_ClockInstalled = false;
    // Stepped: the engine clock reads m_SteppedClock through m_SteppedClockSource while this lives.
    double m_SteppedClock = 0.0;
    EngineClockSource m_SteppedClockSource;
    const EngineClockSource* m_PreviousClock = nullptr;
    TargetFrameRateListener m_RateListener;
    bool m_HasDeadline = false;
    double m_NextDeadline = 0.0; // real time: when the next tick is due
    int64_t m_FrameCount = 0;
};

// The engine's target frame rate, as the applicationTargetFrameRate hook reads it.
int32_t GetEngineTargetFrameRate();
