/*
 * Keeps one row per audio source in parallel columns and measures all rows against the listener in
 * one loop. Writing a row's settings or place clears its settled flag; Measure then fills the
 * output columns and opens a pass, in which a source takes its row through TakeMeasured or
 * TakeSettled. TakeMeasured also copies the current position and doppler level into the previous
 * ones, from which the next pass works. Freed rows are reused through a free list, and a second
 * array sorted by transform address lets one moved transform update every row on it.
 */
#include "Modules/Audio/Public/AudioSourceSpatialTable.h"

#include "Runtime/BaseClasses/Transform/Transform.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace AudioSourceSpatialTableCpp
{
// std::less gives a total order even over unrelated pointers, which the built-in < does not
// promise. AddRow and TransformMoved must sort and search by the same order, or the search would
// miss rows.
bool Before(const void* a, const void* b)
{
    return std::less<const void*>()(a, b);
}

// Compares representations, not values: 0.0 and -0.0 count as different, while a NaN equals itself
// if its bits are unchanged. With == an unchanged NaN in the frame would unsettle every row on
// each pass.
bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// The frames give every settled source's update the same inputs besides its row's. The time step is
// not one: a source at rest measures a velocity of +0 with any finite, non-negative step.
bool SameFrame(const AudioSourceSpatialTable::Frame& a, const AudioSourceSpatialTable::Frame& b)
{
    // A field added to Frame that a source's update reads has to be compared here too, or settled
    // sources would go on skipping after it changes. The memcmp applies the same bitwise rule to
    // the matrix.
    return a.hasListener == b.hasListener && SameBits(a.listenerPosition, b.listenerPosition) &&
           SameBits(a.listenerVelocity, b.listenerVelocity) && SameBits(a.dopplerFactor, b.dopplerFactor) &&
           SameBits(a.rolloffScale, b.rolloffScale) && a.outputChannels == b.outputChannels &&
           std::memcmp(a.listenerMatrix.m_Data, b.listenerMatrix.m_Data, sizeof(a.listenerMatrix.m_Data)) == 0 &&
           a.voiceStateRevision == b.voiceStateRevision && a.virtualizeEffects == b.virtualizeEffects &&
           a.hasPhysics == b.hasPhysics;
}
} // namespace AudioSourceSpatialTableCpp

void AudioSourceSpatialTable::ReadPlace(Transform& transform, Vector3f& position, Matrix4x4f& matrix)
{
    matrix = transform.GetLocalToWorldMatrix();
    position = transform.GetParent() == nullptr ? matrix.GetPosition() : transform.GetPosition();
}

// Grows all columns together, because one row index addresses every one of them and MeasureRows
// runs each to the same count.
void AudioSourceSpatialTable::Resize(size_t rows)
{
    m_Owners.resize_initialized(rows, nullptr);
    // A new row counts as taken, since its output columns hold no measurement until the next
    // Measure, which clears the flag.
    m_Taken.resize_initialized(rows, uint8_t{1});
    m_Settled.resize_initialized(rows, uint8_t{0});
    m_RolloffMode.resize_initialized(rows, kLogarithmicRolloff);
    m_Matrix.resize_initialized(rows, Matrix4x4f::Identity);
    for (auto* column : {&m_MinDistance, &m_MaxDistance, &m_DopplerLevel, &m_PreviousDopplerLevel, &m_Distance,
                         &m_Attenuation, &m_DopplerShift})
        column->resize_initialized(rows, 0.0f);
    for (auto* column : {&m_X, &m_Y, &m_Z, &m_PreviousX, &m_PreviousY, &m_PreviousZ, &m_VelocityX, &m_VelocityY})
        column->resize_initialized(rows, 0.0f);
    for (auto* column : {&m_VelocityZ, &m_RelativeX, &m_RelativeY, &m_RelativeZ, &m_RelativeVelocityX,
                         &m_RelativeVelocityY, &m_RelativeVelocityZ})
        column->resize_initialized(rows, 0.0f);
}

// Takes the most recently freed row first: after rows 2 and 5 are removed in that order, the next
// source gets 5 and the one after it 2. The columns grow only when no row is free. The transform
// serves purely as a sort key here and is not dereferenced.
uint32_t AudioSourceSpatialTable::AddRow(const void* owner, const Transform* transform, const Settings& settings,
                                         const Placement& placement)
{
    using AudioSourceSpatialTableCpp::Before;
    uint32_t row;
    if (!m_FreeRows.empty())
    {
        row = m_FreeRows.back();
        m_FreeRows.pop_back();
    }
    else
    {
        row = static_cast<uint32_t>(m_Owners.size());
        Resize(m_Owners.size() + 1);
    }
    m_Owners[row] = owner;
    // A reused row may still hold its former owner's results, so within an open pass the new owner
    // must not take them.
    m_Taken[row] = 1;
    m_Settled[row] = 0;
    const TransformRow entry{transform, row};
    // upper_bound places the entry after those with the same transform, so one transform's rows
    // stay next to each other, as the walk in TransformMoved requires.
    const auto at =
        std::upper_bound(m_RowsByTransform.begin(), m_RowsByTransform.end(), entry,
                         [](const TransformRow& a, const TransformRow& b) { return Before(a.transform, b.transform); });
    m_RowsByTransform.insert(at, entry);
    SetSettings(row, settings);
    SetPlace(row, placement.position, placement.matrix);
    SetPreviousPosition(row, placement.previousPosition);
    return row;
}

void AudioSourceSpatialTable::RemoveRow(uint32_t row)
{
    // Covers kNoRow and a second removal. Pushing a row onto the free list twice would later hand
    // it to two sources.
    if (row >= m_Owners.size() || m_Owners[row] == nullptr)
        return;
    m_Owners[row] = nullptr;
    m_Taken[row] = 1;
    m_Settled[row] = 0;
    // The list is sorted by transform, not by row, so the entry is searched for from the start; a
    // held row has exactly one.
    for (size_t i = 0; i < m_RowsByTransform.size(); ++i)
        if (m_RowsByTransform[i].row == row)
        {
            m_RowsByTransform.erase(m_RowsByTransform.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    // A free row stays in the loop's range, its results unread, until a new source takes it.
    m_FreeRows.push_back(row);
}

// Overwrites both doppler levels, so a caller changing a single value has to pass the others back
// as they were, for instance from GetSettings.
void AudioSourceSpatialTable::SetSettings(uint32_t row, const Settings& settings)
{
    m_MinDistance[row] = settings.minDistance;
    m_MaxDistance[row] = settings.maxDistance;
    m_RolloffMode[row] = settings.rolloffMode;
    m_DopplerLevel[row] = settings.dopplerLevel;
    m_PreviousDopplerLevel[row] = settings.previousDopplerLevel;
    m_Settled[row] = 0;
}

AudioSourceSpatialTable::Settings AudioSourceSpatialTable::GetSettings(uint32_t row) const
{
    Settings settings;
    settings.minDistance = m_MinDistance[row];
    settings.maxDistance = m_MaxDistance[row];
    settings.rolloffMode = m_RolloffMode[row];
    settings.dopplerLevel = m_DopplerLevel[row];
    settings.previousDopplerLevel = m_PreviousDopplerLevel[row];
    return settings;
}

// Leaves the previous position alone, so that the move shows up as velocity in the next pass.
void AudioSourceSpatialTable::SetPlace(uint32_t row, const Vector3f& position, const Matrix4x4f& matrix)
{
    m_X[row] = position.x;
    m_Y[row] = position.y;
    m_Z[row] = position.z;
    m_Matrix[row] = matrix;
    m_Settled[row] = 0;
}

void AudioSourceSpatialTable::TransformMoved(Transform& transform)
{
    using AudioSourceSpatialTableCpp::Before;
    const TransformRow key{&transform, 0};
    // lower_bound gives the first of the transform's entries. Landing on the end or on another
    // address means that no source sits on this transform.
    auto at =
        std::lower_bound(m_RowsByTransform.begin(), m_RowsByTransform.end(), key,
                         [](const TransformRow& a, const TransformRow& b) { return Before(a.transform, b.transform); });
    if (at == m_RowsByTransform.end() || at->transform != &transform)
        return;
    Vector3f position;
    Matrix4x4f matrix;
    ReadPlace(transform, position, matrix);
    // The place is read once, above, and shared by all the rows on the transform.
    for (; at != m_RowsByTransform.end() && at->transform == &transform; ++at)
        SetPlace(at->row, position, matrix);
}

// Passing the row's current position makes the next measured velocity zero, which suits a jump
// that should not be heard as motion.
void AudioSourceSpatialTable::SetPreviousPosition(uint32_t row, const Vector3f& position)
{
    m_PreviousX[row] = position.x;
    m_PreviousY[row] = position.y;
    m_PreviousZ[row] = position.z;
    m_Settled[row] = 0;
}

void AudioSourceSpatialTable::UnsettleAll()
{
    for (size_t i = 0; i < m_Settled.size(); ++i)
        m_Settled[i] = 0;
}

void AudioSourceSpatialTable::Measure(const Frame& frame)
{
    using AudioSourceSpatialTableCpp::SameFrame;
    // The comparison needs the last pass's frame, so it comes before m_Frame is overwritten. A
    // source at rest has a displacement of +0: times an infinite or NaN factor that gives NaN, and
    // times a negative one -0, so its last result would no longer hold.
    if (!SameFrame(frame, m_Frame) || !std::isfinite(frame.invDeltaTime) || std::signbit(frame.invDeltaTime))
        UnsettleAll();
    m_Frame = frame;
    m_PassOpen = true;
    // The listener test is made once here and passed as a template argument, which keeps a branch
    // on it out of the row loop.
    if (frame.hasListener)
        MeasureRows<true>();
    else
        MeasureRows<false>();
    // With the outputs now fresh, every row may be taken again and the count starts over for this
    // pass.
    for (size_t i = 0; i < m_Taken.size(); ++i)
        m_Taken[i] = 0;
    m_TakenCount = 0;
}

template <bool kHasListener> void AudioSourceSpatialTable::MeasureRows()
{
    const size_t rows = m_Owners.size();
    const Frame frame = m_Frame;
    const float* __restrict x = m_X.data();
    const float* __restrict y = m_Y.data();
    const float* __restrict z = m_Z.data();
    const float* __restrict px = m_PreviousX.data();
    const float* __restrict py = m_PreviousY.data();
    const float* __restrict pz = m_PreviousZ.data();
    const float* __restrict minDistance = m_MinDistance.data();
    const float* __restrict maxDistance = m_MaxDistance.data();
    // This is the level of the last measurement, not the one set now. If the level goes from 1 to
    // 0 while the previous level is still 1, this pass measures with 1; TakeMeasured then copies
    // the 0 over for the next.
    const float* __restrict dopplerLevel = m_PreviousDopplerLevel.data();
    const int32_t* __restrict mode = m_RolloffMode.data();
    float* __restrict vx = m_VelocityX.data();
    float* __restrict vy = m_VelocityY.data();
    float* __restrict vz = m_VelocityZ.data();
    float* __restrict rx = m_RelativeX.data();
    float* __restrict ry = m_RelativeY.data();
    float* __restrict rz = m_RelativeZ.data();
    float* __restrict rvx = m_RelativeVelocityX.data();
    float* __restrict rvy = m_RelativeVelocityY.data();
    float* __restrict rvz = m_RelativeVelocityZ.data();
    float* __restrict distanceOut = m_Distance.data();
    float* __restrict attenuationOut = m_Attenuation.data();
    float* __restrict shiftOut = m_DopplerShift.data();
    // Every column is an array of its own: no row's writes reach another row's reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (size_t i = 0; i < rows; ++i)
    {
        const Vector3f position(x[i], y[i], z[i]);
        // With a listener at rest at the origin, a source going from x = 1.0 to 1.5 at
        // invDeltaTime 60 has a velocity of 30. At a doppler factor and level of 1 its shift is
        // (340 - 30) / 340, about 0.91, and with a minimum distance of 1 and a rolloff scale of 1
        // its logarithmic attenuation is 1 / 1.5, about 0.67.
        const Vector3f velocity = MeasureVelocity(position, Vector3f(px[i], py[i], pz[i]), frame.invDeltaTime);
        Settings settings;
        settings.minDistance = minDistance[i];
        settings.maxDistance = maxDistance[i];
        settings.rolloffMode = mode[i];
        // The current dopplerLevel keeps its default, because MeasureOne reads only the previous
        // one.
        settings.previousDopplerLevel = dopplerLevel[i];
        const Measured measured = MeasureOne<kHasListener>(frame, position, velocity, settings);
        vx[i] = measured.velocity.x;
        vy[i] = measured.velocity.y;
        vz[i] = measured.velocity.z;
        rx[i] = measured.relativePosition.x;
        ry[i] = measured.relativePosition.y;
        rz[i] = measured.relativePosition.z;
        rvx[i] = measured.relativeVelocity.x;
        rvy[i] = measured.relativeVelocity.y;
        rvz[i] = measured.relativeVelocity.z;
        distanceOut[i] = measured.distance;
        attenuationOut[i] = measured.attenuation;
        shiftOut[i] = measured.dopplerShift;
    }
}

bool AudioSourceSpatialTable::TakeMeasured(uint32_t row, Measured& measured)
{
    // On false the caller's measured is left untouched and the row unchanged, so the source has to
    // measure itself.
    if (!m_PassOpen || row >= m_Owners.size() || m_Taken[row] != 0)
        return false;
    m_Taken[row] = 1;
    ++m_TakenCount;
    // Makes this place the start of the next velocity. A row that is not taken keeps its older
    // previous position unless SetPreviousPosition writes it.
    m_PreviousX[row] = m_X[row];
    m_PreviousY[row] = m_Y[row];
    m_PreviousZ[row] = m_Z[row];
    m_PreviousDopplerLevel[row] = m_DopplerLevel[row];
    measured.velocity = Vector3f(m_VelocityX[row], m_VelocityY[row], m_VelocityZ[row]);
    measured.relativePosition = Vector3f(m_RelativeX[row], m_RelativeY[row], m_RelativeZ[row]);
    measured.relativeVelocity = Vector3f(m_RelativeVelocityX[row], m_RelativeVelocityY[row], m_RelativeVelocityZ[row]);
    measured.distance = m_Distance[row];
    measured.attenuation = m_Attenuation[row];
    measured.dopplerShift = m_DopplerShift[row];
    return true;
}
