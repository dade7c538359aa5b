// The small level and menu components: the stable hash's values, the start-up screen opener's retries
// (ready at once, ready after waits, never ready: one warning after 101 waits of 0.1 s, skipped,
// alternate), the one-time opener, the element set's registrations and activation, and the record
// component's set-up from its table once its references are there.
#include "Game/Input/InputModeController.h"
#include "Game/LevelList/MenuComponents/KitElementSet.h"
#include "Game/LevelList/MenuComponents/LevelRecordComponent.h"
#include "Game/LevelList/MenuComponents/LevelRecordTable.h"
#include "Game/LevelList/MenuComponents/OpenScreenAtStart.h"
#include "Game/LevelList/MenuComponents/OpenScreenOnce.h"
#include "Game/LevelList/MenuComponents/PlaySoundOnEnable.h"
#include "Game/LevelList/MenuComponents/StableHashing.h"
#include "Game/Screens/ScreenKit/ScreenKit.h"
#include "Game/Screens/ScreenKit/ScreenKitFocusElement.h"
#include "Game/Screens/ScreenKit/ScreenKitHandler.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Slider.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace GameTests
{
namespace LevelMenuComponentTests
{
using Brenvik::KitElementSet;
using Brenvik::OpenScreenAtStart;
using Brenvik::ScreenKit;
using Brenvik::StableHashing;
using QuarnEngine::GameObject;

// Exercises small menu components by setting their fields, switching their object on and reading
// what they left behind. Most of the evidence is in public fields of a screen kit made for the
// test: the open screen, the opening count and the registrations; warnings come from the fixture's
// log. Components are mostly added to an inactive object, because they act on being enabled and
// must find their fields filled in by then. Waiting is driven by frames of fixed length, so the
// timed tests rest on frame counts and not on real time.
class LevelMenuComponentTest : public MenuSceneFixture
{
public:
    // The kit's object is active from the start, so the flag is set after the component was added.
    // A test can turn it on later to play a kit that becomes ready late.
    Ref<ScreenKit> MakeKit(bool ready)
    {
        Ref<ScreenKit> kit = Make("screen kit")->AddComponent<ScreenKit>();
        kit->ready = ready;
        return kit;
    }
    // Everything is set while the object is off; switching it on starts the opener with these
    // values. Its scene reference is simply its own object.
    Ref<OpenScreenAtStart> MakeOpener(int32_t screen, bool alternate, bool skip)
    {
        Ref<GameObject> go = Make("opener");
        go->SetActive(false);
        Ref<OpenScreenAtStart> opener = go->AddComponent<OpenScreenAtStart>();
        opener->screen = screen;
        opener->alternate = alternate;
        opener->skip = skip;
        opener->sceneReference = go;
        go->SetActive(true);
        return opener;
    }
    // Frames of 1/60 s covering the seconds.
    void RunSeconds(double seconds) { RunFrames(static_cast<int>(seconds * 60.0) + 1); }
};

// FNV-1a starts from 2166136261, then for each unit xors it in and multiplies by 16777619, modulo
// 2^32. The text U+00E9 is two bytes in UTF-8 but the single unit 0xE9 in UTF-16, which gives
// 1812687940; hashing the UTF-8 bytes would give another value. A changed result here means that
// hashes already stored elsewhere would no longer match.
TEST(StableHashTest, IsTheFnv1aHashOfTheUtf16CodeUnits)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 2166136261u},
        {"a", 3826002220u},
        {"foobar", 3214735720u},
        {"\xc3\xa9", 1812687940u},               // one code unit above the byte range
        {"Br\xc3\xbc" "cke", 4202385700u},
    };
    for (const auto& [text, hash] : cases)
        EXPECT_EQ(StableHashing::StableHash(System::String::FromUtf8(text)), hash) << text;
    // A null string gives 0, while a string without characters gives the start value, so the two
    // stay distinguishable.
    EXPECT_EQ(StableHashing::StableHash(Ref<System::String>()), 0u);
}

// Each case gets its own kit and opener and runs through the same timeline: an optional wait
// before the kit is ready, ten seconds, then two more.
TEST_F(LevelMenuComponentTest, TheStartOpenerWaitsForTheKitAndGivesUpOnceAfterItsLastWait)
{
    struct Case
    {
        const char* what;
        // Zero makes the kit ready before the opener exists, a positive value turns it ready
        // during the waits, and a negative one leaves it unready until the opener has given up.
        double readyAfter; // seconds; negative: never
        bool alternate;
        bool skip;
        int32_t expectedScreen;
        bool expectedAlternate;
        int warnings;
    };
    const Case cases[] = {
        {"ready at once", 0.0, false, false, 3, false, 0},
        {"ready after half a second, alternate", 0.5, true, false, 3, true, 0},
        {"ready at once but skipped", 0.0, false, true, ScreenKit::kNoScreen, false, 0},
        {"never ready", -1.0, false, false, ScreenKit::kNoScreen, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ScreenKit> kit = MakeKit(c.readyAfter == 0.0);
        // Cleared for each case, so that the warning counts below do not add up over the cases.
        m_Log.Clear();
        MakeOpener(3, c.alternate, c.skip);
        if (c.readyAfter > 0.0)
        {
            // Half a second is 31 frames, about four waits, so the opener has looked several times
            // before the kit turns ready.
            RunSeconds(c.readyAfter);
            EXPECT_EQ(kit->openScreen, ScreenKit::kNoScreen) << "not before it is ready";
            kit->ready = true;
        }
        // 101 waits take at least 10.1 s; at 1/60 s a frame each wait takes 7 frames.
        RunSeconds(10.0);
        // 601 frames hold 85 full waits of 7 frames, still short of 101, so even the kit that is
        // never ready must not have caused a warning yet.
        EXPECT_EQ(CountOf(m_Log, LogType::Warning), 0) << "still waiting";
        // Brings the total to 601 + 121 = 722 frames, past the 707 that 101 waits of 7 frames
        // take.
        RunSeconds(2.0);
        EXPECT_EQ(kit->openScreen, c.expectedScreen);
        EXPECT_EQ(kit->openedAlternate, c.expectedAlternate);
        // An exact count: giving up must warn once and not at each wait, and a skipped opener must
        // stay silent.
        EXPECT_EQ(CountOf(m_Log, LogType::Warning), c.warnings);
        if (c.readyAfter < 0.0)
        {
            // Turning the kit ready after the last wait shows that the opener has stopped looking.
            // The second that follows would hold eight more waits.
            kit->ready = true;
            RunSeconds(1.0);
            EXPECT_EQ(kit->openScreen, ScreenKit::kNoScreen) << "it gave up";
        }
        // Removed at once, so that the next case's opener cannot meet this kit instead of its own.
        QuarnEngine::Object::DestroyImmediate(kit->get_gameObject());
    }
}

// Covers the far end of the waiting time, which the half-second case above does not reach.
TEST_F(LevelMenuComponentTest, AKitReadyLateInTheWaitsIsStillUsed)
{
    Ref<ScreenKit> kit = MakeKit(false);
    MakeOpener(4, false, false);
    // 10 s hold at least 85 waits of 7 frames, fewer than the 101 the opener waits.
    RunSeconds(10.0);
    kit->ready = true;
    // 13 frames, more than one wait of 7, so the opener looks again wherever in a wait the kit
    // became ready.
    RunSeconds(0.2);
    EXPECT_EQ(kit->openScreen, 4);
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 0);
}

// The component goes onto an active object, so it is enabled inside AddComponent and the screen is
// open without a frame having run.
TEST_F(LevelMenuComponentTest, TheOneTimeOpenerOpensOnItsFirstEnableOnly)
{
    Ref<ScreenKit> kit = MakeKit(true);
    Ref<GameObject> go = Make("once");
    go->AddComponent<Brenvik::OpenScreenOnce>();
    EXPECT_EQ(kit->openScreen, Brenvik::OpenScreenOnce::kScreen);
    // Reset by hand, so that a second opening would show up in this field and not just in the
    // count.
    kit->openScreen = ScreenKit::kNoScreen;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(kit->openScreen, ScreenKit::kNoScreen);
    EXPECT_EQ(kit->openCount, 1);
}

// The codes choose which control is registered in which slot: the fifth slot gets the slider, the
// fourth the focus element, and the seventh a number that matches no control and has to be logged.
TEST_F(LevelMenuComponentTest, TheElementSetRegistersItsControlsByKindAndActivatesThem)
{
    Ref<ScreenKit> kit = MakeKit(true);
    Ref<GameObject> go = Make("elements");
    go->SetActive(false);
    Ref<QuarnEngine::UI::Button> button = go->AddComponent<QuarnEngine::UI::Button>();
    Ref<QuarnEngine::UI::Slider> slider = go->AddComponent<QuarnEngine::UI::Slider>();
    Ref<Brenvik::ScreenKitFocusElement> focus = go->AddComponent<Brenvik::ScreenKitFocusElement>();
    Ref<KitElementSet> set = go->AddComponent<KitElementSet>();
    set->code5 = static_cast<int32_t>(KitElementSet::ElementCode::kSlider);
    set->code4 = static_cast<int32_t>(KitElementSet::ElementCode::kFocus);
    set->code7 = 3; // no such code
    // Both controls are turned into references to their common base class, so that one loop can
    // make a handler for each.
    for (const Ref<QuarnEngine::Component>& target : {Ref<QuarnEngine::Component>(button), Ref<QuarnEngine::Component>(slider)})
    {
        Ref<Brenvik::ScreenKitHandler> handler = ScriptRuntime::New<Brenvik::ScreenKitHandler>();
        handler->target = target;
        set->handlers->Add(handler);
    }
    m_Log.Clear();
    go->SetActive(true);
    RunFrames(2);

    // Kind and address are kept as pairs in the order of registration, so the comparison checks
    // the order, the kind and the very object at once.
    std::vector<std::pair<int32_t, System::Object*>> registered;
    for (int32_t i = 0; i < kit->registrations->Count(); ++i)
        registered.emplace_back((*kit->registrations)[i]->kind, (*kit->registrations)[i]->element.Get());
    std::vector<std::pair<int32_t, System::Object*>> expected;
    // The button is expected under each of the primary kinds, although no code is set for it in
    // this test.
    for (int32_t kind : KitElementSet::kPrimaryKinds)
        expected.emplace_back(kind, button.Get());
    // Focus comes before the slider because the fourth slot is handled before the fifth; the order
    // in which the test set the codes plays no part.
    expected.emplace_back(KitElementSet::kFocusKind, focus.Get());
    expected.emplace_back(KitElementSet::kFifthKind, slider.Get());
    EXPECT_EQ(registered, expected) << "the empty codes register nothing";
    EXPECT_TRUE(m_Log.HasEntryContaining((std::string(KitElementSet::kUnknownCodeText) + "3").c_str()));
    EXPECT_EQ(focus->focusCount, 1);
    EXPECT_EQ((*set->handlers)[0]->activations, 1) << "the button";
    EXPECT_EQ((*set->handlers)[1]->activations, 1) << "the slider";

    // Set before the object is switched off and on again, so the second enabling sees the flag.
    // The focus count staying at 1 shows that the set did not activate its focus element again.
    set->elementsEnabled = false;
    go->SetActive(false);
    go->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(focus->focusCount, 1) << "switched off";
}

// Two components share one object and one table and differ in their key alone, so the different
// outcomes come from the lookup.
TEST_F(LevelMenuComponentTest, TheRecordComponentTakesItsEntryOnceItsReferencesAreThere)
{
    // The input mode controller and the level state are the references the components wait for, so
    // both are made before the object is switched on.
    Make("input mode")->AddComponent<Brenvik::InputModeController>();
    MakeLevelState(0);
    Ref<GameObject> go = Make("record");
    go->SetActive(false);
    Ref<Brenvik::LevelRecordTable> table = go->AddComponent<Brenvik::LevelRecordTable>();
    // Keys and values are two lists matched by index: "width" at 0 belongs to "12" at 0. An entry
    // has to be added to both.
    table->keys->Add(Text("width"));
    table->values->Add(Text("12"));
    Ref<Brenvik::LevelRecordComponent> found = go->AddComponent<Brenvik::LevelRecordComponent>();
    found->table = table;
    found->entryKey = Text("width");
    Ref<Brenvik::LevelRecordComponent> missing = go->AddComponent<Brenvik::LevelRecordComponent>();
    missing->table = table;
    missing->entryKey = Text("height");
    go->SetActive(true);
    RunFrames(3);
    EXPECT_EQ(found->value->ToUtf8(), "12");
    EXPECT_EQ(found->setupCount, 1);
    // A key that is not in the table leaves the value null and does not count as a set-up.
    EXPECT_TRUE(missing->value.IsNull());
    EXPECT_EQ(missing->setupCount, 0);
}
// Mode 0 plays at the listener, modes 1 and 2 at the object. The values 3 and -1 lie on either
// side of the known modes and must play nothing.
TEST_F(LevelMenuComponentTest, TheSoundOnEnablePlaysByItsMode)
{
    using OstrevanAudio::AudioController;
    struct Case
    {
        int32_t mode;
        int plays;
        float x; // where it plays
    };
    // The listener stays at the origin; the object stands at x = 7.
    const Case cases[] = {{0, 1, 0.0f}, {1, 1, 7.0f}, {2, 1, 7.0f}, {3, 0, 0.0f}, {-1, 0, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The played items are static, so without this the count would grow from case to case.
        AudioController::ClearPlayed();
        Ref<GameObject> go = Make("sound");
        go->SetActive(false);
        // Placed before the object is switched on, because the sound is played during enabling and
        // takes its position then.
        go->get_transform()->set_position(QuarnEngine::Vector3{7.0f, 0.0f, 0.0f});
        Ref<Brenvik::PlaySoundOnEnable> sound = go->AddComponent<Brenvik::PlaySoundOnEnable>();
        sound->soundId = Text("chime");
        sound->mode = c.mode;
        go->SetActive(true);
        // Checked without running a frame. It stops the test on a mismatch, since the first item
        // is read below.
        ASSERT_EQ(AudioController::get_PlayedItems()->Count(), c.plays);
        if (c.plays > 0)
        {
            EXPECT_EQ((*AudioController::get_PlayedItems())[0]->ToUtf8(), "chime");
            EXPECT_FLOAT_EQ(AudioController::get_LastPosition().x, c.x);
        }
        QuarnEngine::Object::DestroyImmediate(go);
    }
}
} // namespace LevelMenuComponentTests
} // namespace GameTests
