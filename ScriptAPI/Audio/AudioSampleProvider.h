#pragma once
// QuarnEngine.Experimental.Audio.AudioSampleProvider: the script handle of a native sample provider
// (a stream of sample frames a producer such as a video player fills), named by its ID. The engine
// raises its two events by name on the main thread: frames available (when the provider's free space
// fell to its threshold) and frames dropped (when a queue overflowed). Dispose lets go of the native
// provider, removing it when the script object owns it; the finaliser does the same. Main thread.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Experimental::Audio
{
class AudioSampleProvider final : public System::Object
{
    SCRIPT_CLASS(AudioSampleProvider, System::Object)

public:
    // (provider, sampleFrameCount)
    using SampleFramesHandler = System::Action<ScriptRuntime::Ref<AudioSampleProvider>, uint32_t>;

    // A script handle of the provider with that ID; a null owner means the script object owns it.
    static ScriptRuntime::Ref<AudioSampleProvider> Create(uint32_t providerId,
                                                          ScriptRuntime::Ref<QuarnEngine::Object> ownerObj);
    ~AudioSampleProvider() override;

    uint32_t get_id() const { return id; }
    ScriptRuntime::Ref<QuarnEngine::Object> get_owner() const { return owner; }
    // A second call does nothing native.
    void Dispose();

    SCRIPT_EVENT(sampleFramesAvailable, SampleFramesHandler)
    SCRIPT_EVENT(sampleFramesOverflow, SampleFramesHandler)

private:
    // Called by the engine by name.
    void InvokeSampleFramesAvailable(int32_t sampleFrameCount);
    void InvokeSampleFramesOverflow(int32_t droppedSampleFrameCount);

    uint32_t id = 0;
    ScriptRuntime::Ref<QuarnEngine::Object> owner;
};
} // namespace QuarnEngine::Experimental::Audio
