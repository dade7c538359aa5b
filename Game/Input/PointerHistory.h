#pragma once
// PointerHistory: the last 32 samples of a dragging pointer (screen point, grid point, time), at most one
// per 1/31 s, so that a release can undo the finger's last-moment drift: when, within the last 0.08 s
// before the release, the joint left a grid point where it had rested for more than 0.25 s, the release
// is taken where it rested. Times are seconds of the engine's unscaled clock (so a stepped run repeats)
// unless given. Owned by the touch building input and the joint move. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <array>
#include <cstdint>

namespace Brenvik
{
struct PointerSample
{
    float screenX = 0.0f;
    float screenY = 0.0f;
    float gridX = 0.0f;
    float gridY = 0.0f;
    double time = 0.0;

    QuarnEngine::Vector2 Screen() const { return {screenX, screenY}; }
    QuarnEngine::Vector2 Grid() const { return {gridX, gridY}; }
};

class PointerHistory final : public System::Object
{
    SCRIPT_CLASS(PointerHistory, System::Object)

public:
    static constexpr int32_t kCapacity = 32;
    // 1/31 s as the single-precision value the sampling compares with.
    static constexpr double kMinimumInterval = 0.032258063554763794;
    static constexpr double kReleaseWindow = 0.08;
    static constexpr double kRestTime = 0.25;

    // Forgets the samples (the slots are not erased).
    void Clear();
    void AddSample(float screenX, float screenY, float gridX, float gridY);
    void AddSampleAt(double now, float screenX, float screenY, float gridX, float gridY);
    // Back 0 is the newest; back is clamped to 0..31, and past the stored samples gives the oldest; with
    // none stored, the all-zero sample.
    SCRIPT_HIDDEN PointerSample GetSample(int32_t back) const;
    // The screen point where the pointer rested before a last-moment drift, or the argument.
    QuarnEngine::Vector2 GetStablePosition(QuarnEngine::Vector2 defaultScreenPosition);
    static bool Approximately(QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);
    int32_t get_Count() const { return count; }

    SCRIPT_HIDDEN std::array<PointerSample, kCapacity> samples{};
    int32_t writeIndex = 0;
    int32_t count = 0;
    double lastSampleTime = 0.0;
};
} // namespace Brenvik
