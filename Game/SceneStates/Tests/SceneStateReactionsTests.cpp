// Scene state reactions: the rating of a position, the request choice as tables (lowest positions, an
// exact previous state over the wildcard, equal positions in array order, entering the playing state),
// and in a scene with a catalogue, UI layer states, a finish detector and the director: the delayed,
// immediate and flashed paths, a finished run, and a source text that is not a number.
#include "Game/LevelCatalog/Descriptors/LevelDescriptor.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/LevelState/RunFinishDetector.h"
#include "Game/SceneStates/SceneStateDirector.h"
#include "Game/SceneStates/SceneStateReactions.h"
#include "Game/SceneStates/ScreenFlash.h"
#include "Game/SceneTransitions/ScreenFader.h"
#include "Game/SceneTransitions/ScreenFlashSource.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace SceneStateReactionsTests
{
using Brenvik::SceneStateReactions;
using Brenvik::SceneStateRequest;
constexpr const char* A = SceneStateReactions::kStateNameA;
constexpr const char* B = SceneStateReactions::kStateNameB;
constexpr const char* C = SceneStateReactions::kStateNameC;
constexpr const char* Any = SceneStateReactions::kAnyStateName;
constexpr uint32_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"

// One table row for a request. The rows are brace-initialised, so the field order here is the
// column order in the tests: name, previous state, target state, scene state, lowest position.
struct RequestSpec
{
    const char* name;
    const char* from;
    const char* to;
    int32_t state;
    int32_t minPosition;
};

// Keeps the order of the specs in the array, which the tests rely on: requests that tie are
// settled by array order, and later assertions index the array directly.
Ref<System::Array<SceneStateRequest>> Requests(std::initializer_list<RequestSpec> specs)
{
    Ref<System::Array<SceneStateRequest>> requests = System::Array<SceneStateRequest>::New(int32_t(specs.size()));
    int32_t i = 0;
    for (const RequestSpec& spec : specs)
    {
        Ref<SceneStateRequest> request = ScriptRuntime::New<SceneStateRequest>();
        request->requestName = Text(spec.name);
        request->fromState = Text(spec.from);
        request->toState = Text(spec.to);
        request->state = spec.state;
        request->minPosition = spec.minPosition;
        // Each request gets its own one-element array, so no request built here has null
        // candidates.
        request->candidates = System::Array<int32_t>::New(1);
        (*request->candidates)[0] = 1;
        (*requests)[i++] = request;
    }
    return requests;
}

// Gives the name of the chosen request, or "none" when SelectRequest returns null, so a spec must
// not be called "none". The call can write to the array: on entering state B the chosen request's
// state may change, and a later call with the same array sees that.
std::string Chosen(const Ref<System::Array<SceneStateRequest>>& requests, const char* previous, const char* next,
                   int32_t value)
{
    Ref<SceneStateRequest> chosen = SceneStateReactions::SelectRequest(requests, Text(previous), Text(next), value);
    return chosen ? chosen->requestName->ToUtf8() : std::string("none");
}

TEST(SceneStateReactionsChoice, PositionsRateByTheirRange)
{
    // The pairs sit on both sides of each limit: 79 and 80, 89 and 90, 100 and 101. A limit moved
    // by one therefore fails at least one pair.
    const std::pair<int32_t, int32_t> cases[] = {{79, 1}, {80, 3}, {89, 3}, {90, 5}, {100, 5}, {101, 7}};
    for (const auto& [position, rating] : cases)
        EXPECT_EQ(SceneStateReactions::Rating(position), rating) << position;
}

TEST(SceneStateReactionsChoice, TheHighestReachedMinPositionWinsAndAnExactPreviousStateBeatsTheWildcard)
{
    // Position 60 reaches the minimums 0 and 50; 50 is higher, and of the two requests with 50 the
    // earlier one, "high", is taken. "other-target" leads to C, so it must not turn up for target
    // A.
    Ref<System::Array<SceneStateRequest>> requests = Requests({{"low", Any, A, 1, 0},
                                                               {"high", Any, A, 2, 50},
                                                               {"high-again", Any, A, 3, 50},
                                                               {"other-target", Any, C, 4, 0}});
    struct Case
    {
        const char* previous;
        int32_t position;
        const char* expected;
    };
    // Position 50 shows that the minimum is inclusive, and -1 lies below the lowest minimum of 0,
    // so no request is left.
    const Case cases[] = {{"x", 60, "high"}, {"x", 40, "low"}, {"x", 50, "high"}, {"x", -1, "none"}};
    for (const Case& c : cases)
        EXPECT_EQ(Chosen(requests, c.previous, A, c.position), c.expected) << c.position;

    // At position 80 both requests are reached. Coming from C, the exact one wins although its
    // minimum of 0 is far below the wildcard's 70; coming from B only the wildcard matches.
    Ref<System::Array<SceneStateRequest>> exact = Requests({{"wildcard", Any, A, 1, 70}, {"exact", C, A, 2, 0}});
    EXPECT_EQ(Chosen(exact, C, A, 80), "exact");
    EXPECT_EQ(Chosen(exact, B, A, 80), "wildcard");
    EXPECT_EQ(Chosen(exact, B, C, 80), "none") << "no request for the target";
}

TEST(SceneStateReactionsChoice, EnteringThePlayingStateTakesTheLevelsNumber)
{
    // "other" already has state 12 but leads to A. It is there to show that the target is matched
    // before the state number is compared.
    Ref<System::Array<SceneStateRequest>> requests =
        Requests({{"other", Any, A, 12, 0}, {"first", Any, B, 3, 0}, {"second", Any, B, 4, 0}});
    // For target B the last argument is a level number and not a position. No request to B has
    // state 12, so the first match is taken and its state is overwritten, 3 becoming 12.
    EXPECT_EQ(Chosen(requests, A, B, 12), "first");
    EXPECT_EQ((*requests)[1]->state, 12) << "the first match now targets the level's number";
    EXPECT_EQ((*requests)[2]->state, 4);
    // The same array is used again, now with the states 12, 12 and 4. The value 4 equals the state
    // of "second", which wins over the earlier "first".
    EXPECT_EQ(Chosen(requests, A, B, 4), "second") << "an exact state is chosen at once";
    // The only request starts from C while the previous state is A, so there is no first match to
    // fall back on and the result is null.
    EXPECT_EQ(Chosen(Requests({{"a", C, B, 1, 0}}), A, B, 4), "none");
}

// Replaces the screen flash by hooks that only record their arguments, so a test can check whether
// a flash was asked for, and with which times, without a fader in the scene.
class ReactionsTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        // The list is static and outlives each test's fixture object, so flashes of an earlier
        // test must be dropped here.
        s_Flashes.clear();
        Brenvik::ScreenFlash::SetHooks(&kCountingHooks);
    }
    void TearDown() override
    {
        // The hooks are global. They are taken out before the scene is torn down, and this also
        // removes those that a test put in with InstallScreenFlash.
        Brenvik::ScreenFlash::SetHooks(nullptr);
        CatalogSceneFixture::TearDown();
    }

    // Two levels whose source texts are source, a side entry of section 1, the UI layer states, the
    // finish detector, the main camera, the director (logging what it applies) and the reactions.
    void MakeScene(const char* source)
    {
        // Both levels carry the same source text, so the number read from it does not depend on
        // which of the two is selected.
        Build({ScriptRuntime::New<Brenvik::LevelDescriptor>(Text("a1"), Text(source), Text("A"), Ids({}), 0),
               ScriptRuntime::New<Brenvik::LevelDescriptor>(Text("a2"), Text(source), Text("A"), Ids({}), 0),
               SideOf("s1", "bonus-east")});
        Ref<QuarnEngine::GameObject> ui = Make("ui states");
        // The object stays inactive until its entries are filled in, so the component does not
        // start with an empty list. The reactions object below is handled the same way for its
        // requests.
        ui->SetActive(false);
        m_Layers = ui->AddComponent<Brenvik::UiStateModel>();
        m_Layers->entries = System::Array<Brenvik::UiStateEntry>::New(2);
        // Entry 0 is the layer the reactions watch; "Popup" is a second layer, used to show that
        // changes elsewhere are ignored.
        for (int32_t i = 0; i < 2; ++i)
        {
            (*m_Layers->entries)[i] = ScriptRuntime::New<Brenvik::UiStateEntry>();
            (*m_Layers->entries)[i]->key = Text(i == 0 ? SceneStateReactions::kWatchedLayerName : "Popup");
            (*m_Layers->entries)[i]->value = Text("");
        }
        ui->SetActive(true);
        m_Finish = Make("finish")->AddComponent<Brenvik::RunFinishDetector>();
        Ref<QuarnEngine::GameObject> camera = Make("Main Camera");
        camera->AddComponent<QuarnEngine::Camera>();
        ::GameObject& cameraObject = GetNativeOfScriptObject<::GameObject>(camera.Get());
        cameraObject.SetTag(kMainCameraTag);
        // Switching the object off and on makes it activate again with the tag already set, since
        // the camera was added before the tag.
        cameraObject.SetActive(false);
        cameraObject.SetActive(true);
        m_Director = Make("director")->AddComponent<Brenvik::SceneStateDirector>();
        // CountLogged finds applied requests by their names in the log, so without this flag the
        // frame counts below would have nothing to go by.
        m_Director->logRequests = true;
        Ref<QuarnEngine::GameObject> go = Make("reactions");
        go->SetActive(false);
        m_Reactions = go->AddComponent<SceneStateReactions>();
        m_Reactions->requests =
            Requests({{"toA", Any, A, 3, 0}, {"toB", Any, B, 5, 0}, {"toOther", Any, "Other", 4, 0}});
        go->SetActive(true);
        // Start-up gets at most 30 frames. The assertions after the loop report a component that
        // is still not at status 2, but a fatal assertion leaves only this helper and the calling
        // test runs on.
        for (int frame = 0; frame < 30 && (m_Reactions->get_Status() != 2 || m_Director->get_Status() != 2); ++frame)
            RunFrame();
        ASSERT_EQ(m_Reactions->get_Status(), 2);
        ASSERT_EQ(m_Director->get_Status(), 2);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    void SetLayer(const char* value) { m_Layers->SetValue(Text(SceneStateReactions::kWatchedLayerName), Text(value)); }
    // Frames (of 0.02 s) until the director has logged the request more than before times, at most 60; 0
    // when it has already.
    int FramesUntilApplied(const char* name, int before)
    {
        int frames = 0;
        // The limit of 60 frames is 1.2 s. A request that never comes returns 60, which lies
        // outside every range the tests accept, so a timeout shows up as a failed upper bound.
        while (CountLogged(name) == before && frames < 60)
        {
            RunFrame();
            ++frames;
        }
        return frames;
    }

    // Arguments of one recorded flash. The hook that takes only a hold time stores -1 for the
    // other two, so the two kinds of call can be told apart.
    struct Flash
    {
        float hold, reveal, cover;
    };
    // Static because the hooks are lambdas without captures, which cannot reach the fixture
    // object.
    static inline std::vector<Flash> s_Flashes;
    static constexpr Brenvik::ScreenFlash::Hooks kCountingHooks{
        [](float hold, float reveal, float cover) {
            s_Flashes.push_back({hold, reveal, cover});
        },
        [](float hold) {
            s_Flashes.push_back({hold, -1.0f, -1.0f});
        },
    };

    Ref<Brenvik::UiStateModel> m_Layers;
    Ref<Brenvik::RunFinishDetector> m_Finish;
    Ref<Brenvik::SceneStateDirector> m_Director;
    Ref<SceneStateReactions> m_Reactions;
};

TEST_F(ReactionsTest, EachChangeOfTheWatchedLayerAppliesItsRequestByItsPath)
{
    MakeScene("12");
    struct Case
    {
        const char* previous;
        const char* next;
        const char* request;
        int minFrames, maxFrames; // of 0.02 s
        size_t flashes;
    };
    // The lower bound is the delay divided by the frame time, so 0.1 s gives 5 frames, 0.2 s gives
    // 10 and 0.4 s gives 20. Two more frames are allowed for the frame in which the wait begins or
    // ends. Zero frames means the request was logged inside SetLayer itself.
    const Case cases[] = {
        {C, A, "toA", 5, 7, 0},             // 0.1 s
        {A, "Other", "toOther", 10, 12, 0}, // 0.2 s
        {"Other", B, "toB", 0, 0, 0},       // at once
        {B, A, "toA", 20, 22, 1},           // behind a flash, then 0.4 s
    };
    for (const Case& c : cases)
    {
        // Going to the previous state may start a request of its own. The 30 frames, 0.6 s,
        // outlast the longest wait of 0.4 s, so that request is finished before the flashes are
        // cleared and the log is counted.
        SetLayer(c.previous);
        RunFrames(30);
        s_Flashes.clear();
        const int before = CountLogged(c.request);
        SetLayer(c.next);
        const int frames = FramesUntilApplied(c.request, before);
        EXPECT_GE(frames, c.minFrames) << c.previous << " -> " << c.next;
        EXPECT_LE(frames, c.maxFrames) << c.previous << " -> " << c.next;
        // Fatal, because the block below reads element 0 of the list.
        ASSERT_EQ(s_Flashes.size(), c.flashes) << c.previous << " -> " << c.next;
        if (c.flashes)
        {
            EXPECT_FLOAT_EQ(s_Flashes[0].hold, 0.5f);
            EXPECT_FLOAT_EQ(s_Flashes[0].reveal, 1.0f);
            EXPECT_FLOAT_EQ(s_Flashes[0].cover, 0.2f);
        }
    }
    // The last case ended in A, so the director holds the state of "toA".
    EXPECT_EQ(m_Director->lastRequestedState, 3);
    // The source text "12" was parsed when B was entered and replaced the 5 that MakeScene gave
    // this request.
    EXPECT_EQ((*m_Reactions->requests)[1]->state, 12) << "the playing request took the level's number";

    // The three counts are added up, so a request of any name set off by the "Popup" layer would
    // change the sum.
    const int applied = CountLogged("toA") + CountLogged("toB") + CountLogged("toOther");
    m_Layers->SetValue(Text("Popup"), Text(A));
    RunFrames(30);
    EXPECT_EQ(CountLogged("toA") + CountLogged("toB") + CountLogged("toOther"), applied) << "another layer";
}

TEST_F(ReactionsTest, OnlyAFinishedRunFlashesAndMovesTheSceneOn)
{
    MakeScene("12");
    // The field is written directly and the handler called by hand, so the handler runs with a
    // result that must not count as finished. The 40 frames, 0.8 s, are longer than the 0.5 s a
    // finished run waits.
    m_Finish->result = 1;
    m_Reactions->OnRunFinished();
    RunFrames(40);
    EXPECT_TRUE(s_Flashes.empty());
    EXPECT_EQ(CountLogged("toA"), 0);

    const int before = CountLogged("toA");
    // This time the setter is used and the handler is not called by the test: the flash must
    // already be recorded when the setter returns, before any frame has run.
    m_Finish->set_result(Brenvik::RunResults::kFinished);
    ASSERT_EQ(s_Flashes.size(), 1u) << "one flash without a cover fade";
    EXPECT_FLOAT_EQ(s_Flashes[0].cover, 0.0f);
    const int frames = FramesUntilApplied("toA", before);
    // 0.5 s at 0.02 s a frame is 25 frames; the range leaves one frame below and two above.
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 27) << "0.5 s after the flash";
    // The reference to the routine is empty again once it has run to its end.
    EXPECT_FALSE(m_Reactions->finishRoutine);
}

TEST_F(ReactionsTest, ASourceTextThatIsNoNumberIsLoggedOnceAndAppliesNothing)
{
    MakeScene("source of a1");
    // Enters A first and lets that request finish, so the change to B below is the only thing left
    // that can log or apply anything.
    SetLayer(A);
    RunFrames(20);
    const int applied = CountLogged("toB");
    const int before = CountLogged("FormatException");
    SetLayer(B);
    // Several frames pass so that a parse repeated every frame would log more than one exception.
    RunFrames(5);
    EXPECT_EQ(CountLogged("FormatException"), before + 1);
    EXPECT_EQ(CountLogged("toB"), applied);
}

TEST_F(ReactionsTest, TheInstalledFlashFadesThroughTheScreenFader)
{
    // Replaces the recording hooks that SetUp put in, so the call below reaches the real fader.
    // MakeScene is not needed here.
    Brenvik::InstallScreenFlash();
    Ref<QuarnEngine::GameObject> go = Make("fader");
    go->AddComponent<QuarnEngine::CanvasGroup>();
    Ref<Brenvik::ScreenFader> fader = go->AddComponent<Brenvik::ScreenFader>();
    RunFrames(3);
    Brenvik::ScreenFlash::FadeThrough(0.5f, 0.5f, 0.0f);
    // Checked before any frame has run: the fade has to begin inside the call.
    EXPECT_TRUE(fader->transitioning);
    // Hold 0.5 s, reveal 0.5 s and cover 0 s add up to 1 s; 60 frames are 1.2 s.
    RunFrames(60);
    EXPECT_FALSE(fader->get_IsBusy());
}
} // namespace SceneStateReactionsTests
} // namespace GameTests
