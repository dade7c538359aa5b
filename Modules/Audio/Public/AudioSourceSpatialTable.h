#pragma once
// The audio manager's arrays of its sources' spatial rows, one row a source: its world position and
// matrix (written when its transform moves, rows found by transform), where it was at its last
// measurement, its rolloff distances, mode and doppler levels (written when they change), and what one
// loop over every row measures against the frame's listener (velocity, listener-relative position and
// velocity, distance, rolloff, doppler shift). A source takes its row's measurement of a pass once,
// which makes it the row's last; any other measurement is its own, written back into the row. A
// settled row's source skips its updates (see Settle). Threads: main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

class Transform;

class AudioSourceSpatialTable
{
public:
    static constexpr uint32_t kNoRow = UINT32_MAX;
    static constexpr float kSpeedOfSound = 340.0f; // metres a second
    static constexpr float kMinDopplerPitch = 0.000001f;
    static constexpr float kMinRolloffDistance = 0.000001f;
    // The rolloff modes the loop measures; a curve's rolloff is left to the source (attenuation 1 here).
    static constexpr int32_t kLogarithmicRolloff = 0;
    static constexpr int32_t kLinearRolloff = 1;

    // What every row of one pass is measured against.
    struct Frame
    {
        bool hasListener = false;
        Vector3f listenerPosition = Vector3f(0, 0, 0);
        Vector3f listenerVelocity = Vector3f(0, 0, 0);
        float invDeltaTime = 0.0f;
        float dopplerFactor = 1.0f;
        float rolloffScale = 1.0f;
        int32_t outputChannels = 2; // the kit's speaker mode as a channel count
        // What a source's update reads that is no row's: a change unsettles every row.
        Matrix4x4f listenerMatrix = Matrix4x4f::Identity;
        uint64_t voiceStateRevision = 0; // the kit's: channels ended, voices made virtual or real
        bool virtualizeEffects = false;
        bool hasPhysics = false; // a body's velocity is read only with the physics module
    };

    // The source's values the loop reads besides its positions.
    struct Settings
    {
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        int32_t rolloffMode = kLogarithmicRolloff;
        float dopplerLevel = 1.0f;         // the level set now
        float previousDopplerLevel = 0.0f; // the level of its last measurement, which the next one uses
        bool operator==(const Settings& other) const = default;
    };

    // Where the source is and was.
    struct Placement
    {
        Vector3f position = Vector3f(0, 0, 0);
        Vector3f previousPosition = Vector3f(0, 0, 0); // at its last measurement
        Matrix4x4f matrix = Matrix4x4f::Identity;      // local to world
    };

    // One row's measurement.
    struct Measured
    {
        Vector3f velocity = Vector3f(0, 0, 0);
        Vector3f relativePosition = Vector3f(0, 0, 1); // a unit vector without a listener
        Vector3f relativeVelocity = Vector3f(0, 0, 0);
        float distance = 0.0f;
        float attenuation = 1.0f;
        float dopplerShift = 1.0f; // the pitch factor before the spatial blend weighs it
    };

    // The velocity of a source that was at `previous` at its last measurement.
    static Vector3f MeasureVelocity(const Vector3f& position, const Vector3f& previous, float invDeltaTime)
    {
        return Vector3f((position.x - previous.x) * invDeltaTime, (position.y - previous.y) * invDeltaTime,
                        (position.z - previous.z) * invDeltaTime);
    }

    // The attenuation at the distance by the settings' rolloff mode (1 for a curve's, which is the
    // source's), with the manager's rolloff scale.
    static float Rolloff(float distance, const Settings& settings, float scale)
    {
        const float near = settings.minDistance;
        const float far = settings.maxDistance;
        const float scaled = scale != 1.0f && distance > near ? near + scale * (distance - near) : distance;
        const float logarithmic = near / std::max(scaled, kMinRolloffDistance);
        const float span = far - near;
        const float linearRatio = (far - distance) / span;
        const float linear = span > 0 ? linearRatio : 1.0f;
        const int32_t mode = settings.rolloffMode;
        const float rolloff = mode == kLogarithmicRolloff ? logarithmic : mode == kLinearRolloff ? linear : 1.0f;
        return std::clamp(rolloff, 0.0f, 1.0f);
    }

    // One source at the position, moving at the velocity, measured against the frame's listener (its
    // settings' previous doppler level is the one measured with): the one piece of code of the
    // measurement, which the loop runs in lanes of rows and a source measuring alone calls once. Both
    // sides of a choice are computed and one kept, so that the loop's copy vectorises; inline for it.
    template <bool kHasListener>
    static Measured MeasureOne(const Frame& frame, const Vector3f& position, const Vector3f& velocity,
                               const Settings& settings)
    {
        Measured measured;
        measured.velocity = velocity;
        // Without a listener the relative position is a unit vector and the distance 0.
        const float relativeX = kHasListener ? position.x - frame.listenerPosition.x : 0.0f;
        const float relativeY = kHasListener ? position.y - frame.listenerPosition.y : 0.0f;
        const float relativeZ = kHasListener ? position.z - frame.listenerPosition.z : 1.0f;
        const float relativeVelocityX = kHasListener ? velocity.x - frame.listenerVelocity.x : 0.0f;
        const float relativeVelocityY = kHasListener ? velocity.y - frame.listenerVelocity.y : 0.0f;
        const float relativeVelocityZ = kHasListener ? velocity.z - frame.listenerVelocity.z : 0.0f;
        measured.relativePosition = Vector3f(relativeX, relativeY, relativeZ);
        measured.relativeVelocity = Vector3f(relativeVelocityX, relativeVelocityY, relativeVelocityZ);
        const float distance =
            kHasListener ? std::sqrt(relativeX * relativeX + relativeY * relativeY + relativeZ * relativeZ) : 0.0f;
        measured.distance = distance;

        measured.attenuation = Rolloff(distance, settings, frame.rolloffScale);

        // The distance is this magnitude; without a listener the relative position is a unit vector.
        const float r = kHasListener ? distance : 1.0f;
        const float radialRatio =
            (relativeVelocityX * relativeX + relativeVelocityY * relativeY + relativeVelocityZ * relativeZ) / r;
        const float radialSpeed = r > 0 ? radialRatio : 0.0f;
        measured.dopplerShift = std::max(
            (kSpeedOfSound - frame.dopplerFactor * settings.previousDopplerLevel * radialSpeed) / kSpeedOfSound,
            kMinDopplerPitch);
        return measured;
    }

    // Where a source on the transform is: a root's position is its matrix's translation, bit for bit,
    // without a second look-up; a child's matrix is a product of its levels' matrices, rounded otherwise
    // than its walked position.
    static void ReadPlace(Transform& transform, Vector3f& position, Matrix4x4f& matrix);

    // A row for the owner (a source on the transform); rows never move while they are held.
    uint32_t AddRow(const void* owner, const Transform* transform, const Settings& settings,
                    const Placement& placement);
    void RemoveRow(uint32_t row);
    bool Owns(uint32_t row, const void* owner) const { return row < m_Owners.size() && m_Owners[row] == owner; }
    size_t GetRowCount() const { return m_Owners.size() - m_FreeRows.size(); }

    void SetSettings(uint32_t row, const Settings& settings);
    Settings GetSettings(uint32_t row) const;
    // The transform moved.
    void SetPlace(uint32_t row, const Vector3f& position, const Matrix4x4f& matrix);
    // The transform moved: every row of a source on it reads its place again.
    void TransformMoved(Transform& transform);
    // A measurement was made: its position is where the next one measures the velocity from.
    void SetPreviousPosition(uint32_t row, const Vector3f& position);
    Vector3f GetPosition(uint32_t row) const { return Vector3f(m_X[row], m_Y[row], m_Z[row]); }
    Vector3f GetPreviousPosition(uint32_t row) const
    {
        return Vector3f(m_PreviousX[row], m_PreviousY[row], m_PreviousZ[row]);
    }
    const Matrix4x4f& GetMatrix(uint32_t row) const { return m_Matrix[row]; }
    // Whether the row's place differs from its last measurement's, bit for bit.
    bool HasMoved(uint32_t row) const
    {
        return std::bit_cast<uint32_t>(m_X[row]) != std::bit_cast<uint32_t>(m_PreviousX[row]) ||
               std::bit_cast<uint32_t>(m_Y[row]) != std::bit_cast<uint32_t>(m_PreviousY[row]) ||
               std::bit_cast<uint32_t>(m_Z[row]) != std::bit_cast<uint32_t>(m_PreviousZ[row]);
    }

    // Every held row measured in one loop; each source may take its row's result until EndPass.
    // A frame unlike the last pass's (or a velocity that a source at rest would not measure as 0)
    // unsettles every row first.
    void Measure(const Frame& frame);
    void EndPass() { m_PassOpen = false; }
    // An update that measures every source alone: no row is taken in it.
    void SkipPass()
    {
        m_PassOpen = false;
        m_TakenCount = 0;
        UnsettleAll();
    }
    // The row's source left its channel as it found it in its last update: it skips its updates until
    // the row moves, its settings change, the source unsettles it (any change of its own) or a pass's
    // frame differs from the last (every row then unsettled).
    void Settle(uint32_t row)
    {
        if (row < m_Settled.size())
            m_Settled[row] = 1;
    }
    void Unsettle(uint32_t row)
    {
        if (row < m_Settled.size())
            m_Settled[row] = 0;
    }
    void UnsettleAll();
    bool IsSettled(uint32_t row) const { return row < m_Settled.size() && m_Settled[row] != 0; }
    // The settled row's source skips its update of the open pass, which then takes the row (its
    // measurement is the last one's); false when there is no pass, the row is not settled or taken.
    bool TakeSettled(uint32_t row)
    {
        if (!m_PassOpen || !IsSettled(row) || m_Taken[row] != 0)
            return false;
        m_Taken[row] = 1;
        ++m_TakenCount;
        return true;
    }
    // The row's measurement of the open pass, once; false when there is none to take. The row then
    // holds that measurement as the last: its position is the previous one, its level the previous level.
    bool TakeMeasured(uint32_t row, Measured& measured);
    // The row was measured otherwise: the open pass's result is not to be taken.
    void Forget(uint32_t row)
    {
        if (row < m_Taken.size())
        {
            m_Taken[row] = 1;
            m_Settled[row] = 0;
        }
    }
    const Frame& GetFrame() const { return m_Frame; }
    // How many rows the last update took (settled ones included).
    size_t GetTakenCount() const { return m_TakenCount; }

private:
    void Resize(size_t rows);
    template <bool kHasListener> void MeasureRows();

    Frame m_Frame;
    bool m_PassOpen = false;
    size_t m_TakenCount = 0;
    dynamic_array<const void*> m_Owners{kMemAudio};
    // The held rows by their transform, sorted by the transform's address.
    struct TransformRow
    {
        const Transform* transform;
        uint32_t row;
    };
    dynamic_array<TransformRow> m_RowsByTransform{kMemAudio};
    dynamic_array<uint32_t> m_FreeRows{kMemAudio};
    dynamic_array<uint8_t> m_Taken{kMemAudio};
    dynamic_array<uint8_t> m_Settled{kMemAudio};
    // Settings.
    dynamic_array<float> m_MinDistance{kMemAudio}, m_MaxDistance{kMemAudio}, m_DopplerLevel{kMemAudio},
        m_PreviousDopplerLevel{kMemAudio};
    dynamic_array<int32_t> m_RolloffMode{kMemAudio};
    // Placement, a coordinate an array so that the loop runs over lanes of rows.
    dynamic_array<float> m_X{kMemAudio}, m_Y{kMemAudio}, m_Z{kMemAudio};
    dynamic_array<float> m_PreviousX{kMemAudio}, m_PreviousY{kMemAudio}, m_PreviousZ{kMemAudio};
    dynamic_array<Matrix4x4f> m_Matrix{kMemAudio};
    // Measured.
    dynamic_array<float> m_VelocityX{kMemAudio}, m_VelocityY{kMemAudio}, m_VelocityZ{kMemAudio};
    dynamic_array<float> m_RelativeX{kMemAudio}, m_RelativeY{kMemAudio}, m_RelativeZ{kMemAudio};
    dynamic_array<float> m_RelativeVelocityX{kMemAudio}, m_RelativeVelocityY{kMemAudio}, m_RelativeVelocityZ{kMemAudio};
    dynamic_array<float> m_Distance{kMemAudio}, m_Attenuation{kMemAudio}, m_DopplerShift{kMemAudio};
};
