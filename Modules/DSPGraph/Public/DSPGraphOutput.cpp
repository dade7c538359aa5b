/*
 * Runs a graph's mixing inside the read callback of one DSP unit. Attach creates that unit with
 * this object as its user data, and Read gets the object back through the same pointer. Read first
 * fills the output from the input, then runs the hooks' commands and jobs, then applies the
 * graph's commands and adds its mix, so queued changes take effect before the block they precede.
 */
#include "Modules/DSPGraph/Public/DSPGraphOutput.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/DSPGraph/Public/AudioOutputHookManager.h"
#include "Modules/DSPGraph/Public/DSPGraph.h"

#include <cstdio>
#include <vector>

namespace
{
constexpr const char* kSourceFile = "Modules/DSPGraph/Public/DSPGraphOutput.cpp";
}

DSPGraphOutput::DSPGraphOutput(DSPGraph* graph, AudioOutputHookManager* hooks) : m_Graph(graph), m_Hooks(hooks)
{
    if (m_Hooks != nullptr)
        m_Hooks->SetSynchronous(false);
}

DSPGraphOutput::~DSPGraphOutput()
{
    Detach();
}

bool DSPGraphOutput::Attach(AudioKit::System* system, AudioKit::ChannelGroup* group)
{
    AudioKit::DSPDescription description;
    std::snprintf(description.name, sizeof(description.name), "%s", "DSPGraphOutput");
    description.read = &DSPGraphOutput::Read;
    description.userdata = this;
    QUARN_AUDIO_KIT_CHECK(system->createDSP(&description, &m_Dsp), kSourceFile, 30);
    if (m_Dsp == nullptr)
        return false;
    QUARN_AUDIO_KIT_CHECK(group->addDSP(m_Dsp, nullptr), kSourceFile, 33);
    return true;
}

void DSPGraphOutput::Detach()
{
    if (m_Dsp == nullptr)
        return;
    // The unit leaves its group before it is released, and the cleared pointer turns a later call,
    // such as the destructor's, into a no-op.
    QUARN_AUDIO_KIT_CHECK(m_Dsp->remove(), kSourceFile, 41);
    QUARN_AUDIO_KIT_CHECK(m_Dsp->release(), kSourceFile, 42);
    m_Dsp = nullptr;
}

AudioKit::Result DSPGraphOutput::Read(AudioKit::DSPState* state, float* in, float* out, uint32_t length,
                                      int32_t inChannels, int32_t outChannels)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* self = static_cast<DSPGraphOutput*>(userData);
    const size_t samples = static_cast<size_t>(length) * static_cast<uint32_t>(outChannels);
    // Samples are copied one to one only when the channel counts match; otherwise the output
    // starts as silence.
    for (size_t i = 0; i < samples; ++i)
        out[i] = inChannels == outChannels ? in[i] : 0.0f;
    if (self == nullptr)
        return AudioKit::kResultOk;
    if (self->m_Hooks != nullptr)
    {
        self->m_Hooks->ProcessCommands();
        self->m_Hooks->MixJobs(nullptr);
    }
    if (self->m_Graph != nullptr)
    {
        // Mix zeroes the buffer it is given, so mixing straight into out would erase the signal
        // copied above.
        std::vector<float> mix(samples);
        self->m_Graph->ApplyCommands();
        self->m_Graph->Mix(mix.data(), length, static_cast<uint32_t>(outChannels));
        for (size_t i = 0; i < samples; ++i)
            out[i] += mix[i];
    }
    return AudioKit::kResultOk;
}
