#pragma once
// The audio side of playable graphs: playables of the audio type that own a kit channel group, the
// audio playable output that plays a graph through an audio source, and the depth-first walk over a
// graph's audio playables that the kit shutdown uses to release their groups. The clip and mixer
// playables themselves (their evaluation into channel groups) derive from AudioPlayable.
//
// Threads: main thread.
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Utilities/LinkedList.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <cstdint>

class AudioPlayable : public Playable
{
public:
    explicit AudioPlayable(PlayableGraph& graph) : Playable(graph, kPlayableKindAudio) {}
    // The kit system is about to go (or be replaced): the playable lets go of what it made with it.
    virtual void OnKitSystem(AudioKit::System* system) { static_cast<void>(system); }

    AudioKit::ChannelGroup* m_ChannelGroup = nullptr;
    bool m_OwnsChannelGroup = false;
};

// One visited playable, as the walk's callbacks see it.
struct AudioPlayableVisit
{
    void* userData = nullptr;
    AudioKit::System* system = nullptr;
    Playable* playable = nullptr;
    // The nearest audio playable above this one; null at the root.
    Playable* audioParent = nullptr;
    // -1 when the playable has fewer than two outputs, else the output it was reached through.
    int32_t port = -1;
    float weight = 1.0f;
    float weightSinceMixer = 1.0f;
    // An ancestor had more than one input.
    uint8_t mixed = 0;
    // Every playable on the path plays.
    uint8_t allPlaying = 1;
    uint8_t allPlayingSinceAudio = 1;
};

struct AudioPlayableVisitor
{
    typedef bool (*Callback)(const AudioPlayableVisit& visit);
    Callback preVisit = nullptr;
    Callback postVisit = nullptr;
};

// Depth first from the record's playable; only playables of the audio type see the callbacks. The
// answer is the root's post-visit answer (true without one).
bool WalkAudioPlayables(const AudioPlayableVisitor& visitor, const AudioPlayableVisit& root);

class AudioPlayableOutput final : public PlayableOutput, public AudioMember
{
public:
    explicit AudioPlayableOutput(PlayableGraph& graph);
    ~AudioPlayableOutput() override;

    // A new output of the graph (the graph owns it).
    static AudioPlayableOutput* Create(PlayableGraph& graph);

    void OnSourceChanged() override { m_RebuildRequired = 1; }
    // QuarnEngine.Audio.AudioPlayableOutput, from the audio module's class table.
    ScriptingClassPtr GetScriptClass() const override;
    // The kit shutdown: every audio playable under the source lets go of its kit objects and
    // channel group; the output rebuilds at its next evaluation.
    void ReleaseKitResources();
    // The director's reset: a new target (0 for none) and a rebuild.
    void ResetTarget(int32_t target);
    int32_t GetTarget() const { return m_Target; }
    bool GetRebuildRequired() const { return m_RebuildRequired != 0; }
    void ClearRebuildRequired() { m_RebuildRequired = 0; }
    // Whether the output plays audio while a timeline seeks.
    void SetEvaluateOnSeek(bool value) { m_EvaluateOnSeek = value ? 1 : 0; }
    bool GetEvaluateOnSeek() const { return m_EvaluateOnSeek != 0; }

    AudioMember::Handle& GetManagerNode() { return m_ManagerNode; }

private:
    int32_t m_Target = 0;
    uint8_t m_RebuildRequired = 1;
    uint8_t m_EvaluateOnSeek = 0;
    AudioMember::Handle m_ManagerNode{this};
};
