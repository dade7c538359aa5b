#pragma once
// The mixing side of DSP graphs and output jobs on the audio kit: a DSP unit on a channel group (the
// master group) whose read callback applies the queued commands of a graph and of the output hooks,
// runs the output jobs, and adds the graph's mix to what passes through the unit.
//
// Threads: Attach and Detach on the main thread; the read callback on the kit's mixer thread.
#include "StandIns/AudioKit/AudioKit.h"

class DSPGraph;
class AudioOutputHookManager;

class DSPGraphOutput
{
public:
    // hooks may be null; its synchronous flag is cleared, as the mixer now consumes its commands.
    DSPGraphOutput(DSPGraph* graph, AudioOutputHookManager* hooks);
    ~DSPGraphOutput();
    DSPGraphOutput(const DSPGraphOutput&) = delete;
    DSPGraphOutput& operator=(const DSPGraphOutput&) = delete;

    bool Attach(AudioKit::System* system, AudioKit::ChannelGroup* group);
    void Detach();

private:
    static AudioKit::Result Read(AudioKit::DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                                 int32_t outChannels);

    DSPGraph* m_Graph;
    AudioOutputHookManager* m_Hooks;
    AudioKit::DSP* m_Dsp = nullptr;
};
