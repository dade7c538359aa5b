/*
 * Records pointer samples in a ring and searches them backwards from the newest on release.
 * Samples must come in rising time order, because both the spacing check and the search rely on
 * it.
 */
#include "Game/LevelRuntime/DragTrail.h"

#include "ScriptAPI/Time.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void DragTrail::Ctor(int32_t capacity)
{
    // At least one slot, since the ring's size is the divisor of every index.
    m_Samples.resize(capacity > 0 ? static_cast<size_t>(capacity) : 1u);
}

const DragTrail::Sample& DragTrail::At(int32_t i) const
{
    return m_Samples[static_cast<size_t>((m_First + i) % static_cast<int32_t>(m_Samples.size()))];
}

void DragTrail::Record(Vector3 screenPoint, Vector2 gridPoint)
{
    RecordAt(QuarnEngine::Time::get_realtimeSinceStartup(), screenPoint, gridPoint);
}

void DragTrail::RecordAt(float time, Vector3 screenPoint, Vector2 gridPoint)
{
    if (m_Count > 0 && time - At(m_Count - 1).time < kSampleInterval)
        return;
    const int32_t room = static_cast<int32_t>(m_Samples.size());
    if (m_Count == room)
    {
        m_First = (m_First + 1) % room; // the oldest gives way
        --m_Count;
    }
    m_Samples[static_cast<size_t>((m_First + m_Count) % room)] = Sample{time, screenPoint, gridPoint};
    ++m_Count;
}

Vector2 DragTrail::StableReleasePoint(Vector2 point)
{
    return StableReleasePointAt(QuarnEngine::Time::get_realtimeSinceStartup(), point);
}

Vector2 DragTrail::StableReleasePointAt(float now, Vector2 point)
{
    // The newest sample before the wobble window holds the candidate point.
    int32_t i = m_Count - 1;
    // With now = 10.00, samples from 9.92 on are passed over as wobble.
    while (i >= 0 && At(i).time >= now - kWobbleTime)
        --i;
    if (i < 0)
        return point;
    const Vector2 rested = At(i).gridPoint;
    if (rested == point)
        return point;
    // The rest lasts until the next sample. Point P sampled from 9.60 to 9.90, then Q at 9.93,
    // gives 0.33 s, above 0.25, so P is returned.
    const float leftAt = i + 1 < m_Count ? At(i + 1).time : now - kWobbleTime;
    int32_t first = i;
    while (first > 0 && At(first - 1).gridPoint == rested)
        --first;
    return leftAt - At(first).time > kRestTime ? rested : point;
}
} // namespace Brenvik
