// The track binder over a director and timelines made in code: which of a timeline's same-named tracks
// it binds, to what target, what it logs, and the providers that hand targets to other binders.
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Libraries/StandardScriptsTimeline/StandardScriptsTimelineModule.h"
#include "Libraries/StandardScriptsTimeline/Tests/BinderTestScripts.h"
#include "Libraries/StandardScriptsTimeline/TimelineTrackBinder.h"
#include "Modules/Director/PlayableDirector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Packages/Timeline/TimelineModule.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Director/DirectorModuleScripts.h"

#include <cstring>
#include <vector>

namespace BinderTests
{
namespace
{
using Ostrevan::TimelineTrackBinder;
using QuarnEngine::Playables::PlayableDirector;
using QuarnEngine::Timeline::SequenceAsset;
using QuarnEngine::Timeline::TrackBase;
using ScriptRuntime::Ref;
using Mode = TimelineTrackBinder::BindingMode;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterAnimationModuleScripts, &QuarnEngine::RegisterDirectorModuleScripts,
             &QuarnEngine::Timeline::RegisterTimelineScripts, &Ostrevan::RegisterStandardScripts,
             &Ostrevan::RegisterStandardScriptsTimeline, &RegisterBinderTestScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// A director playing a timeline, on an object the binders sit on; the timeline's tracks made on demand.
class TimelineTrackBinderTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    TimelineTrackBinderTest()
        : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll", "QuarnEngine.DirectorModule.dll", "Quarn.Timeline.dll",
                            "Ostrevan.StandardScripts.dll", "Ostrevan.StandardScripts.Timeline.dll",
                            "StandardScriptsTimelineTests.dll"})
    {
    }
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(false); // the binders' engine messages stay quiet: the tests drive them
        m_Timeline = ScriptRuntime::Cast<SequenceAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<SequenceAsset>()).Get());
        m_Kept.push_back(m_Timeline);
        m_Stage = MakeObject("stage");
        m_Director = m_Stage->AddComponent<PlayableDirector>();
        GetNativeOfScriptObject<::PlayableDirector>(m_Director.Get())
            .SetPlayableAsset(&GetNativeOfScriptObject<::Object>(m_Timeline.Get()));
    }
    void TearDown() override
    {
        TimelineTrackBinder::get_Providers()->Clear();
        for (auto it = m_Kept.rbegin(); it != m_Kept.rend(); ++it)
            if (*it)
                QuarnEngine::Object::DestroyImmediate(*it, true);
        m_Kept.clear();
        SetIsPlaying(m_WasPlaying);
        ScriptAPIFixture::TearDown();
    }

    Ref<QuarnEngine::GameObject> MakeObject(const char* name)
    {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
        m_Kept.push_back(made);
        return made;
    }
    template <class T> Ref<TrackBase> AddTrack(const char* name)
    {
        Ref<TrackBase> track = m_Timeline->CreateTrack(ScriptRuntime::TypeOf<T>(), {}, Text(name));
        m_Kept.push_back(track);
        return track;
    }
    // A binder of the track on its own object below the stage, its director found as its initialisation
    // finds it.
    Ref<TimelineTrackBinder> MakeBinder(const char* track, Mode mode = Mode::FirstByName, const char* object = "binder")
    {
        Ref<QuarnEngine::GameObject> holder = MakeObject(object);
        holder->get_transform()->SetParent(m_Stage->get_transform());
        Ref<TimelineTrackBinder> binder = holder->AddComponent<TimelineTrackBinder>();
        binder->trackName = Text(track);
        binder->bindingMode = mode;
        return binder;
    }
    Ref<QuarnEngine::Object> BoundTo(const Ref<TrackBase>& track) { return m_Director->GetGenericBinding(track); }
    int Logged(LogType type) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += entry.type == type ? 1 : 0;
        return count;
    }

    bool m_WasPlaying = false;
    Ref<SequenceAsset> m_Timeline;
    Ref<QuarnEngine::GameObject> m_Stage;
    Ref<PlayableDirector> m_Director;
    std::vector<Ref<QuarnEngine::Object>> m_Kept;
};
} // namespace

TEST_F(TimelineTrackBinderTest, TracksAreChosenByNameAndMode)
{
    Ref<TrackBase> first = AddTrack<ObjectTrack>("Door");
    Ref<TrackBase> second = AddTrack<ObjectTrack>("Door");
    second->set_name(Text("Door")); // the timeline gave the second its own name
    Ref<TimelineTrackBinder> binder = MakeBinder("Door");
    binder->CompleteInitialization();
    ASSERT_EQ(binder->director.Get(), m_Director.Get()) << "the director of a parent";
    binder->Bind();
    EXPECT_EQ(BoundTo(first).Get(), binder->get_gameObject().Get()) << "the first of the name";
    EXPECT_FALSE(BoundTo(second));

    Ref<TimelineTrackBinder> other = MakeBinder("Door", Mode::PreferUnbound, "other");
    other->CompleteInitialization();
    other->Bind();
    EXPECT_EQ(BoundTo(second).Get(), other->get_gameObject().Get()) << "the unbound one preferred";

    m_Log.Clear();
    binder->Bind();
    EXPECT_EQ(BoundTo(first).Get(), binder->get_gameObject().Get());
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "already bound: nothing changes, nothing is said";

    Ref<TimelineTrackBinder> late = MakeBinder("Door", Mode::UnboundOnly, "late");
    late->CompleteInitialization();
    late->Bind();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "all bound, the director's asset: silent";
    late->assetSource = TimelineTrackBinder::AssetSource::Explicit;
    late->explicitAsset = m_Timeline;
    late->Bind();
    EXPECT_EQ(Logged(LogType::Error), 1) << "with an explicit asset the missing unbound track is an error";
    EXPECT_EQ(BoundTo(first).Get(), binder->get_gameObject().Get());

    m_Log.Clear();
    Ref<TimelineTrackBinder> nameless = MakeBinder("", Mode::FirstByName, "nameless");
    nameless->CompleteInitialization();
    nameless->Bind();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "no track name: never binds, never logs";
}

TEST_F(TimelineTrackBinderTest, ABindingToAnotherLiveObjectIsReplacedWithOneWarning)
{
    Ref<TrackBase> track = AddTrack<ObjectTrack>("Lamp");
    Ref<QuarnEngine::GameObject> stranger = MakeObject("stranger");
    m_Director->SetGenericBinding(track, stranger);
    Ref<TimelineTrackBinder> binder = MakeBinder("Lamp");
    binder->CompleteInitialization();
    m_Log.Clear();
    binder->Bind();
    EXPECT_EQ(BoundTo(track).Get(), binder->get_gameObject().Get());
    ASSERT_EQ(Logged(LogType::Warning), 1);
    EXPECT_NE(std::strstr(m_Log.GetEntries()[0].message.c_str(), "\"Lamp\""), nullptr) << "naming the track";
}

TEST_F(TimelineTrackBinderTest, TargetsFollowTheTracksOutputType)
{
    Ref<TrackBase> receiverTrack = AddTrack<ReceiverTrack>("Receiver");
    Ref<TrackBase> assetTrack = AddTrack<AssetTrack>("Asset");
    Ref<TimelineTrackBinder> binder = MakeBinder("Receiver");
    Ref<BoundReceiver> receiver = binder->get_gameObject()->AddComponent<BoundReceiver>();
    binder->CompleteInitialization();
    binder->Bind();
    EXPECT_EQ(BoundTo(receiverTrack).Get(), receiver.Get()) << "the target object's component of the type";

    m_Director->SetGenericBinding(assetTrack, m_Timeline);
    Ref<TimelineTrackBinder> assetBinder = MakeBinder("Asset", Mode::FirstByName, "assets");
    assetBinder->CompleteInitialization();
    assetBinder->Bind();
    EXPECT_FALSE(BoundTo(assetTrack)) << "not a component type: cleared";

    Ref<TrackBase> objectTrack = AddTrack<ObjectTrack>("Explicit");
    Ref<TimelineTrackBinder> explicitBinder = MakeBinder("Explicit", Mode::FirstByName, "explicit");
    explicitBinder->targetSource = TimelineTrackBinder::TargetSource::ExplicitObject;
    explicitBinder->CompleteInitialization();
    explicitBinder->Bind();
    EXPECT_EQ(BoundTo(objectTrack).Get(), explicitBinder->get_gameObject().Get()) << "no target object: its own";
}

TEST_F(TimelineTrackBinderTest, ProvidersHandTheirTargetsToWaitingBinders)
{
    Ref<TrackBase> track = AddTrack<ObjectTrack>("Hero");
    Ref<TimelineTrackBinder> waiting = MakeBinder("Hero");
    waiting->targetSource = TimelineTrackBinder::TargetSource::Provider;
    waiting->CompleteInitialization();
    waiting->Bind();
    EXPECT_FALSE(BoundTo(track)) << "no provider yet";

    Ref<QuarnEngine::GameObject> firstHolder = MakeObject("first provider");
    Ref<TimelineTrackBinder> first = firstHolder->AddComponent<TimelineTrackBinder>();
    first->trackName = Text("Hero");
    first->bindingMode = Mode::Provider;
    first->CompleteInitialization();
    EXPECT_EQ(BoundTo(track).Get(), firstHolder.Get()) << "bound when the provider registered";

    Ref<QuarnEngine::GameObject> secondHolder = MakeObject("second provider");
    Ref<TimelineTrackBinder> second = secondHolder->AddComponent<TimelineTrackBinder>();
    second->trackName = Text("Hero");
    second->bindingMode = Mode::Provider;
    second->CompleteInitialization();
    EXPECT_EQ(BoundTo(track).Get(), firstHolder.Get()) << "the first registered wins";

    first->OnUninitialize();
    second->OnUninitialize();
    waiting->OnUninitialize();
    EXPECT_EQ(TimelineTrackBinder::get_Providers()->Count(), 0);
}

TEST_F(TimelineTrackBinderTest, ARingOfProvidersStopsWithOneError)
{
    AddTrack<ObjectTrack>("Loop");
    Ref<TimelineTrackBinder> ringA = MakeBinder("Loop", Mode::Provider, "ring a");
    Ref<TimelineTrackBinder> ringB = MakeBinder("Loop", Mode::Provider, "ring b");
    for (const Ref<TimelineTrackBinder>& provider : {ringA, ringB})
    {
        provider->targetSource = TimelineTrackBinder::TargetSource::Provider;
        TimelineTrackBinder::get_Providers()->Add(provider);
    }
    m_Log.Clear();
    EXPECT_FALSE(ringA->GetTargetGameObject());
    EXPECT_EQ(Logged(LogType::Error), 1);
}
TEST_F(TimelineTrackBinderTest, AWatchingBinderFollowsTheDirectorsNewTimeline)
{
    AddTrack<ObjectTrack>("Crane");
    Ref<TimelineTrackBinder> binder = MakeBinder("Crane");
    binder->autoBind = TimelineTrackBinder::AutoBindMode::Watch;
    binder->CompleteInitialization();
    binder->Update();
    EXPECT_EQ(binder->resolvedAsset.Get(), m_Timeline.Get()) << "resolved on the first look";

    Ref<SequenceAsset> next = ScriptRuntime::Cast<SequenceAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<SequenceAsset>()).Get());
    m_Kept.push_back(next);
    Ref<TrackBase> track = next->CreateTrack(ScriptRuntime::TypeOf<ObjectTrack>(), {}, Text("Crane"));
    m_Kept.push_back(track);
    GetNativeOfScriptObject<::PlayableDirector>(m_Director.Get())
        .SetPlayableAsset(&GetNativeOfScriptObject<::Object>(next.Get()));
    binder->Update();
    EXPECT_EQ(binder->resolvedAsset.Get(), next.Get());
    EXPECT_EQ(BoundTo(track).Get(), binder->get_gameObject().Get()) << "bound on the new timeline";

    binder->autoBind = TimelineTrackBinder::AutoBindMode::Once;
    GetNativeOfScriptObject<::PlayableDirector>(m_Director.Get())
        .SetPlayableAsset(&GetNativeOfScriptObject<::Object>(m_Timeline.Get()));
    binder->Update();
    EXPECT_EQ(binder->resolvedAsset.Get(), next.Get()) << "only a watching binder looks again";
}
} // namespace BinderTests
