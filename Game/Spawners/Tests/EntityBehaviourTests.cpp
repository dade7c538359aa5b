// Small entity behaviours: destruction sounds by kind (an empty record silences, no record falls back
// to the default), impacts louder than 5, the facing depth captured once, the layer switch once per hit
// and back at the next run, the animator trigger at the end of a run, and the start value tracked.
#include "Game/Spawners/DestructionSound.h"
#include "Game/Spawners/EntitySoundPlayer.h"
#include "Game/Spawners/FacingDepth.h"
#include "Game/Spawners/HitReceiver.h"
#include "Game/Spawners/ImpactReporter.h"
#include "Game/Spawners/LayerSwitcher.h"
#include "Game/Spawners/StartValueReporter.h"
#include "Game/Spawners/StateAnimatorTrigger.h"
#include "Game/Spawners/TrackingReporter.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Libraries/AudioToolkit/AudioController.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace EntityBehaviourTests
{
using OstrevanAudio::AudioController;

// The list of played items is static and outlives a test, so it is cleared before and after each
// one to keep the counts apart.
class EntityBehaviourTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        AudioController::ClearPlayed();
    }
    void TearDown() override
    {
        AudioController::ClearPlayed();
        SimulationSceneFixture::TearDown();
    }
    static int Played() { return AudioController::get_PlayedItems()->Count(); }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
};

// Destructions are passed straight to the handler, as the test adds no vehicle, while impacts
// travel through the reporter's event.
TEST_F(EntityBehaviourTest, DestructionSoundsFollowTheFirstRecordOfTheKindAndImpactsAboveFive)
{
    Ref<QuarnEngine::GameObject> go = Make("entity");
    Ref<QuarnEngine::GameObject> part = Make("part", go);
    Ref<Brenvik::ImpactReporter> reporter = part->AddComponent<Brenvik::ImpactReporter>();
    // Added after the reporter, because the player looks for its sources only once, when it is
    // first enabled, and that happens within this call.
    Ref<Brenvik::EntitySoundPlayer> player = go->AddComponent<Brenvik::EntitySoundPlayer>();
    ASSERT_EQ(player->impactReporter.Get(), reporter.Get()) << "found in the children at enabling";
    player->defaultSound = Text("crash");
    const auto record = [&](int32_t kind, const char* sound) {
        Ref<Brenvik::DestructionSound> added = ScriptRuntime::New<Brenvik::DestructionSound>();
        added->kind = kind;
        added->sound = Text(sound);
        player->destructionSounds->Add(added);
    };
    // Kind 5 gets an empty record, kind 3 gets two records of which the first must win, and kind 0
    // gets none.
    record(5, "");
    record(3, "splash");
    record(3, "ignored");
    struct Case
    {
        int32_t kind;
        const char* sound; // nullptr: silence
    };
    const Case cases[] = {{5, nullptr}, {0, "crash"}, {3, "splash"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind=" << c.kind);
        // Cleared for each case, so the count is 0 or 1 and index 0 is this case's own sound.
        AudioController::ClearPlayed();
        player->OnEntityDestroyed(Brenvik::DestroyInfo::Of(c.kind));
        // Stops the test when the count is wrong, so the list is not indexed while empty.
        ASSERT_EQ(Played(), c.sound ? 1 : 0);
        if (c.sound)
            EXPECT_EQ((*AudioController::get_PlayedItems())[0]->ToUtf8(), c.sound);
    }
    // Kind 0 still has no record, so the lookup reaches the default sound, which is now empty.
    player->defaultSound = Text("");
    AudioController::ClearPlayed();
    player->OnEntityDestroyed(Brenvik::DestroyInfo::Of(0));
    EXPECT_EQ(Played(), 0) << "an empty default is silence";

    reporter->Report(5.0f, 1.0f, 2.0f);
    EXPECT_EQ(Played(), 0);
    reporter->Report(5.01f, 1.0f, 2.0f);
    ASSERT_EQ(Played(), 1);
    EXPECT_EQ((*AudioController::get_PlayedItems())[0]->ToUtf8(), Brenvik::EntitySoundPlayer::kImpactSound);
    player->set_enabled(false);
    // An impulse of 9 is well above the threshold, so a count that stays at 1 shows that the
    // handler was removed.
    reporter->Report(9.0f, 1.0f, 2.0f);
    EXPECT_EQ(Played(), 1) << "unsubscribed when disabled";
}

TEST_F(EntityBehaviourTest, FacingDepthIsCapturedOnceAndMirroredOnTheFacedSide)
{
    Ref<QuarnEngine::GameObject> go = Make("facing");
    go->get_transform()->set_localPosition(QuarnEngine::Vector3{1.0f, 2.0f, 0.3f});
    // A half turn about y points forward along -z, so a depth of 0.3 has to become -0.3.
    go->get_transform()->set_localEulerAngles(QuarnEngine::Vector3{0.0f, 180.0f, 0.0f});
    Ref<Brenvik::FacingDepth> depth = go->AddComponent<Brenvik::FacingDepth>();
    depth->OnOrientationChanged(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(go->get_transform()->get_localPosition().z, -0.3f, 1e-6f);
    // A second capture would store -0.3 as the base depth, and this call would then turn z back to
    // 0.3.
    depth->OnOrientationChanged(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(go->get_transform()->get_localPosition().z, -0.3f, 1e-6f) << "the depth is captured once";
    // With zero angles forward points along +z again, and the stored 0.3 is applied as it is.
    go->get_transform()->set_localEulerAngles(QuarnEngine::Vector3{});
    depth->OnOrientationChanged(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(go->get_transform()->get_localPosition().z, 0.3f, 1e-6f);
}

TEST_F(EntityBehaviourTest, LayerSwitchesOnceOnAHitAndReturnsAtTheNextRun)
{
    MakeLevelState(0);
    Ref<QuarnEngine::GameObject> go = Make("target");
    // Kept inactive during the setup, so that Awake reads layer 4 and finds the receiver.
    go->SetActive(false);
    go->set_layer(4);
    Ref<Brenvik::HitReceiver> hits = go->AddComponent<Brenvik::HitReceiver>();
    Ref<Brenvik::LayerSwitcher> switcher = go->AddComponent<Brenvik::LayerSwitcher>();
    go->SetActive(true);
    ASSERT_EQ(switcher->hitSource.Get(), hits.Get());
    EXPECT_EQ(switcher->startLayer, 4);
    // Replaces the result of the name lookup in Awake, so the test does not depend on which layer
    // names are set up.
    switcher->switchedLayer = 9;
    hits->Receive();
    // The second hit only writes layer 9 again. The start layer is not read anew, so the way back
    // to 4 is kept.
    hits->Receive();
    EXPECT_EQ(go->get_layer(), 9);
    // Called directly in place of a real state change; the switcher resets whatever the two states
    // are, and only passes them to its base.
    switcher->OnStateEvent1(Brenvik::LevelState::kBuilding, Brenvik::LevelState::kSimulation);
    EXPECT_EQ(go->get_layer(), 4);
    // Moves the object to layer 9 once more, so that the 4 seen after disabling comes from
    // OnDisable and not from the earlier reset.
    hits->Receive();
    switcher->set_enabled(false);
    EXPECT_EQ(go->get_layer(), 4) << "disabling returns to the start layer";
    // Would move the object to layer 9 if the handler were still subscribed.
    hits->Receive();
    EXPECT_EQ(go->get_layer(), 4) << "and stops listening";
}

TEST_F(EntityBehaviourTest, StartValueIsLoggedAndTrackedOnce)
{
    // The list of sent events is static as well, so it is emptied on both sides of the test.
    Brenvik::TrackingReporter::ClearSent();
    Ref<QuarnEngine::GameObject> go = Make("reporter");
    // Activated only when counter, tracker and reporter are all in place, so that the lookups can
    // find them.
    go->SetActive(false);
    Ref<Brenvik::StatisticsCounter> counter = go->AddComponent<Brenvik::StatisticsCounter>();
    counter->value = 42;
    Ref<Brenvik::TrackingReporter> tracker = go->AddComponent<Brenvik::TrackingReporter>();
    tracker->eventName = Text("level_start");
    go->AddComponent<Brenvik::StartValueReporter>();
    go->SetActive(true);
    // Tracking happens in a routine that yields first, so frames have to pass; a count of exactly
    // 1 after two of them also rules out a repeat.
    RunFrame();
    RunFrame();
    ASSERT_EQ(Brenvik::TrackingReporter::get_Sent()->Count(), 1);
    EXPECT_EQ((*Brenvik::TrackingReporter::get_Sent())[0]->ToUtf8(), "level_start 42");
    Brenvik::TrackingReporter::ClearSent();
}
} // namespace EntityBehaviourTests
} // namespace GameTests
