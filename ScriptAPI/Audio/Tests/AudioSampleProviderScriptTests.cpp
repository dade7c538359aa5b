// Sample providers and audio playable outputs from script code: the evaluate-on-seek native's handle
// checks (null, disposed, live), the script handle of a provider hearing the queued notifications
// on the main thread (frames available only with handlers asked for, overflows always), and its
// release (a second Dispose calls no native; an owned provider is not removed); the audio output's
// kind check and the playables' identity; a handler that throws is logged and the next notification
// is heard.
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Audio/AudioPlayables.h"
#include "ScriptAPI/Audio/AudioSampleProvider.h"

#include <cstring>
#include <utility>
#include <vector>

namespace AudioSampleProviderScriptTests
{
using ScriptProvider = QuarnEngine::Experimental::Audio::AudioSampleProvider;
using ScriptOutput = QuarnEngine::Audio::AudioPlayableOutput;
using ScriptAPIFixtures::RaisedBy;

// Checks audio playable outputs and sample providers from both sides: a native object is made and
// changed directly, and its script counterpart is asked what it sees or hears. Output tests turn a
// native handle into the script struct through ScriptHandle and ScriptFace, then destroy the graph
// to get a dead handle. Provider tests queue frames natively, and the script handlers run at
// DeliverScriptNotifications, not at the queueing. They hold a reference of their own from
// Acquire, so the native provider can still be examined after the script object is disposed, and
// must give it back with Release.
class AudioSampleProviderScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioSampleProviderScript() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    // Copies the native handle byte by byte into the script struct. The two must have the same
    // layout; the assertion catches a differing size, but not fields in another order.
    static QuarnEngine::Playables::PlayableOutputHandle ScriptHandle(PlayableOutputHandle handle)
    {
        QuarnEngine::Playables::PlayableOutputHandle script{};
        static_assert(sizeof(script) == sizeof(handle));
        std::memcpy(&script, &handle, sizeof(handle));
        return script;
    }
    // Sets the handle field directly instead of going through Ctor, so the kind check plays no
    // part and SetEvaluateOnSeek is the first to look at the handle.
    static ScriptOutput ScriptFace(PlayableOutputHandle handle)
    {
        ScriptOutput output{};
        output.m_Handle = ScriptHandle(handle);
        return output;
    }
};

TEST_F(AudioSampleProviderScript, EvaluateOnSeekChecksTheHandleThenSetsTheFlag)
{
    // A default handle stands for null and raises another exception than the handle of a destroyed
    // graph does at the end of this test.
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

    // The output dies with its graph, so the pointer must not be used from here on. The handle is
    // a plain value that can still be passed, and is now refused as invalid.
    DestroyPlayableGraph(graph);
    const ScriptAPIFixtures::Raised disposed = RaisedBy([&] { ScriptFace(handle).SetEvaluateOnSeek(true); });
    EXPECT_EQ(disposed.className, "ArgumentException");
    EXPECT_EQ(disposed.message, "The PlayableOutput is invalid. It has either been Disposed or was never created.");
}

TEST_F(AudioSampleProviderScript, TheScriptHandleHearsQueuedNotificationsOnTheMainThreadAndReleasesOnce)
{
    const uint32_t id = AudioSampleProvider::Create(1, 100);
    AudioSampleProvider* provider = nullptr;
    // This reference keeps the provider alive after Dispose has removed its ID, which the checks
    // through the pointer further down depend on.
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, &provider));
    // Created without an owner, the script object itself owns the provider, and its Dispose will
    // remove it.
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
    // 150 frames are offered to a queue of 100: 100 are taken and the other 50 are what the
    // overflow handler is told.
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
    // The first 100 frames less the 36 read leave 64, and these 20 make 84. Less the 64 kept for a
    // fade-out, 20 are reported: the readable count, which here happens to equal the number just
    // queued.
    EXPECT_EQ(provider->QueueSampleFrames(frames.data(), 20), 20u);
    AudioSampleProvider::DeliverScriptNotifications();
    EXPECT_EQ(available, (std::vector<std::pair<uint32_t, uint32_t>>{{id, 20}}));

    // Queued but delivered after the release: nobody hears it.
    provider->QueueSampleFrames(frames.data(), 150);
    // With 84 of 100 places taken, the 150 frames just queued overflow, so the release happens
    // while a notification is still waiting.
    script->Dispose();
    EXPECT_EQ(script->get_id(), 0u);
    EXPECT_FALSE(AudioSampleProvider::Exists(id)) << "the script object owned it";
    EXPECT_EQ(provider->GetScriptingObject(), nullptr);
    AudioSampleProvider::DeliverScriptNotifications();
    // Still the one entry from the first delivery.
    EXPECT_EQ(overflow.size(), 1u);
    script->Dispose();
    // The one reference left is the test's own from Acquire; had the second Dispose released
    // again, the count would have dropped below it.
    EXPECT_EQ(provider->GetReferenceCount(), 1);
    AudioSampleProvider::Release(provider);

    // With an owner the provider stays registered.
    const uint32_t owned = AudioSampleProvider::Create(1, 100);
    // The owner argument is the one difference from the first provider, and it decides whether
    // Dispose removes the native one.
    ScriptRuntime::Ref<ScriptProvider> borrowed =
        ScriptProvider::Create(owned, WrapperOf<QuarnEngine::Object>(&MakeGameObject("Owner")));
    ASSERT_NE(borrowed->get_owner(), nullptr);
    borrowed->Dispose();
    EXPECT_TRUE(AudioSampleProvider::Exists(owned));
    // The test removes the provider itself, since the script object left it registered; true
    // confirms that it still was.
    EXPECT_TRUE(AudioSampleProvider::Unregister(owned));
}

TEST_F(AudioSampleProviderScript, AHandlerThatThrowsIsLoggedAndTheNextNotificationStillArrives)
{
    const uint32_t id = AudioSampleProvider::Create(1, 100);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, &provider));
    ScriptRuntime::Ref<ScriptProvider> script = ScriptProvider::Create(id, nullptr);
    std::vector<uint32_t> heard;
    script->add_sampleFramesOverflow(
        ScriptProvider::SampleFramesHandler::FromLambda([&](ScriptRuntime::Ref<ScriptProvider>, uint32_t frames) {
            // Recorded before the exception is raised, so the failing call is in the list as well.
            heard.push_back(frames);
            if (heard.size() == 1)
                ScriptRuntime::RaiseNew<System::InvalidOperationException>("overflow handler failed");
        }));
    const std::vector<float> frames(150, 0.5f);
    // Counts entries by the handler's text instead of the log's size, so that other messages do
    // not disturb the result.
    const auto thrown = [&] {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += std::strstr(entry.message.c_str(), "overflow handler failed") != nullptr ? 1 : 0;
        return count;
    };
    provider->QueueSampleFrames(frames.data(), 150);
    AudioSampleProvider::DeliverScriptNotifications();
    EXPECT_EQ(thrown(), 1) << m_Log.GetConsoleText().c_str();
    // Nothing has read the queue, which is still full with 100 frames, so all 30 overflow and the
    // handler hears 30.
    provider->QueueSampleFrames(frames.data(), 30);
    AudioSampleProvider::DeliverScriptNotifications();
    EXPECT_EQ(heard, (std::vector<uint32_t>{50, 30}));
    // Still one: the second call did not throw, and the failed notification was not delivered
    // again.
    EXPECT_EQ(thrown(), 1);
    script->Dispose();
    AudioSampleProvider::Release(provider);
}

TEST_F(AudioSampleProviderScript, TheAudioOutputTakesOnlyAudioOutputsAndDeadOrNullHandles)
{
    const PlayableGraphHandle graph = CreatePlayableGraph("outputs");
    PlayableGraph& native = *ResolvePlayableGraph(graph);
    const PlayableOutputHandle audio = AudioPlayableOutput::Create(native)->GetHandle();
    // A live output of the same graph but of another kind, which the constructor and the
    // conversion must both refuse.
    const PlayableOutputHandle script = native.CreateScriptOutput("script")->GetHandle();

    ScriptOutput output{};
    output.Ctor(ScriptHandle(audio));
    EXPECT_TRUE(output.GetHandle() == ScriptHandle(audio));
    QuarnEngine::Playables::PlayableOutput general{};
    // The general output takes a handle of either kind, so the kind is checked when it is
    // converted to an audio output.
    general.Ctor(ScriptHandle(audio));
    EXPECT_TRUE(ScriptOutput::op_Explicit(general).GetHandle() == ScriptHandle(audio));

    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { ScriptOutput{}.Ctor(ScriptHandle(script)); });
    EXPECT_EQ(raised.className, "InvalidCastException");
    general.Ctor(ScriptHandle(script));
    EXPECT_EQ(RaisedBy([&] { ScriptOutput::op_Explicit(general); }).className, "InvalidCastException");

    // Neither a null nor a dead handle is checked.
    ScriptOutput null{};
    null.Ctor(QuarnEngine::Playables::PlayableOutputHandle::get_Null());
    EXPECT_FALSE(null.GetHandle().IsValid());
    DestroyPlayableGraph(graph);
    ScriptOutput dead{};
    // This handle raised InvalidCastException while its graph lived. Now that it is dead its kind
    // is not looked at, and it is kept as given.
    dead.Ctor(ScriptHandle(script));
    EXPECT_TRUE(dead.GetHandle() == ScriptHandle(script));
}

TEST_F(AudioSampleProviderScript, PlayablesAreEqualForOneNodeOfOneVersionOnly)
{
    // Lends its address as a node pointer. It is no real node, so Equals has to get by with
    // comparing pointer and version, without reading what the pointer leads to.
    int node = 0;
    const auto clip = [&](void* target, uint32_t version) {
        QuarnEngine::Audio::AudioClipPlayable playable{};
        playable.m_Handle.m_Node = target;
        playable.m_Handle.m_Version = version;
        return playable;
    };
    // The same for the mixer's playable, a type with its own Equals.
    const auto mixer = [&](void* target, uint32_t version) {
        QuarnEngine::Audio::AudioMixerPlayable playable{};
        playable.m_Handle.m_Node = target;
        playable.m_Handle.m_Version = version;
        return playable;
    };
    EXPECT_TRUE(clip(&node, 3).Equals(clip(&node, 3)));
    EXPECT_FALSE(clip(&node, 3).Equals(clip(&node, 4))) << "one pointer, another version";
    EXPECT_FALSE(clip(&node, 3).Equals(clip(nullptr, 3)));
    EXPECT_TRUE(mixer(&node, 1).Equals(mixer(&node, 1)));
    EXPECT_FALSE(mixer(&node, 1).Equals(mixer(&node, 2)));
}
} // namespace AudioSampleProviderScriptTests
