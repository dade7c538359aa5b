/*
 * Stores drag samples in a ring and looks back through them on release. AddSampleAt overwrites the
 * oldest slot once the ring is full, GetSample counts back from the newest, and GetStablePosition
 * uses it to find a rested point.
 */
#include "Game/Input/PointerHistory.h"

#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Vector2;

void PointerHistory::Clear()
{
    writeIndex = 0;
    count = 0;
}

void PointerHistory::AddSample(float screenX, float screenY, float gridX, float gridY)
{
    AddSampleAt(QuarnEngine::Time::get_realtimeSinceStartup(), screenX, screenY, gridX, gridY);
}

void PointerHistory::AddSampleAt(double now, float screenX, float screenY, float gridX, float gridY)
{
    // lastSampleTime survives Clear, so the spacing also holds between the last sample before it
    // and the first after it.
    if (now - lastSampleTime < kMinimumInterval)
        return;
    lastSampleTime = now;
    samples[static_cast<size_t>(writeIndex)] = PointerSample{screenX, screenY, gridX, gridY, now};
    writeIndex = (writeIndex + 1) % kCapacity;
    count = std::min(count + 1, kCapacity);
}

PointerSample PointerHistory::GetSample(int32_t back) const
{
    if (count == 0)
        return PointerSample{};
    back = std::min(std::clamp(back, 0, kCapacity - 1), count - 1);
    // Adding the capacity keeps the slot from going negative: writeIndex 0 and back 0 give -1,
    // then 31.
    return samples[static_cast<size_t>(((writeIndex - 1 - back) % kCapacity + kCapacity) % kCapacity)];
}

bool PointerHistory::Approximately(Vector2 a, Vector2 b)
{
    return Ostrevan::VectorExtensions::Approximately(a, b);
}

Vector2 PointerHistory::GetStablePosition(Vector2 defaultScreenPosition)
{
    if (count < 2)
        return defaultScreenPosition;
    const PointerSample latest = GetSample(0);
    int32_t i = 1;
    // Stops at the newest sample more than 0.08 s older than the latest one; i reaches count if
    // there is none.
    while (i < count && !(latest.time - GetSample(i).time > kReleaseWindow))
        ++i;
    const PointerSample a = GetSample(i - 1);
    const PointerSample b = GetSample(i);
    double rest = b.time - a.time;
    // The bound matters: past the end GetSample would return b itself and match it.
    if (i + 1 < count && Approximately(GetSample(i + 1).Grid(), b.Grid()))
    {
        int32_t oldest = i + 1;
        while (oldest + 1 < count && Approximately(GetSample(oldest + 1).Grid(), b.Grid()))
            ++oldest;
        // With samples at 0, 0.1, 0.2 and 0.3 s on one grid point and at 0.36 and 0.4 s on
        // another, b is the one at 0.3, a the one at 0.36, and the rest is 0.36 s, so b's screen
        // point is returned.
        rest = a.time - GetSample(oldest).time;
    }
    if (rest > kRestTime && !Approximately(latest.Grid(), b.Grid()))
    {
        QuarnEngine::Debug::Log(SCRIPT_STR("Pointer history: the release drifted off a rested grid point; "
                                           "placed where it rested"));
        return b.Screen();
    }
    return defaultScreenPosition;
}
} // namespace Brenvik
