#pragma once
// DragTrail: the recent path of a dragging pointer, at most one sample per 1/31 s in a ring of fixed room,
// each sample its time, screen point and grid point. On release it answers whether a last-moment wobble
// moved the pointer off a grid point it had rested on: when the samples of the last 0.08 s left a grid
// point held for more than 0.25 s before them, that point is the release point. Times are seconds of
// the unscaled clock unless given. Main thread only.
#include "ScriptAPI/Vector2.h"
#include "ScriptAPI/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
class DragTrail final : public System::Object
{
    SCRIPT_CLASS(DragTrail, System::Object)

public:
    static constexpr float kSampleInterval = 1.0f / 31.0f;
    static constexpr float kRestTime = 0.25f;
    static constexpr float kWobbleTime = 0.08f;

    void Ctor(int32_t capacity);

    void Record(QuarnEngine::Vector3 screenPoint, QuarnEngine::Vector2 gridPoint);
    void RecordAt(float time, QuarnEngine::Vector3 screenPoint, QuarnEngine::Vector2 gridPoint);
    void Clear() { m_Count = 0; }
    int32_t get_Count() { return m_Count; }
    QuarnEngine::Vector2 StableReleasePoint(QuarnEngine::Vector2 point);
    QuarnEngine::Vector2 StableReleasePointAt(float now, QuarnEngine::Vector2 point);

private:
    struct Sample
    {
        float time;
        QuarnEngine::Vector3 screenPoint;
        QuarnEngine::Vector2 gridPoint;
    };
    // The i-th sample from the oldest.
    SCRIPT_HIDDEN const Sample& At(int32_t i) const;
    SCRIPT_HIDDEN std::vector<Sample> m_Samples;
    int32_t m_First = 0;
    int32_t m_Count = 0;
};
} // namespace Brenvik
