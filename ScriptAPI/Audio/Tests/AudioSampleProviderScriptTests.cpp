// Sample providers and audio playable outputs from script code: the evaluate-on-seek native's handle
// checks (null, disposed, live), the script handle of a provider hearing the queued notifications
// on the main thread (frames available only with handlers asked for, overflows always), and its
// release (a second Dispose calls no native; an owned provider is not removed).
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Audio/AudioSampleProvider.h"

#include <cstring>
#include <utility>
#include <vector>

namespace AudioSampleProviderScriptTests
{
using ScriptProvider = QuarnEngine::Experimental::Audio::AudioSampleProvider;
using ScriptOutput = QuarnEngine::Audio::AudioPlayableOutput;
using ScriptAPIFixtures::RaisedBy;

class AudioSampleProviderScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioSampleProviderScript() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    static ScriptOutput ScriptFace(PlayableOutputHandle handle)
    {
        ScriptOutput output{};
        static_assert(sizeof(output.m_Handle) == sizeof(handle));
        std::memcpy(&output.m_Handle, &handle, sizeof(handle));
        return output;
    }
};

TEST_F(AudioSampleProviderScript, EvaluateOnSeekChecksTheHandleThenSetsTheFlag)
{
    const ScriptAPIFixtures::Raised null = RaisedBy([] { ScriptFace(PlayableOutputHandle()).SetEvaluateOnSeek(true); });
    EXPECT_EQ(null.className, "NullReferenceException");
    EXPECT_EQ(null.message, "The PlayableOutput is null.");

    const PlayableGraphHandle graph = CreatePlayableGraph("seek");
    AudioPlayableOutput* output = AudioPlayableOutput::Create(*ResolvePlayableGraph(graph));
    const PlayableOutputHandle handle = output->GetHandle();
    EXPECT_FALSE(output->GetEvaluateOnSeek());
    ScriptFace(handle).SetEvaluateOnSeek(true);
    EXPECT_TRUE(output->GetEvaluateOnSeek());
    ScriptFace(handle).SetEvaluateOnSeek(false);
    EXPECT_FALSE(output->GetEvaluateOnSeek());

    DestroyPlayableGraph(graph);
    const ScriptAPIFixtures::Raised disposed = RaisedBy([&] { ScriptFace(handle).SetEvaluateOnSeek(true); });
    EXPECT_EQ(disposed.className, "ArgumentException");
    EXPECT_EQ(disposed.message, "The PlayableOutput is invalid. It has either been Disposed or was never created.");
}

TEST_F(AudioSampleProviderScript, TheScriptHandleHearsQueuedNotificationsOnTheMainThreadAndReleasesOnce)
{
    const uint32_t id = AudioSampleProvider::Create(1, 100);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, &provider));
    ScriptRuntime::Ref<ScriptProvider> script = ScriptProvider::Create(id, nullptr);
    EXPECT_EQ(script->get_id(), id);
    EXPECT_EQ(provider->GetScriptingObject(), script.Get());

    std::vector<std::pair<uint32_t, uint32_t>> available, overflow;
    script->add_sampleFramesAvailable(ScriptProvider::SampleFramesHandler::FromLambda(
        [&](ScriptRuntime::Ref<ScriptProvider> from, uint32_t frames) { available.emplace_back(from->get_id(), frames); }));
    script->add_sampleFramesOverflow(ScriptProvider::SampleFramesHandler::FromLambda(
        [&](ScriptRuntime::Ref<ScriptProvider> from, uint32_t frames) { overflow.emplace_back(from->get_id(), frames); }));

    const std::vector<float> frames(150, 0.5f);
    provider->SetFreeFrameThreshold(50);
    EXPECT_EQ(provider->QueueSampleFrames(frames.data(), 150), 100u);
    EXPECT_TRUE(overflow.empty()) << "queued for the main thread";
    AudioSampleProvider::DeliverScriptNotifications();
    EXPECT_TRUE(available.empty()) << "frames available needs the handlers asked for";
    EXPECT_EQ(overflow, (std::vector<std::pair<uint32_t, uint32_t>>{{id, 50}}));

    // Playing (64 frames of silence, then 36 read) and a raised threshold: 84 readable, less the 64
    // a fade-out still owes.
    provider->SetScriptHandlers(true);
    std::vector<float> out(100);
    provider->ConsumeSampleFrames(out.data(), 100);
    provider->SetFreeFrameThreshold(90);
    EXPECT_EQ(provider->QueueSampleFrames(frames.data(), 20), 20u);
    AudioSampleProvider::DeliverScriptNotifications();
    EXPECT_EQ(available, (std::vector<std::pair<uint32_t, uint32_t>>{{id, 20}}));

    // Queued but delivered after the release: nobody hears it.
    provider->QueueSampleFrames(frames.data(), 150);
    script->Dispose();
    EXPECT_EQ(script->get_id(), 0u);
    EXPECT_FALSE(AudioSampleProvider::Exists(id)) << "the script object owned it";
    EXPECT_EQ(provider->GetScriptingObject(), nullptr);
    AudioSampleProvider::DeliverScriptNotifications();
    EXPECT_EQ(overflow.size(), 1u);
    script->Dispose();
    EXPECT_EQ(provider->GetReferenceCount(), 1);
    AudioSampleProvider::Release(provider);

    // With an owner the provider stays registered.
    const uint32_t owned = AudioSampleProvider::Create(1, 100);
    ScriptRuntime::Ref<ScriptProvider> borrowed =
        ScriptProvider::Create(owned, WrapperOf<QuarnEngine::Object>(&MakeGameObject("Owner")));
    ASSERT_NE(borrowed->get_owner(), nullptr);
    borrowed->Dispose();
    EXPECT_TRUE(AudioSampleProvider::Exists(owned));
    EXPECT_TRUE(AudioSampleProvider::Unregister(owned));
}
} // namespace AudioSampleProviderScriptTests
