#pragma once
// What the per-frame scheduling of a timeline sees of a clip: an interval of exact ticks in the root
// playable's interval index, with the operations that switch the clip's playable on and off and drive
// its time and mixer weight. A track's own parameter curves are one infinite item. Main thread.
#include "Packages/Timeline/TickTime.h"
#include "Packages/Timeline/TrackClip.h"
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Playables/PlayableRecords.h"
#include "ScriptAPI/UI/Utility/CenteredIntervalTree.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
class ScheduledItem : public System::Object, public UI::IntervalItem
{
    SCRIPT_CLASS(ScheduledItem, System::Object)

public:
    // Half-open: [start, end) in ticks.
    int64_t get_rangeStart() override = 0;
    int64_t get_rangeEnd() override = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void EvaluateAt(double localTime, Playables::PlayableFrameData frame) = 0;
    // The timeline wrapped around while the item stayed active.
    virtual void OnLoopReset() {}

    // The frame parity at which the item was last found active.
    int32_t get_intervalBit() const { return m_IntervalBit; }
    void set_intervalBit(int32_t value) { m_IntervalBit = value; }

private:
    int32_t m_IntervalBit = 0;
};

class ScheduledClipBase : public ScheduledItem
{
    SCRIPT_CLASS(ScheduledClipBase, ScheduledItem)

public:
    virtual double get_start() = 0;
    virtual double get_duration() = 0;
    int64_t get_rangeStart() override { return TickTime::GetNearestTick(get_start()); }
    int64_t get_rangeEnd() override { return TickTime::GetNearestTick(get_start() + get_duration()); }
};

class ScheduledClip final : public ScheduledClipBase
{
    SCRIPT_CLASS(ScheduledClip, ScheduledClipBase)

public:
    // Pauses the clip's playable: it plays from its first evaluation on.
    void Ctor(ScriptRuntime::Ref<TrackClip> clip, Playables::Playable clipPlayable, Playables::Playable parentMixer);

    double get_start() override { return m_Clip->get_extendedStart(); }
    double get_duration() override { return m_Clip->get_extendedLength(); }
    void SetEnabled(bool enabled) override;
    void EvaluateAt(double localTime, Playables::PlayableFrameData frame) override;
    void OnLoopReset() override;

    ScriptRuntime::Ref<TrackClip> get_clip() { return m_Clip; }
    Playables::Playable get_clipPlayable() const { return m_ClipPlayable; }
    Playables::Playable get_parentMixer() const { return m_ParentMixer; }

private:
    ScriptRuntime::Ref<TrackClip> m_Clip;
    Playables::Playable m_ClipPlayable{};
    Playables::Playable m_ParentMixer{};
};

class ScheduledInfiniteClip final : public ScheduledItem
{
    SCRIPT_CLASS(ScheduledInfiniteClip, ScheduledItem)

public:
    void Ctor(Playables::Playable playable);

    int64_t get_rangeStart() override { return 0; }
    int64_t get_rangeEnd() override { return kIntervalEnd; }
    void SetEnabled(bool enabled) override;
    void EvaluateAt(double localTime, Playables::PlayableFrameData frame) override;

    // The tick of the clip time limit.
    static constexpr int64_t kIntervalEnd = static_cast<int64_t>(TrackClip::kTimeLimit * 1e12);

private:
    Playables::Playable m_Playable{};
};

// Every scheduled item of one timeline graph, by its interval.
using IntervalIndex = UI::CenteredIntervalTree<ScheduledItem>;
} // namespace QuarnEngine::Timeline
