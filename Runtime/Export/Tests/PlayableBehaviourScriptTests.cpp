// Script behaviours on playables as the director manager runs their graphs: the callbacks a class
// overrides are found by name once per class, called in the order of a graph's life with their
// frame records, a throwing callback does not stop the pass, a script playable keeps its graph off
// the job workers, and notifications reach each live, enabled receiver once at the deferred step.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptPlayableCallbacks.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"
#include "Runtime/Export/Tests/PlayableTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace PlayableBehaviourScriptTests
{
namespace Script = QuarnEngine::Playables;
using PlayableTestScripts::CallbackLog;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

using PlayableHandleCasts::AsEngine;
using PlayableHandleCasts::AsScript;

// Drives script behaviours through director graphs and reads back what reached the script side,
// mostly from the static lists of CallbackLog. SetUp makes one engine graph, a script-side handle
// to that same graph and one script output on it. Most tests then hang a playable on the output
// with MakeSource, start the graph with PlayInGameTime and advance it with Frame. The callback
// lists outlive a single test, so they are emptied both before and after each one. Tests that need
// game objects or a clock install the managers in the context themselves and must take them out
// again.
class PlayableBehaviourScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        CallbackLog::s_Calls.clear();
        CallbackLog::s_Frames.clear();
        // m_EngineGraph and m_Graph name the same graph, one as an engine handle and one as a
        // script handle. Destroying it through the first therefore leaves the second dead as well,
        // which the output factory test relies on.
        m_EngineGraph = GetDirectorManager().CreateGraph("behaviours");
        m_Graph = AsScript<Script::PlayableGraph>(m_EngineGraph);
        m_Output = Script::ScriptPlayableOutput::Create(m_Graph, SCRIPT_STR("out"));
    }
    void TearDown() override
    {
        // Destroying a graph can still call OnPlayableDestroy on its behaviours, so this comes
        // before the callback lists are cleared. The drain follows it, so that script objects let
        // go by the graphs are released before the base fixture is torn down.
        DestroyAllPlayableGraphs();
        ScriptRuntime::DrainDeferredReleases();
        CallbackLog::s_Calls.clear();
        CallbackLog::s_Frames.clear();
        ScriptAPIFixture::TearDown();
    }

    // Dereferences the resolved pointer without a check, so call it only while the graph of SetUp
    // is alive, not after a test has destroyed it.
    PlayableGraph& Engine() { return *ResolvePlayableGraph(m_EngineGraph); }
    static Playable& EngineOf(Script::PlayableHandle handle) { return *ResolvePlayable(AsEngine<::PlayableHandle>(handle)); }
    // Sets the new playable as the source of the fixture's single output. A second call in one
    // test would set another source on that same output, not add an output.
    template <class T> Script::ScriptPlayable<T> MakeSource()
    {
        Script::ScriptPlayable<T> playable = Script::ScriptPlayable<T>::Create(m_Graph, 0);
        m_Output.GetHandle().SetSourcePlayable(playable.GetHandle());
        return playable;
    }
    // The steps of one frame that evaluate, process and deliver.
    static void Frame(float delta)
    {
        DirectorManager& manager = GetDirectorManager();
        // The time is sampled first, so that the update phase runs with this frame's delta.
        // DeferredEvaluate comes last because pushed notifications wait for it.
        manager.SampleTime(DirectorFrameTimes{delta, delta, 0.02f});
        manager.RunPhase(DirectorPhase::kUpdate);
        manager.DeferredEvaluate();
    }
    void PlayInGameTime()
    {
        // Game time makes the graph advance by the delta handed to Frame; the mode is set before
        // Play so that the first frame already uses it.
        Engine().SetTimeUpdateMode(kDirectorUpdateGameTime);
        Engine().Play();
    }

    PlayableGraphHandle m_EngineGraph;
    Script::PlayableGraph m_Graph{};
    Script::ScriptPlayableOutput m_Output{};
};

TEST_F(PlayableBehaviourScriptTest, CallsOnlyWhatAClassOverridesWhenItsPlayableIsEvaluated)
{
    Script::ScriptPlayable<PlayableTestScripts::PrepareOnly> playable = MakeSource<PlayableTestScripts::PrepareOnly>();
    ASSERT_TRUE(playable.GetBehaviour());
    PlayInGameTime();
    Frame(0.1f);
    EXPECT_EQ(CallbackLog::s_Calls, (std::vector<std::string>{"PrepareFrame"}))
        << "the base's empty OnBehaviourPlay and OnGraphStart never count";
    // The playable stores only an index; the table of found methods lives in the cache shared by
    // all script playables.
    const PlayableCallbackTable& table =
        GetScriptPlayableCallbackCache().GetTable(EngineOf(playable.GetHandle()).GetStoredCallbackIndex());
    // Walks all the slots, so a method wrongly found for any other callback fails too, even if a
    // single frame would not have called it.
    for (int32_t slot = 0; slot < static_cast<int32_t>(PlayableCallback::kCount); ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(table.m_Methods[slot] != nullptr, slot == static_cast<int32_t>(PlayableCallback::kPrepareFrame));
    }
}

TEST_F(PlayableBehaviourScriptTest, SharesOneTablePerClassAndGivesADerivedClassItsOwn)
{
    const Script::PlayableHandle first = Script::ScriptPlayable<PlayableTestScripts::Recorder>::Create(m_Graph, 0).GetHandle();
    const Script::PlayableHandle second = Script::ScriptPlayable<PlayableTestScripts::Recorder>::Create(m_Graph, 0).GetHandle();
    const Script::PlayableHandle derived =
        Script::ScriptPlayable<PlayableTestScripts::DerivedRecorder>::Create(m_Graph, 0).GetHandle();
    const uint16_t index = EngineOf(first).GetStoredCallbackIndex();
    // Two values are reserved: one for a playable whose class has not been looked up, one for a
    // class with no callbacks. A usable index is neither of them.
    EXPECT_NE(index, kCallbackIndexNotLookedUp);
    EXPECT_NE(index, kCallbackIndexNone);
    EXPECT_EQ(EngineOf(second).GetStoredCallbackIndex(), index);
    // A derived class may override more than its base, so it must not be handed the base's table.
    EXPECT_NE(EngineOf(derived).GetStoredCallbackIndex(), index);

    // A class with none of the callbacks is remembered as having none; clearing the cache leaves old
    // indices resolving to nothing.
    const Script::PlayableHandle plain = m_Graph.CreatePlayableHandle();
    // Setting the instance is enough to trigger the lookup: the index is already
    // kCallbackIndexNone on the next line, with no frame run.
    plain.SetScriptInstance(New<PlayableTestScripts::Behaviour>());
    EXPECT_EQ(EngineOf(plain).GetStoredCallbackIndex(), kCallbackIndexNone);
    GetDirectorManager().ClearScriptCache();
    // The index was saved before the cache was cleared, as a playable would still hold it.
    // GetTable must accept such a stale index and answer with a table that has no PrepareFrame
    // method.
    EXPECT_EQ(GetScriptPlayableCallbackCache().GetTable(index).Get(PlayableCallback::kPrepareFrame), nullptr);
}

TEST_F(PlayableBehaviourScriptTest, CallsTheCallbacksInTheOrderOfAGraphsLife)
{
    MakeSource<PlayableTestScripts::Recorder>();
    PlayInGameTime();
    Frame(0.1f);
    Engine().Stop();
    // A stopped graph is no longer evaluated: the expected list holds PrepareFrame and
    // ProcessFrame once each, both from the first frame.
    Frame(0.1f);
    GetDirectorManager().DestroyGraph(m_EngineGraph);
    // One more frame after the graph is gone shows that nothing is called after OnPlayableDestroy.
    Frame(0.1f);
    EXPECT_EQ(CallbackLog::s_Calls,
              (std::vector<std::string>{"OnPlayableCreate", "OnGraphStart", "OnBehaviourPlay", "PrepareFrame", "ProcessFrame",
                                        "OnBehaviourPause", "OnGraphStop", "OnPlayableDestroy"}));
}

TEST_F(PlayableBehaviourScriptTest, ReportsATimeSetByScriptAsTheSeekFlag)
{
    Script::ScriptPlayable<PlayableTestScripts::PrepareOnly> playable = MakeSource<PlayableTestScripts::PrepareOnly>();
    PlayInGameTime();
    Frame(0.1f);
    // Set between two frames, so only the second frame record may carry the flag.
    playable.GetHandle().SetTime(3.0);
    Frame(0.1f);
    ASSERT_EQ(CallbackLog::s_Frames.size(), 2u);
    EXPECT_EQ(CallbackLog::s_Frames[0].m_Flags & kScriptFrameTimeWasSet, 0) << "a normal advance";
    EXPECT_NE(CallbackLog::s_Frames[1].m_Flags & kScriptFrameTimeWasSet, 0);
    // The seek bit is added to the playing bit and does not replace it, which is why the flags are
    // tested with masks and not for equality.
    EXPECT_NE(CallbackLog::s_Frames[1].m_Flags & kScriptFramePlaying, 0);
    // The frame after the seek does not add its 0.1 on top: the time stays at 3.0, not 3.1.
    EXPECT_DOUBLE_EQ(playable.GetHandle().GetTime(), 3.0);
}

TEST_F(PlayableBehaviourScriptTest, LogsAThrowingCallbackAndGoesOnWithThePass)
{
    MakeSource<PlayableTestScripts::Thrower>();
    PlayInGameTime();
    Frame(0.1f);
    EXPECT_TRUE(m_Log.HasEntryContaining("thrown by a behaviour"));
    // Both names are present, so the logged exception did not keep the pass from going on from
    // PrepareFrame to ProcessFrame.
    EXPECT_EQ(CallbackLog::s_Calls, (std::vector<std::string>{"PrepareFrame", "ProcessFrame"}));
}

TEST_F(PlayableBehaviourScriptTest, KeepsAGraphWithAScriptPlayableOffTheJobWorkers)
{
    MakeSource<PlayableTestScripts::Recorder>();
    PlayInGameTime();
    Frame(0.1f);
    EXPECT_FALSE(GetDirectorManager().IsInJobList(&Engine()));
    // Absence from the job list alone would also hold for a graph that is scheduled nowhere; the
    // count of 1 shows that it runs from the main list.
    EXPECT_EQ(GetDirectorManager().GetMainListCount(DirectorPhase::kUpdate), 1u);
}

TEST_F(PlayableBehaviourScriptTest, DeliversNotificationsOnceToEachLiveEnabledReceiverAtTheDeferredStep)
{
    Ref<PlayableTestScripts::MarkerListener> listener = New<PlayableTestScripts::MarkerListener>();
    Ref<PlayableTestScripts::MarkerListener> collected = New<PlayableTestScripts::MarkerListener>();
    const Script::PlayableOutputHandle output = m_Output.GetHandle();
    output.AddNotificationReceiver(listener);
    output.AddNotificationReceiver(collected);
    // This drops the test's only reference. The output must not keep its receivers alive, so after
    // the drain the object is gone while its entry is still registered.
    collected = nullptr;
    ScriptRuntime::DrainDeferredReleases();
    const Script::PlayableHandle origin = m_Graph.CreatePlayableHandle();
    // Pushed after the second receiver died, so the delivery has to pass over a dead entry and
    // still reach the live one.
    output.PushNotification(origin, New<PlayableTestScripts::Marker>(), nullptr);
    EXPECT_EQ(listener->m_Notified, 0) << "nothing before the deferred step";
    GetDirectorManager().DeferredEvaluate();
    EXPECT_EQ(listener->m_Notified, 1);
    PlayableOutput& engine = *ResolvePlayableOutput(AsEngine<::PlayableOutputHandle>(output));
    // Two receivers were added and one is left: the dead entry is removed during delivery, not
    // merely skipped.
    EXPECT_EQ(engine.GetNotificationReceiverCount(), 1u) << "the collected receiver is dropped";
    EXPECT_EQ(engine.GetPendingNotificationCount(), 0u);
    GetDirectorManager().DeferredEvaluate();
    EXPECT_EQ(listener->m_Notified, 1) << "delivered once";
}

TEST_F(PlayableBehaviourScriptTest, LosesNotificationsPushedWhileAComponentReceiverIsDisabled)
{
    // Installed before the game object is made, and removed only after the object has been
    // destroyed at the end of the test.
    TagManager* tags = Object::Produce<TagManager>();
    tags->Reset();
    SetManagerInContext(kTagManagerSlot, tags);
    Ref<QuarnEngine::GameObject> holder = New<QuarnEngine::GameObject>(SCRIPT_STR("Listener"));
    Ref<PlayableTestScripts::ListeningComponent> receiver = holder->AddComponent<PlayableTestScripts::ListeningComponent>();
    ASSERT_TRUE(receiver);
    const Script::PlayableOutputHandle output = m_Output.GetHandle();
    output.AddNotificationReceiver(receiver);
    const Script::PlayableHandle origin = m_Graph.CreatePlayableHandle();

    // The receiver is disabled both when the notification is pushed and when it is delivered.
    receiver->set_enabled(false);
    output.PushNotification(origin, New<PlayableTestScripts::Marker>(), nullptr);
    GetDirectorManager().DeferredEvaluate();
    EXPECT_EQ(receiver->m_Notified, 0);
    receiver->set_enabled(true);
    // A deferred step with nothing new pushed: if the earlier notification had stayed queued for
    // the receiver, it would arrive here.
    GetDirectorManager().DeferredEvaluate();
    EXPECT_EQ(receiver->m_Notified, 0) << "what was pushed while it was disabled is lost";
    output.PushNotification(origin, New<PlayableTestScripts::Marker>(), nullptr);
    GetDirectorManager().DeferredEvaluate();
    EXPECT_EQ(receiver->m_Notified, 1) << "it kept its place";

    // The game object goes first, while the tag manager is still installed. The slot is then
    // cleared before the manager is destroyed, so the context never points at a dead object.
    QuarnEngine::Object::DestroyImmediate(holder);
    SetManagerInContext(kTagManagerSlot, nullptr);
    DestroySingleObject(tags);
}

TEST_F(PlayableBehaviourScriptTest, ChecksTheOutputKindAndSharesTheScriptOutputFactory)
{
    EXPECT_TRUE(m_Output.GetHandle().IsValid());
    EXPECT_FALSE(Script::ScriptPlayableOutput::get_Null().GetHandle().IsValid()) << "the null handle is taken unchecked";
    const Script::PlayableBinding first = Script::ScriptPlayableBinding::Create(SCRIPT_STR("a"), nullptr, nullptr);
    const Script::PlayableBinding second = Script::ScriptPlayableBinding::Create(SCRIPT_STR("b"), nullptr, nullptr);
    // Compares the factory objects by identity: bindings with different names hold the very same
    // one, so making a binding does not make a new factory.
    EXPECT_EQ(first.m_CreateOutputMethod.Get(), second.m_CreateOutputMethod.Get());
    const Script::PlayableOutput made = first.CreateOutput(m_Graph);
    EXPECT_TRUE(made.GetHandle().IsValid());
    // One output comes from SetUp and one from the binding just used.
    EXPECT_EQ(Engine().GetOutputCount(), 2u);
    const Script::PlayableBinding empty{};
    EXPECT_FALSE(empty.CreateOutput(m_Graph).GetHandle().IsValid()) << "no factory, the null output";

    GetDirectorManager().DestroyGraph(m_EngineGraph);
    // A local copy lets the lambda capture the handle by value. The handle still has its old
    // contents, but the graph it names is destroyed, so Create must raise instead of returning a
    // null output.
    const Script::PlayableGraph dead = m_Graph;
    EXPECT_EQ(RaisedBy([dead] { Script::ScriptPlayableOutput::Create(dead, SCRIPT_STR("late")); }).className,
              "ArgumentException");
}
} // namespace PlayableBehaviourScriptTests

namespace PlayableBehaviourScriptTests
{
// A native output of the animation kind: script code may hold its handle but not as a script output.
class AnimationKindOutput : public PlayableOutput
{
public:
    // The kind passed to the base is what matters here, since it is what the script output's
    // constructor refuses.
    explicit AnimationKindOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputAnimation) {}
    void OnSourceChanged() override {}
};

TEST_F(PlayableBehaviourScriptTest, RefusesToTakeAnotherOutputKindAsAScriptOutput)
{
    AnimationKindOutput other(Engine());
    const Script::PlayableOutputHandle handle = AsScript<Script::PlayableOutputHandle>(other.GetHandle());
    // The output is default-built first and the handle is given to Ctor separately, so the
    // exception can come only from Ctor's check of the kind.
    EXPECT_EQ(RaisedBy([handle] {
                  Script::ScriptPlayableOutput output{};
                  output.Ctor(handle);
              }).className,
              "InvalidCastException");
    // The output is a local object, so it is destroyed by hand before its storage ends and before
    // TearDown destroys the graph it was made on.
    other.Destroy();
}

TEST_F(PlayableBehaviourScriptTest, BuildsAnAssetsPlayableAndReadsItsDurationWhenTheEngineAsksByName)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    // These methods are looked up by name, so a renamed or missing one shows as null. The
    // assertions stop the test before an invocation is built on a null method.
    ASSERT_NE(classes->playableAssetInternal_CreatePlayable, nullptr);
    ASSERT_NE(classes->playableAssetInternal_GetPlayableAssetDuration, nullptr);
    Ref<QuarnEngine::ScriptableObject> made =
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PlayableTestScripts::RecorderAsset>());
    Ref<PlayableTestScripts::RecorderAsset> asset = ScriptRuntime::Cast<PlayableTestScripts::RecorderAsset>(made);
    ASSERT_TRUE(asset);

    // Calls the method as the engine does, with arguments added in its parameter order. The
    // playable comes back through the address passed last, not as a return value. The result
    // starts as the null playable, so a valid handle can only have been written by the call.
    auto create = [&](Ref<PlayableTestScripts::RecorderAsset> target) {
        Script::Playable result = Script::Playable::get_Null();
        ScriptingInvocation invocation(classes->playableAssetInternal_CreatePlayable);
        invocation.AddObject(target.Get());
        invocation.AddStruct(&m_Graph);
        invocation.AddObject(nullptr);
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&result));
        invocation.Invoke(nullptr);
        return result;
    };
    const Script::Playable built = create(asset);
    ASSERT_TRUE(built.GetHandle().IsValid());
    EXPECT_EQ(built.GetHandle().GetInputCount(), 2);
    EXPECT_EQ(asset->m_Created, 1);

    double duration = 0.0;
    ScriptingInvocation read(classes->playableAssetInternal_GetPlayableAssetDuration);
    read.AddObject(asset.Get());
    read.AddIntPtr(reinterpret_cast<intptr_t>(&duration));
    read.Invoke(nullptr);
    // The variable started at 0.0, so infinity shows that the call wrote through the pointer.
    EXPECT_EQ(duration, std::numeric_limits<double>::infinity());

    // Only the engine side of the asset is destroyed; the Ref keeps the script object, which is
    // why m_Created can still be read below. A destroyed asset quietly gives the null playable,
    // while a null reference, tried last, raises.
    QuarnEngine::Object::DestroyImmediate(asset);
    EXPECT_FALSE(create(asset).GetHandle().IsValid()) << "a destroyed asset gives the null playable";
    EXPECT_EQ(asset->m_Created, 1) << "without being asked";
    EXPECT_EQ(RaisedBy([] {
                  double ignored = 0.0;
                  Script::PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &ignored);
              }).className,
              "NullReferenceException");
}
} // namespace PlayableBehaviourScriptTests

namespace PlayableBehaviourScriptTests
{
// The director's steps of one frame, in the player loop's order, as the loop calls their slots.
void RunDirectorSteps()
{
    // Going through the table by index gives the steps in loop order. Searching with rfind at
    // position 0 can match only at the start of the name, so it is a prefix test. A step with no
    // callback registered is passed over.
    for (int32_t step = 0; step < kPlayerLoopStepCount; ++step)
    {
        const std::string name = GetPlayerLoopStepName(step);
        PlayerLoopCallback callback = GetPlayerLoopStepTable().callbacks[step];
        if (name.rfind("Director", 0) == 0 && callback != nullptr)
            callback();
    }
}

TEST_F(PlayableBehaviourScriptTest, CountsEveryFrameOfAGraphAComponentOwnsWhenTheDirectorStepsRun)
{
    TagManager* tags = Object::Produce<TagManager>();
    tags->Reset();
    SetManagerInContext(kTagManagerSlot, tags);
    TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    time->Reset();
    time->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kTimeManagerSlot, time);
    // The expected time at the end is worked out from this step, so the test stops here if the
    // clock starts with another one.
    ASSERT_FLOAT_EQ(time->GetDeltaTime(), 0.02f) << "the nominal step of a reset clock";

    Ref<QuarnEngine::GameObject> holder = New<QuarnEngine::GameObject>(SCRIPT_STR("Owner"));
    Ref<PlayableTestScripts::GraphOwnerComponent> owner =
        holder->AddComponent<PlayableTestScripts::GraphOwnerComponent>();
    ASSERT_TRUE(owner);
    const PlayableGraphHandle graph = GetDirectorManager().CreateGraph("component");
    ResolvePlayableGraph(graph)->SetTimeUpdateMode(kDirectorUpdateGameTime);
    // The component builds its playables into the graph before Play, so the first frame already
    // reaches its counter.
    owner->Build(AsScript<Script::PlayableGraph>(graph));
    ResolvePlayableGraph(graph)->Play();

    // The counters must reach 12, but the time only (12 - 1) * 0.02 = 0.22, because the first
    // frame is evaluated with no time passing.
    constexpr int kFrames = 12;
    for (int frame = 0; frame < kFrames; ++frame)
        RunDirectorSteps();
    EXPECT_EQ(owner->m_Counter->m_Prepared, kFrames);
    EXPECT_EQ(owner->m_Counter->m_Processed, kFrames);
    // The time manager's reset above was heard: the first frame after it gives the graphs no time.
    EXPECT_NEAR(owner->m_Playable.GetTime(), (kFrames - 1) * 0.02, 1e-5);

    // Torn down in reverse: the component's object goes while both managers are still installed,
    // then each slot is cleared before its manager is destroyed.
    QuarnEngine::Object::DestroyImmediate(holder);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
    SetManagerInContext(kTagManagerSlot, nullptr);
    DestroySingleObject(tags);
}
// Clone copies the fields of the class and its bases and shares what they reference; each referenced
// object lives exactly as long as some holder does (nothing released twice, nothing kept).
TEST_F(PlayableBehaviourScriptTest, ClonesABehaviourMemberWiseSharingWhatItsFieldsReference)
{
    using PlayableTestScripts::CopiedBehaviour;
    using PlayableTestScripts::Marker;
    // Releases still pending from earlier work are carried out before counting; otherwise they
    // would lower the count later and could hide a leaked object.
    ScriptRuntime::DrainDeferredReleases();
    const int64_t liveBefore = ScriptRuntime::GetHeapStatistics().liveObjects;
    {
        Ref<CopiedBehaviour> original = New<CopiedBehaviour>();
        Ref<Marker> shared = New<Marker>();
        Ref<Marker> clip = New<Marker>();
        original->m_BaseCount = 3;
        original->m_Count = 7;
        original->m_Name = System::String::FromUtf8("first");
        original->m_Shared = shared;
        // This reference sits inside a struct field, so the clone has to count references within
        // nested structs as well as the direct ones.
        original->m_Slot.m_Clip = clip;
        original->m_Slot.m_Weight = 0.5f;

        Ref<CopiedBehaviour> copy = ScriptRuntime::Cast<CopiedBehaviour>(original->Clone().Get());
        ASSERT_FALSE(copy.IsNull());
        EXPECT_NE(copy.Get(), original.Get());
        EXPECT_EQ(copy->m_BaseCount, 3);
        EXPECT_EQ(copy->m_Count, 7);
        // Identity, not equal text: the copy refers to the same string object.
        EXPECT_EQ(copy->m_Name.Get(), original->m_Name.Get());
        EXPECT_EQ(copy->m_Shared.Get(), shared.Get());
        EXPECT_EQ(copy->m_Slot.m_Clip.Get(), clip.Get());
        EXPECT_EQ(copy->m_Slot.m_Weight, 0.5f);

        // Changing a value and dropping a reference on the copy must leave the original as it was;
        // releasing m_Shared gives up only the copy's own hold.
        copy->m_Count = 8;
        copy->m_Shared = nullptr;
        EXPECT_EQ(original->m_Count, 7);
        EXPECT_EQ(original->m_Shared.Get(), shared.Get());

        // The copy's struct alone holds the clip now.
        Marker* heldByCopy = clip.Get();
        // The raw pointer above holds nothing. With the original and the local reference gone, a
        // clone that had copied the pointer without taking its own hold would lose the clip in the
        // drain or the collection.
        original = nullptr;
        clip = nullptr;
        ScriptRuntime::DrainDeferredReleases();
        ScriptRuntime::CollectGarbage();
        EXPECT_EQ(copy->m_Slot.m_Clip.Get(), heldByCopy);
        // The pointer comparison would pass even for a released object, so the class is read
        // through it to check that a Marker is still there.
        EXPECT_EQ(heldByCopy->GetClass(), ScriptRuntime::ClassOf<Marker>());
    }
    ScriptRuntime::DrainDeferredReleases();
    ScriptRuntime::CollectGarbage();
    // All references ended with the inner scope. A higher count means the clone kept an object too
    // long, a lower one that something was released which was alive before.
    EXPECT_EQ(ScriptRuntime::GetHeapStatistics().liveObjects, liveBefore);
}

} // namespace PlayableBehaviourScriptTests
