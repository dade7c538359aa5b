// The director's outputs and its script face: each output kind takes its target from the generic
// binding of its reference object (and refuses objects of the wrong kind), a binding set while playing
// retargets at once, a bound game object's notification receivers join the output, an asset without
// outputs gets a script output; the script director's asset read, entry points and event handlers.
#include "Generated/DirectorScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Director/Generated/DirectorScriptingClasses.h"
#include "Modules/Director/PlayableDirector.h"
#include "Modules/Director/Tests/DirectorTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/TexturePlayableOutput.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace PlayableDirectorBindingTests
{
using DirectorTests::CountingAsset;
using DirectorTests::DirectorTest;
using ScriptRuntime::Ref;
namespace Script = QuarnEngine::Playables;

// The reference objects the test asset's outputs name: animation, audio, texture, and one that is gone.
struct Tracks
{
    // Static because MakeOutputs is called through a plain function pointer and can capture
    // nothing. The fixture's SetUp fills in all four ids anew before each test.
    static inline int32_t s_Animation = 0;
    static inline int32_t s_Audio = 0;
    static inline int32_t s_Texture = 0;
    static inline int32_t s_Gone = 0;
};

// Any non-zero number would do: it must differ from 0, the cleared target, so that an output left
// alone can be told from one that was reset.
constexpr int32_t kPresetTarget = 77;

// Runs as the asset's output hook while its playable is being created. The order of creation is a
// contract with OutputAt: 0 is animation, 1 audio, 2 texture and 3 the output whose reference
// object is gone.
void MakeOutputs(Script::PlayableGraph scriptGraph, Script::Playable root)
{
    PlayableGraphHandle handle{};
    // The script graph's leading bytes are taken as the native handle, so the two structs must
    // agree in layout for the length of the native one.
    std::memcpy(&handle, &scriptGraph, sizeof handle);
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    // The script playable exposes its node and version separately; together they rebuild the
    // native handle, and the version lets a stale node be told from a live one.
    Playable* source = ResolvePlayable(PlayableHandle{static_cast<HandleNode*>(root.GetHandle().m_Node),
                                                      root.GetHandle().m_Version});
    AnimationPlayableOutput* animation = AnimationPlayableOutput::Create(graph);
    animation->SetReferenceObject(Tracks::s_Animation);
    AudioPlayableOutput* audio = AudioPlayableOutput::Create(graph);
    audio->SetReferenceObject(Tracks::s_Audio);
    PlayableOutput* texture = graph.AddOutput(QUARN_NEW_ARGS(TexturePlayableOutput, kMemDirector, graph));
    texture->SetReferenceObject(Tracks::s_Texture);
    // Bound to an object that no longer lives: binding it must leave its target alone.
    TexturePlayableOutput* orphan =
        static_cast<TexturePlayableOutput*>(graph.AddOutput(QUARN_NEW_ARGS(TexturePlayableOutput, kMemDirector, graph)));
    orphan->SetReferenceObject(Tracks::s_Gone);
    // Set before the director applies its bindings, so a director that cleared or replaced the
    // target would be noticed.
    orphan->SetTarget(kPresetTarget);
    static_cast<void>(source);
}

class PlayableDirectorBindingTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        m_AnimationTrack = &MakeGameObject("AnimationTrack");
        m_AudioTrack = &MakeGameObject("AudioTrack");
        m_TextureTrack = &MakeGameObject("TextureTrack");
        GameObject& gone = MakeGameObject("Gone");
        // The ids are taken while all four objects are alive. The fourth is then destroyed, which
        // leaves a non-zero id that no longer leads to an object, unlike 0, which means no
        // reference at all.
        Tracks::s_Animation = m_AnimationTrack->GetInstanceID();
        Tracks::s_Audio = m_AudioTrack->GetInstanceID();
        Tracks::s_Texture = m_TextureTrack->GetInstanceID();
        Tracks::s_Gone = gone.GetInstanceID();
        DestroyObjectHighLevel(&gone);
    }
    // The script class matters for a MonoBehaviour, which needs one to know its script type;
    // native components leave it null.
    GameObject& WithComponent(const char* name, const TypeRecord* type, ScriptingClassPtr scriptClass = nullptr)
    {
        GameObject& holder = MakeGameObject(name);
        EXPECT_NE(AddComponent(holder, type, scriptClass), nullptr) << name;
        return holder;
    }
    // The cast is unchecked: the caller must name the type that MakeOutputs put at this index, and
    // the director's graph must be alive. The base type PlayableOutput is right for any index.
    template <class T> static T& OutputAt(const PlayableDirector& director, uint32_t index)
    {
        return static_cast<T&>(*ResolvePlayableGraph(director.GetGraphHandle())->GetOutput(index));
    }

    GameObject* m_AnimationTrack = nullptr;
    GameObject* m_AudioTrack = nullptr;
    GameObject* m_TextureTrack = nullptr;
};

TEST_F(PlayableDirectorBindingTest, GivesAnAssetWithoutOutputsOneScriptOutputFedByTheRoot)
{
    // No hook is set here, as SetUp cleared it, so the asset adds no outputs and the director has
    // to supply one itself.
    Ref<CountingAsset> asset = MakeCountingAsset(1.0);
    PlayableDirector& director = MakeDirector("Bare", asset.Get());
    // No frame has run yet: waking and activating the director is enough to build its graph.
    PlayableGraph* graph = ResolvePlayableGraph(director.GetGraphHandle());
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->GetOutputCount(), 1u);
    PlayableOutput& output = *graph->GetOutput(0);
    EXPECT_EQ(output.GetKind(), kPlayableOutputScript);
    EXPECT_TRUE(output.GetSourcePlayableHandle() == director.GetRootPlayable());
    // With no track to name, the asset itself serves as the output's reference object.
    EXPECT_EQ(output.GetReferenceObject(), InstanceIDOf(asset.Get()));
    // Two owners are told apart here: the graph belongs to the director component, while the asset
    // is given the director's game object.
    EXPECT_EQ(graph->GetOwnerObject(), GetOrCreateScriptingWrapper(&director)) << "the graph's owner";
    EXPECT_EQ(asset->m_Owner.Get(), GetOrCreateScriptingWrapper(&director.GetGameObject()));
}

TEST_F(PlayableDirectorBindingTest, BindsEachOutputKindToItsTargetAndRefusesObjectsOfTheWrongKind)
{
    GameObject& animated = WithComponent("Animated", ::Animator::GetTypeStatic());
    GameObject& sounding = WithComponent("Sounding", AudioSource::GetTypeStatic());
    RenderTexture* texture = Object::Produce<RenderTexture>();
    // An object made by Produce is not yet set up; Reset gives it its defaults, and Keep hands it
    // to the fixture for destruction.
    texture->Reset();
    Keep(texture);
    struct Case
    {
        const char* name;
        Object* animationValue;
        Object* audioValue;
        Object* textureValue;
        bool expectTargets;
    };
    // The first row also shows what a binding may be: a game object whose Animator is looked up,
    // an audio source given directly, and a texture. In the second row the animation gets an
    // object without an Animator, while audio and texture get a game object that is neither source
    // nor texture.
    const Case cases[] = {
        {"right kinds", &animated, sounding.QueryComponent<AudioSource>(), texture, true},
        {"wrong kinds", &sounding, &animated, &animated, false},
    };
    DirectorTests::Hooks::s_MakeOutputs = &MakeOutputs;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<CountingAsset> asset = MakeCountingAsset(1.0);
        // The bindings are set while the holder is inactive, so the targets checked below come
        // from building the graph and not from a later retarget.
        PlayableDirector& director = MakeDirector("Bound", asset.Get(), [&](PlayableDirector& d) {
            d.SetGenericBinding(m_AnimationTrack, c.animationValue);
            d.SetGenericBinding(m_AudioTrack, c.audioValue);
            d.SetGenericBinding(m_TextureTrack, c.textureValue);
        });
        // Exactly the hook's four: the fallback script output is not added once the asset has made
        // outputs of its own.
        ASSERT_EQ(ResolvePlayableGraph(director.GetGraphHandle())->GetOutputCount(), 4u);
        auto& animation = OutputAt<AnimationPlayableOutput>(director, 0);
        auto& audio = OutputAt<AudioPlayableOutput>(director, 1);
        auto& textureOutput = OutputAt<TexturePlayableOutput>(director, 2);
        auto& orphan = OutputAt<TexturePlayableOutput>(director, 3);
        // An animation output holds a pointer, so refused means null; audio and texture outputs
        // hold instance ids, so refused means 0.
        EXPECT_EQ(animation.GetTarget(), c.expectTargets ? animated.QueryComponent<::Animator>() : nullptr);
        EXPECT_EQ(audio.GetTarget(), c.expectTargets ? sounding.QueryComponent<AudioSource>()->GetInstanceID() : 0);
        EXPECT_EQ(textureOutput.GetTarget(), c.expectTargets ? texture->GetInstanceID() : 0);
        EXPECT_EQ(orphan.GetTarget(), kPresetTarget) << "a reference object that is gone binds nothing";
        // Ends this round's director before the next one is made, so the two never live side by
        // side.
        DestroyObjectHighLevel(&director.GetGameObject());
    }
}

TEST_F(PlayableDirectorBindingTest, RetargetsAnOutputAtOnceWhenItsBindingChangesWhilePlaying)
{
    GameObject& first = WithComponent("First", ::Animator::GetTypeStatic());
    GameObject& second = WithComponent("Second", ::Animator::GetTypeStatic());
    DirectorTests::Hooks::s_MakeOutputs = &MakeOutputs;
    Ref<CountingAsset> asset = MakeCountingAsset(10.0);
    PlayableDirector& director =
        MakeDirector("Retarget", asset.Get(), [&](PlayableDirector& d) { d.SetGenericBinding(m_AnimationTrack, &first); });
    // A frame makes sure the director is under way, so the changes below reach a running graph.
    Frame(0.25f);
    // This reference is held through all the changes below, so the binding must be applied to the
    // existing output. Rebuilding the graph would leave the reference dangling.
    auto& animation = OutputAt<AnimationPlayableOutput>(director, 0);
    EXPECT_EQ(animation.GetTarget(), first.QueryComponent<::Animator>());
    director.SetGenericBinding(m_AnimationTrack, &second);
    EXPECT_EQ(animation.GetTarget(), second.QueryComponent<::Animator>());
    director.SetGenericBinding(m_AnimationTrack, nullptr);
    EXPECT_EQ(animation.GetTarget(), nullptr) << "a binding to none clears the target";
    // Bound once more so that the null seen after the stop is the stop's doing and not left over
    // from the binding to none.
    director.SetGenericBinding(m_AnimationTrack, &first);
    // The graph's teardown waits for the director manager's next commands; the targets go at once.
    director.StopDirector();
    // Reading the output after the stop works because no frame has run since; the next Frame would
    // process the commands and destroy it.
    EXPECT_EQ(animation.GetTarget(), nullptr);
}

TEST_F(PlayableDirectorBindingTest, MakesTheReceiversOfABoundGameObjectListenToTheOutput)
{
    // Three scripts sit on one object: a Listener, a Bystander and a second Listener. The expected
    // count of 2 shows both that a script which receives no notifications is passed over and that
    // two of the same class each count.
    GameObject& listening = WithComponent("Listening", ::MonoBehaviour::GetTypeStatic(),
                                          ScriptRuntime::ClassOf<DirectorTests::Listener>());
    ASSERT_NE(AddComponent(listening, ::MonoBehaviour::GetTypeStatic(), ScriptRuntime::ClassOf<DirectorTests::Bystander>()),
              nullptr);
    ASSERT_NE(AddComponent(listening, ::MonoBehaviour::GetTypeStatic(), ScriptRuntime::ClassOf<DirectorTests::Listener>()),
              nullptr);
    DirectorTests::Hooks::s_MakeOutputs = &MakeOutputs;
    Ref<CountingAsset> asset = MakeCountingAsset(1.0);
    PlayableDirector& director = MakeDirector("Receivers", asset.Get(), [&](PlayableDirector& d) {
        d.SetGenericBinding(m_TextureTrack, &listening);
        // A Transform is no audio source, yet the receivers on its game object still join the
        // output: they are gathered whether or not the bound value suits the output's kind.
        d.SetGenericBinding(m_AudioTrack, listening.QueryComponent<Transform>());
    });
    EXPECT_EQ(OutputAt<PlayableOutput>(director, 2).GetNotificationReceiverCount(), 2u) << "the two listeners";
    EXPECT_EQ(OutputAt<PlayableOutput>(director, 1).GetNotificationReceiverCount(), 2u)
        << "a bound component's game object";
    EXPECT_EQ(OutputAt<PlayableOutput>(director, 0).GetNotificationReceiverCount(), 0u) << "no binding";
    // Binding again replaces the receivers rather than adding to them.
    director.SetGenericBinding(m_TextureTrack, &listening);
    EXPECT_EQ(OutputAt<PlayableOutput>(director, 2).GetNotificationReceiverCount(), 2u);
    // The audio track object carries no scripts, so the count falls from 2 to 0; receivers of the
    // former binding must not linger.
    director.SetGenericBinding(m_TextureTrack, m_AudioTrack);
    EXPECT_EQ(OutputAt<PlayableOutput>(director, 2).GetNotificationReceiverCount(), 0u);
}

TEST_F(PlayableDirectorBindingTest, ScriptDirectorReadsItsAssetAndBindingsThroughItsNatives)
{
    Ref<CountingAsset> asset = MakeCountingAsset(1.0);
    // Stored mode 1 is Loop on the script side; the wrap mode and the extrapolation mode are two
    // names for the same value.
    PlayableDirector& director = MakeDirector("Script", asset.Get(), [](PlayableDirector& d) { d.SetWrapMode(1); });
    Ref<Script::PlayableDirector> script = WrapperOf<Script::PlayableDirector>(&director);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->get_playableAsset().Get(), asset.Get());
    EXPECT_EQ(script->get_wrapMode(), Script::DirectorWrapMode::Loop);
    EXPECT_EQ(script->get_extrapolationMode(), Script::DirectorWrapMode::Loop);
    Ref<QuarnEngine::Object> track = WrapperOf<QuarnEngine::Object>(m_AnimationTrack);
    Ref<QuarnEngine::Object> value = WrapperOf<QuarnEngine::Object>(m_AudioTrack);
    // Written through the script face and read through the native one, then the other way round:
    // both work on the same bindings.
    script->SetGenericBinding(track, value);
    EXPECT_EQ(director.GetGenericBinding(m_AnimationTrack), m_AudioTrack);
    EXPECT_EQ(script->GetGenericBinding(track).Get(), value.Get());
    // Uses the same key as the binding above, so clearing the reference value empties what
    // GetGenericBinding returns.
    script->SetReferenceValue(track, nullptr);
    EXPECT_FALSE(script->GetGenericBinding(track)) << "a binding to none reads as none";

    Ref<DirectorTests::PlainAsset> plain = MakeAsset<DirectorTests::PlainAsset>();
    // The director stores what it is given without checking its kind. The public getter then
    // filters for playable assets, while the internal one returns any script asset, which is why
    // the two differ for the plain asset.
    director.SetPlayableAsset(FindLiveObject(InstanceIDOf(plain.Get())));
    EXPECT_FALSE(script->get_playableAsset()) << "not a playable asset";
    EXPECT_EQ(script->Internal_GetPlayableAsset().Get(), plain.Get()) << "the stored script asset";
    director.SetPlayableAsset(m_AnimationTrack);
    EXPECT_FALSE(script->Internal_GetPlayableAsset()) << "not a script asset";

    // Destroys the component alone. The script wrapper outlives it, and a call through the wrapper
    // must raise a script exception instead of reaching the dead native object.
    DestroyObjectHighLevel(&director);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { script->get_wrapMode(); }).className, "NullReferenceException");
}

TEST_F(PlayableDirectorBindingTest, EntryPointsDoNothingWithoutHandlersAndLogAThrowingHandler)
{
    Ref<CountingAsset> asset = MakeCountingAsset(10.0);
    PlayableDirector& director = MakeDirector("Events", asset.Get());
    Ref<Script::PlayableDirector> script = WrapperOf<Script::PlayableDirector>(&director);
    using Proxy = Scripting::QuarnEngine::Playables::PlayableDirectorProxy;
    // Passing the out parameter catches a script exception here, so a null event called without a
    // check would show up as a value.
    ScriptingExceptionPtr exception = nullptr;
    Proxy::SendOnPlayableDirectorStop(script.Get(), &exception);
    EXPECT_EQ(exception, nullptr);
    Proxy::SendOnPlayableDirectorPause(script.Get(), &exception);
    EXPECT_EQ(exception, nullptr);
    // Doing nothing would also look right if the method had never been found, so the row itself is
    // checked.
    EXPECT_NE(GetDirectorScriptingClasses()->playableDirectorSendOnPlayableDirectorPause, nullptr);

    int paused = 0;
    script->add_paused(Script::PlayableDirector::DirectorEvent::FromLambda([&](Ref<Script::PlayableDirector> d) {
        // The handler receives the wrapper the test already holds, not a second one for the same
        // director.
        EXPECT_EQ(d.Get(), script.Get());
        ++paused;
    }));
    Proxy::SendOnPlayableDirectorPause(script.Get());
    EXPECT_EQ(paused, 1);

    script->add_stopped(Script::PlayableDirector::DirectorEvent::FromLambda([](Ref<Script::PlayableDirector>) {
        ScriptRuntime::RaiseNew<System::InvalidOperationException>("handler failed");
    }));
    // Emptied first, so the entry found below must come from the stop.
    m_Log.Clear();
    // The handler throws in the middle of the stop. The exception has to end up in the log and not
    // in the caller, and the stop must still run to its end, leaving the director without a live
    // graph.
    director.StopDirector();
    EXPECT_TRUE(m_Log.HasEntryContaining("handler failed"));
    EXPECT_EQ(ResolvePlayableGraph(director.GetGraphHandle()), nullptr);
    // Turning the component off and on starts it again with a new graph, so the failed handler
    // left no lasting state behind.
    director.SetEnabled(false);
    director.SetEnabled(true);
    EXPECT_NE(ResolvePlayableGraph(director.GetGraphHandle()), nullptr) << "the director goes on";
    // Drops the expected error, so it does not stay in the log for the teardown.
    m_Log.Clear();
}

TEST_F(PlayableDirectorBindingTest, TheClassTableFindsEveryRowWithoutALogEntry)
{
    m_Log.Clear();
    // Filled again on purpose after clearing the log, so that any row that cannot be found leaves
    // its entry where the next check sees it.
    InitDirectorScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    const DirectorScriptingClasses& table = *GetDirectorScriptingClasses();
    ClassTableRowChecks::ExpectEveryRowFound(table, kDirectorScriptingClassRows);
    // One class and its three methods; a row added to the table has to be counted here and in the
    // test without the modules below.
    EXPECT_EQ(std::size(kDirectorScriptingClassRows), 4u);
    EXPECT_EQ(table.playableDirector, ScriptRuntime::ClassOf<Script::PlayableDirector>());
}

// Derives from the plain fixture and names no modules, unlike DirectorTest, so the director's
// script classes cannot be found.
class DirectorScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(DirectorScriptingClassesWithoutImageTest, EachRowLogsItsFailureOnce)
{
    m_Log.Clear();
    InitDirectorScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetDirectorScriptingClasses(), kDirectorScriptingClassRows,
                                                        kDirectorScriptingClassesAssembly, m_Log);
    // The exact total rules out repeated entries as well as extra ones, which a check by row alone
    // could let through.
    EXPECT_EQ(m_Log.GetEntries().size(), 4u) << "the class and its three methods";
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupDirectorScriptingClasses();
}
} // namespace PlayableDirectorBindingTests
