#pragma once
// The audio manager's table of its sources' spatial rows, one per source that measured itself: the
// settings the measurement reads (written by the source when they change), the positions and
// velocities the source gathers before the manager's update of its sources, and what one loop over
// all gathered rows measures against the frame's listener (distance, rolloff, doppler). A source
// takes its row's measurement once; a later measurement of the same update is its own.
// Threads: main thread.
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

class AudioSourceSpatialTable
{
public:
    static constexpr uint32_t kNoRow = UINT32_MAX;
    static constexpr float kSpeedOfSound = 340.0f; // metres a second
    static constexpr float kMinDopplerPitch = 0.000001f;
    static constexpr float kMinRolloffDistance = 0.000001f;
    static constexpr int32_t kLogarithmicRolloff = 0;
    static constexpr int32_t kLinearRolloff = 1;
    static constexpr int32_t kCurveRolloff = 2;

    // What every row of one update is measured against.
    struct Frame
    {
        bool hasListener = false;
        Vector3f listenerPosition = Vector3f(0, 0, 0);
        Vector3f listenerVelocity = Vector3f(0, 0, 0);
        float invDeltaTime = 0.0f;
        float dopplerFactor = 1.0f;
        float rolloffScale = 1.0f;
        int32_t outputChannels = 2;
    };

    // The source's settings the row keeps.
    struct Settings
    {
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        int32_t rolloffMode = kLogarithmicRolloff;
        float dopplerLevel = 1.0f;
        bool mute = false;
        int32_t priority = 128;
    };

    // What the source gathers for one measurement.
    struct Gathered
    {
        Vector3f position = Vector3f(0, 0, 0);
        Vector3f previousPosition = Vector3f(0, 0, 0);
        bool hasBodyVelocity = false;
        Vector3f bodyVelocity = Vector3f(0, 0, 0);
        float previousDopplerLevel = 0.0f; // the doppler level of the previous measurement
    };

    // One row's measurement. A curve rolloff is left to the source (attenuation 1 here).
    struct Measured
    {
        Vector3f velocity = Vector3f(0, 0, 0);
        Vector3f relativePosition = Vector3f(0, 0, 1);
        Vector3f relativeVelocity = Vector3f(0, 0, 0);
        float distance = 0.0f;
        float attenuation = 1.0f;
        float dopplerShift = 1.0f; // the pitch factor before the spatial blend weighs it
    };

    // The rolloff factor at distance d of the logarithmic and linear modes, [0, 1]; 1 for other modes.
    static float Rolloff(int32_t mode, float minDistance, float maxDistance, float d, float rolloffScale)
    {
        float value = 1.0f;
        if (mode == kLogarithmicRolloff)
        {
            if (rolloffScale != 1.0f && d > minDistance)
                d = minDistance + rolloffScale * (d - minDistance);
            value = minDistance / std::max(d, kMinRolloffDistance);
        }
        else if (mode == kLinearRolloff && maxDistance - minDistance > 0)
            value = (maxDistance - d) / (maxDistance - minDistance);
        return std::clamp(value, 0.0f, 1.0f);
    }

    // One row's measurement; the table's loop is this over every gathered row.
    static Measured Measure(const Frame& frame, const Settings& settings, const Gathered& gathered);

    // A row for the owner (a source), its settings written; rows never move while they are held.
    uint32_t AddRow(const void* owner, const Settings& settings);
    void RemoveRow(uint32_t row);
    bool Owns(uint32_t row, const void* owner) const { return row < m_Owners.size() && m_Owners[row] == owner; }
    size_t GetRowCount() const { return m_Owners.size() - m_FreeRows.size(); }

    void SetSettings(uint32_t row, const Settings& settings);
    Settings GetSettings(uint32_t row) const;
    bool HoldsSettings(uint32_t row, const Settings& settings) const;

    // --- the manager's update of its sources ---
    // The frame of the update; rows gathered after this are measured by MeasureGathered.
    void BeginPass(const Frame& frame);
    void Gather(uint32_t row, const Gathered& gathered);
    // Every row gathered in this pass measured in one loop.
    void MeasureGathered();
    // The pass is over: nothing gathered in it is taken any more.
    void EndPass();
    // Takes the row's measurement of this pass once; false when it has none to give.
    bool TakeMeasured(uint32_t row, Measured& measured);
    // A measurement made outside the pass, kept in the row so it shows what the source holds.
    void Store(uint32_t row, const Gathered& gathered, const Measured& measured);

    // --- what tests read ---
    const Frame& GetFrame() const { return m_Frame; }
    Gathered GetGathered(uint32_t row) const;
    Measured GetMeasured(uint32_t row) const;
    // Whether the row was gathered in the last pass (or the one running).
    bool WasGatheredInLastPass(uint32_t row) const { return row < m_GatheredPass.size() && m_GatheredPass[row] == m_LastPass; }

private:
    void Resize(size_t rows);

    Frame m_Frame;
    uint32_t m_Pass = 0;                 // odd while a pass runs; a row never gathered holds 0
    uint32_t m_LastPass = UINT32_MAX;    // the pass begun last
    dynamic_array<const void*> m_Owners{kMemAudio};
    dynamic_array<uint32_t> m_FreeRows{kMemAudio};
    dynamic_array<uint32_t> m_GatheredRows{kMemAudio};
    dynamic_array<uint32_t> m_GatheredPass{kMemAudio};
    dynamic_array<uint8_t> m_Taken{kMemAudio};
    // Settings.
    dynamic_array<float> m_MinDistance{kMemAudio}, m_MaxDistance{kMemAudio}, m_DopplerLevel{kMemAudio};
    dynamic_array<int32_t> m_RolloffMode{kMemAudio}, m_Priority{kMemAudio};
    dynamic_array<uint8_t> m_Mute{kMemAudio};
    // Gathered.
    dynamic_array<Vector3f> m_Position{kMemAudio}, m_PreviousPosition{kMemAudio}, m_BodyVelocity{kMemAudio};
    dynamic_array<uint8_t> m_HasBodyVelocity{kMemAudio};
    dynamic_array<float> m_PreviousDopplerLevel{kMemAudio};
    // Measured.
    dynamic_array<Vector3f> m_Velocity{kMemAudio}, m_RelativePosition{kMemAudio}, m_RelativeVelocity{kMemAudio};
    dynamic_array<float> m_Distance{kMemAudio}, m_Attenuation{kMemAudio}, m_DopplerShift{kMemAudio};
};
