/*
 * Walks a playable graph depth first and uses that walk to release the channel groups of its audio
 * playables. An output starts the walk at its source; a record is copied and adjusted for each
 * input, so weights and flags gather along one path without touching its siblings. The pre-visit
 * hands the kit system to a playable before its inputs are walked, and the post-visit frees its
 * group after them. The output then marks itself for a rebuild.
 */
#include "Modules/Audio/Public/AudioPlayables.h"

#include "Modules/Audio/Generated/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace AudioPlayablesCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/Director/AudioPlayable";

// The output port of child that feeds parent; -1 when the child has fewer than two outputs.
int32_t PortTowards(const Playable& child, const Playable& parent)
{
    // With fewer than two outputs there is nothing to tell apart. With outputs {A, B}, parent B
    // gives 1; when two ports lead to the same parent, the first one wins.
    if (child.GetOutputCount() < 2)
        return -1;
    for (int32_t port = 0; port < child.GetOutputCount(); ++port)
        if (child.GetOutput(port) == &parent)
            return port;
    return -1;
}

bool PreRelease(const AudioPlayableVisit& visit)
{
    if (auto* playable = dynamic_cast<AudioPlayable*>(visit.playable))
        playable->OnKitSystem(visit.system);
    return true;
}

bool PostRelease(const AudioPlayableVisit& visit)
{
    auto* curr = dynamic_cast<AudioPlayable*>(visit.playable);
    if (curr == nullptr)
        return true;
    // This runs after the inputs were visited, so groups further down go first. A playable reached
    // by two paths comes here twice; the cleared pointer makes the second visit do nothing. A
    // group that is not owned is just forgotten.
    if (curr->m_OwnsChannelGroup && curr->m_ChannelGroup != nullptr && GetAudioManager() != nullptr)
        QUARN_AUDIO_KIT_CHECK(curr->m_ChannelGroup->release(), kSourceFile, 112);
    curr->m_ChannelGroup = nullptr;
    curr->m_OwnsChannelGroup = false;
    return true;
}
} // namespace AudioPlayablesCpp

bool WalkAudioPlayables(const AudioPlayableVisitor& visitor, const AudioPlayableVisit& record)
{
    // No record of visited playables is kept, so the graph must have no cycles.
    Playable* playable = record.playable;
    if (playable == nullptr)
        return true;
    const bool isAudio = playable->GetKind() == kPlayableKindAudio;
    if (isAudio && visitor.preVisit != nullptr)
        visitor.preVisit(record);

    const int32_t inputCount = playable->GetInputCount();
    int32_t first = 0, last = inputCount;
    if (playable->HasFlag(kPlayableTraverseMatchingInput))
    {
        // A passthrough follows only the input at the port it was reached through.
        const bool inRange = record.port >= 0 && record.port < inputCount;
        // A port of -1, as at the root, is out of range, so a passthrough there visits none of its
        // inputs.
        first = inRange ? record.port : 0;
        last = inRange ? record.port + 1 : 0;
    }
    const bool mixes = inputCount > 1;
    for (int32_t i = first; i < last; ++i)
    {
        const PlayableInput& input = playable->GetInput(i);
        AudioPlayableVisit child = record;
        child.playable = input.m_Source;
        if (isAudio)
            child.audioParent = playable;
        child.port = input.m_Source != nullptr ? AudioPlayablesCpp::PortTowards(*input.m_Source, *playable) : -1;
        // The weight starts afresh below an audio playable and multiplies through the others.
        // Audio A feeds from N at 0.5 and N from B at 0.4: N is visited with 0.5, B with 0.5 * 0.4
        // = 0.2.
        child.weight = isAudio ? input.m_Weight : record.weight * input.m_Weight;
        child.weightSinceMixer = mixes ? child.weight : record.weightSinceMixer * input.m_Weight;
        child.mixed = isAudio ? (mixes ? 1 : 0) : ((mixes || record.mixed != 0) ? 1 : 0);
        if (input.m_Source == nullptr || input.m_Source->GetPlayState() != kPlaybackPlaying)
        {
            child.allPlaying = 0;
            child.allPlayingSinceAudio = 0;
        }
        // The answer of an input's walk is not used, so a callback cannot cut the walk short.
        WalkAudioPlayables(visitor, child);
    }

    if (isAudio && visitor.postVisit != nullptr)
        return visitor.postVisit(record);
    return true;
}

AudioPlayableOutput::AudioPlayableOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputAudio)
{
    if (AudioManager* manager = GetAudioManager())
        manager->Register(AudioMemberKind::PlayableOutput, m_ManagerNode);
}

AudioPlayableOutput::~AudioPlayableOutput()
{
    m_ManagerNode.RemoveFromList();
}

ScriptingClassPtr AudioPlayableOutput::GetScriptClass() const
{
    const AudioScriptingClasses* classes = GetAudioScriptingClasses();
    return classes != nullptr ? classes->audioPlayableOutput : nullptr;
}

AudioPlayableOutput* AudioPlayableOutput::Create(PlayableGraph& graph)
{
    AudioPlayableOutput* output = QUARN_NEW_ARGS(AudioPlayableOutput, kMemDirector, graph);
    graph.AddOutput(output);
    return output;
}

void AudioPlayableOutput::ReleaseKitResources()
{
    Playable* source = GetValidSource();
    // Without a source no group is reached, and the rebuild mark stays as it was.
    if (source == nullptr)
        return;
    AudioPlayableVisit root;
    AudioManager* manager = GetAudioManager();
    root.system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    AudioPlayableVisitor visitor;
    visitor.preVisit = &AudioPlayablesCpp::PreRelease;
    visitor.postVisit = &AudioPlayablesCpp::PostRelease;
    root.playable = source;
    WalkAudioPlayables(visitor, root);
    m_RebuildRequired = 1;
}

void AudioPlayableOutput::ResetTarget(int32_t target)
{
    m_Target = target;
    m_RebuildRequired = 1;
}
