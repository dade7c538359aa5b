#pragma once
// The root playable of every graph a timeline asset builds: it turns the timeline's tracks into a tree
// of playables under it (parents before children), creates the outputs the tracks declare (each
// animation output with the weight propagator that runs among its per-frame callbacks), and every
// frame finds the scheduled clips active at the current time, switches the ones that just started on
// and the ones that just ended off (after a last evaluation at their end), evaluates them, then runs
// the registered per-frame callbacks. The per-frame pass reuses two preallocated item lists. Main
// thread.
#include "Packages/Timeline/ScheduledClip.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"

#include <cstdint>
#include <memory>

namespace QuarnEngine
{
class GameObject;
} // namespace QuarnEngine

namespace QuarnEngine::Timeline
{
class SequenceEvaluateCallback
{
    SCRIPT_INTERFACE(SequenceEvaluateCallback)

public:
    virtual void Evaluate() = 0;
};

class SequencePlayable final : public Playables::PlayableBehaviour
{
    SCRIPT_CLASS(SequencePlayable, Playables::PlayableBehaviour)

public:
    using TrackArray = System::Array<TrackBase>;

    void Ctor();

    // Null tracks or owner: ArgumentNullException.
    static Playables::Playable Create(Playables::PlayableGraph graph, ScriptRuntime::Ref<TrackArray> tracks,
                                      ScriptRuntime::Ref<GameObject> go, bool autoRebalance, bool createOutputs);
    void Compile(Playables::PlayableGraph graph, Playables::Playable timelinePlayable,
                 ScriptRuntime::Ref<TrackArray> tracks, ScriptRuntime::Ref<GameObject> go, bool autoRebalance,
                 bool createOutputs);
    void PrepareFrame(Playables::Playable playable, Playables::PlayableFrameData info) override;

    // Audio outputs made here do not play while the timeline seeks.
    static inline bool muteAudioScrubbing = true;

    ScriptRuntime::Ref<System::Collections::Generic::List<SequenceEvaluateCallback>> get_evaluateCallbacks()
    {
        return m_EvaluateCallbacks;
    }
    SCRIPT_HIDDEN IntervalIndex& GetIntervalIndex() { return *m_IntervalTree; }
    SCRIPT_HIDDEN int32_t ActiveItemCount() { return m_ActiveClips->Count(); }
    SCRIPT_HIDDEN int32_t ActiveItemCapacity() { return m_ActiveClips->Capacity(); }
    SCRIPT_HIDDEN int32_t CurrentItemCapacity() { return m_CurrentListOfActiveClips->Capacity(); }
    // The playable built for the track; the null playable when there is none.
    SCRIPT_HIDDEN Playables::Playable PlayableOf(const ScriptRuntime::Ref<TrackBase>& track);

private:
    void CompileTrackList(Playables::PlayableGraph graph, Playables::Playable timelinePlayable,
                          ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> tracks,
                          ScriptRuntime::Ref<GameObject> go, bool createOutputs);
    Playables::Playable CreateTrackPlayable(Playables::PlayableGraph graph, Playables::Playable timelinePlayable,
                                            ScriptRuntime::Ref<TrackBase> track, ScriptRuntime::Ref<GameObject> go,
                                            bool createOutputs);
    void CreateTrackOutput(Playables::PlayableGraph graph, ScriptRuntime::Ref<TrackBase> track,
                           ScriptRuntime::Ref<GameObject> go, Playables::Playable playable, int32_t port);
    void Evaluate(Playables::Playable playable, Playables::PlayableFrameData frameData);

    // The items hold no reference back to the behaviour, so counted references free them.
    SCRIPT_HIDDEN std::shared_ptr<IntervalIndex> m_IntervalTree;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScheduledItem>> m_ActiveClips;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScheduledItem>> m_CurrentListOfActiveClips;
    int32_t m_ActiveBit = 0;
    ScriptRuntime::Ref<System::Collections::Generic::List<SequenceEvaluateCallback>> m_EvaluateCallbacks;
    ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> m_PlayableCacheTracks;
    ScriptRuntime::Ref<System::Collections::Generic::List<Playables::Playable>> m_PlayableCachePlayables;
};
} // namespace QuarnEngine::Timeline
