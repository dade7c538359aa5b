#pragma once
// TimeManager (class ID 5): the game's clocks. The per-frame clock advances once per frame by the
// real time elapsed (capped and scaled), the fixed-step clock follows it in steps of the fixed
// timestep, and the active clock is whichever of the two the code now running should see: the
// fixed one inside a fixed step, the per-frame one otherwise. Frame counters, the time scale and
// the two caps on a step live here too. A global game manager in slot 7 of the manager table.
//
// Time is read from the engine clock (Runtime/Utilities/TimeSinceStartup.h).
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <cstdint>

// One set of clock values.
struct TimeHolder
{
    double m_CurFrameTime = 0.0;   // seconds
    double m_LastFrameTime = 0.0;  // before the last advance
    double m_UnscaledTime = 0.0;   // real time of the current step since the last reset
    float m_DeltaTime = 0.0f;      // scaled step length
    float m_UnscaledDeltaTime = 0.0f;
    float m_SmoothDeltaTime = 0.0f;
    float m_SmoothingWeight = 0.0f; // bias correction of the smoothing: 0 after a reset, tends to 1
    float m_InvDeltaTime = 0.0f;
};

class TimeManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale", "Maximum Particle Timestep".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 0.33333334f;
    static constexpr float kDefaultMaximumParticleTimestep = 0.03f;
    static constexpr float kMinimumFixedTimestep = 0.0001f;
    static constexpr float kMaximumFixedTimestep = 10.0f;
    static constexpr int kFrameStartHistorySize = 100;

    // Frame events the player loop reports.
    enum FrameEvent : int32_t
    {
        kFrameStart = 0,
        kFrameEnd = 1,
    };

    // Zeroed clocks, fixed timestep 0.02, then a time reset with the nominal delta while playing.
    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // --- the virtual operation appended to the game manager's ---
    // Advances the per-frame clock; once per frame, from the Initialization phase.
    virtual void Update();

    // --- overrides ---
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Fixed timestep into [0.0001, 10]; both caps raised to at least the fixed timestep; a negative
    // time scale becomes 0 and a NaN or infinite one 1.
    void CheckConsistency() override;
    // The four serialized settings to their defaults.
    void Reset() override;

    // --- the frame ---
    // The FixedUpdate loop condition: true (and the active clock is the fixed one) while another
    // fixed step is due; false ends the fixed steps of the frame and restores the per-frame clock.
    // A frame takes at most floor(maximum step / fixed step) + 1 advancing steps, whatever the
    // scale; the steps still due past that are skipped.
    bool StepFixedTime();
    // The same test without side effects.
    bool IsFixedStepPending() const;
    // Frame time and counters to 0. With nominalDelta the first delta reads 0.02 (as while
    // playing), without it 0.
    void ResetTime(bool nominalDelta);
    // A scene load completed: time since level load restarts, and the next frame keeps the time.
    void DidLoadScene();
    // Pause or resume: the next advancing frame takes the nominal step instead of the real one.
    void SetFirstFrameAfterPause() { m_FirstFrameAfterPause = true; }
    // kFrameStart records the frame's start; kFrameEnd gives the frame's spare time to the script
    // runtime's incremental collector. Other events do nothing.
    void OnFrameEvent(int32_t event);
    // The time left in this frame against the shortest recent frame interval, in nanoseconds as the
    // incremental collector takes it; 0 until the ring holds 99 frame starts.
    int64_t GetFrameSpareTimeNanoseconds() const;

    // --- settings ---
    // Negative, NaN and infinite scales are refused (logged; the scale is kept): stored, they would
    // poison every later time. Zero freezes game time; any finite value above is kept (a frame's
    // advance saturates at the largest float, and its fixed steps stay bounded).
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    void SetFixedDeltaTime(float step) { m_FixedTime.m_DeltaTime = step; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float step) { m_MaximumTimestep = step; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    void SetMaximumParticleDeltaTime(float step) { m_MaximumParticleTimestep = step; }

    // --- what scripts and engine readers see (the active clock unless said otherwise) ---
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    double GetTimeSinceSceneLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadTimeOffset; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.m_UnscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.m_UnscaledDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    double GetFrameTime() const { return m_DynamicTime.m_CurFrameTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    bool IsInFixedTimeStep() const { return m_IsInFixedTimeStep; }
    bool IsFirstFixedFrameAfterReset() const { return m_FirstFixedFrameAfterReset; }
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    // Engine clock minus the clock at the last time reset.
    double GetRealtimeSinceStartup() const;

protected:
    ~TimeManager() override = default;

private:
    // The most advancing fixed steps one frame may take (a double: NaN settings give NaN).
    double GetFixedStepLimit() const;
    // Moves the fixed clock past the steps the limit left undone, to within one step of the frame.
    void DropFixedStepBacklog();

    TimeHolder m_FixedTime;   // its m_DeltaTime is the fixed timestep
    TimeHolder m_DynamicTime; // the per-frame clock
    TimeHolder m_ActiveTime;  // a copy of one of the two
    bool m_FirstFrameAfterReset = false;
    bool m_FirstFrameAfterPause = false;
    bool m_FirstFixedFrameAfterReset = false;
    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0; // per-frame stamp of render caches
    // Engine clock at which the frame time would be 0: clock − m_ZeroTime − frame time is the real
    // time since the last frame.
    double m_ZeroTime = 0.0;
    double m_RealZeroTime = 0.0; // engine clock at the last reset
    double m_LevelLoadTimeOffset = 0.0;
    bool m_IsInFixedTimeStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = kDefaultMaximumTimestep;
    float m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
    double m_FrameStartClock = 0.0;
    double m_FrameStartHistory[kFrameStartHistorySize] = {};
    int32_t m_FrameStartNewest = 0; // the ring slot the last frame start wrote
    int32_t m_FixedStepsThisFrame = 0; // advancing fixed steps since the last frame advance
};

// The time manager of the manager table (slot 7); it must exist.
TimeManager& GetTimeManager();
// Null when the table holds none.
TimeManager* GetTimeManagerIfExists();
