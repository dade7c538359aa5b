// The player's work per level: leaving through the scene load gate keeps the bridge in memory and a
// pause writes it; state 5 writes the game mode's slot at once (mode 1 or 2 only); a level set up
// already loads at once, and a level left and entered again gets the same bridge back; bytes in the
// bridge store that do not decode leave the level its own bridge.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/EditorTools/LevelProgress/LevelProgressLoader.h"
#include "Game/EditorTools/LevelProgress/LevelProgressSaver.h"
#include "Game/EditorTools/LevelProgress/LevelProgressSlots.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Menus/StartChoice.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/Settings/PlayModeSetting.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Tests/TestFolders.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::LevelProgressSlots;

namespace
{
// A scene with a bridge, a save store over a file of its own in a fresh temporary folder, and the
// progress store, set-up sequencer and saver on top of it. The progress store, the load gate's
// delegate, the play mode and the pending image are static and outlive a scene, so TearDown resets
// them. The loader is left out on purpose: a test first prepares the sequencer's state and the
// stored bytes, then calls MakeLoader.
class LevelProgressTest : public BridgeSceneFixture
{
public:
    void SetUp() override
    {
        BridgeSceneFixture::SetUp();
        std::string folder = TestFolders::TemporaryFolder() + "/level-progress-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer, and the path is good for use only after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        MakeBridgeScene();
        // The store is added inactive with its file path and switched on afterwards, so it already
        // knows its file when it wakes. The three frames let it start before the progress store is
        // built over it.
        m_Store = AddInactiveSaveGameStore(Make("save game store"), m_Folder + "/progress.sav");
        m_Store->get_gameObject()->SetActive(true);
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
        m_Progress = ScriptRuntime::New<Brenvik::LevelProgressStore>(m_Store);
        // The progress store is reached through this static instance, so it is set before the
        // saver is made and gets its first frames.
        Brenvik::LevelProgressStore::set_Instance(m_Progress);
        // The sequencer's state is left as it starts. Tests that need a finished set-up put it to
        // Done by hand before they make a loader.
        m_SetUp = Make("set-up")->AddComponent<Brenvik::SceneStartSequencer>();
        m_Saver = Make("saver")->AddComponent<Brenvik::LevelProgressSaver>();
        Settle();
    }
    void TearDown() override
    {
        Brenvik::LevelProgressStore::set_Instance(nullptr);
        // Handlers left in this static delegate would point into a scene that is gone and would
        // run at the next test's first Invoke.
        Brenvik::SceneLoadGate::beforeSceneLoad = nullptr;
        // The state test ends with mode 0, which has no slot, so the mode goes back to the first
        // for whatever runs next.
        Brenvik::PlayModeSetting::set_Mode(Brenvik::PlayModes::kFirst);
        BridgeSceneFixture::TearDown();
        // Done after the base has torn the scene down, so that an image still pending from this
        // scene cannot reach the next test's store.
        Brenvik::SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>>());
        std::filesystem::remove_all(m_Folder);
    }
    void Settle()
    {
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    // The save file's bytes as they are on disk now. A file that does not exist yet reads as an
    // empty vector, so a first write also counts as a difference.
    std::vector<char> File()
    {
        std::ifstream in(m_Folder + "/progress.sav", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Asks the controller for its model on each call, because leaving and loading can change which
    // model it holds.
    int32_t Segments() { return m_Controller->GetBridgeModel()->Segments->Count(); }
    bool HasDesign(const char* slot)
    {
        return m_Progress->HasDesign(System::String::FromUtf8(slot), System::String::FromUtf8("level"));
    }
    // Returns after three frames, by which time the loader has started and done its work.
    // Everything it reads must therefore be in place before the call.
    Ref<Brenvik::LevelProgressLoader> MakeLoader()
    {
        Ref<Brenvik::LevelProgressLoader> loader = Make("loader")->AddComponent<Brenvik::LevelProgressLoader>();
        Settle();
        return loader;
    }

    std::string m_Folder;
    Ref<Brenvik::SaveGameStore> m_Store;
    Ref<Brenvik::LevelProgressStore> m_Progress;
    Ref<Brenvik::SceneStartSequencer> m_SetUp;
    Ref<Brenvik::LevelProgressSaver> m_Saver;
};
} // namespace

TEST_F(LevelProgressTest, LeavingKeepsTheBridgeInMemoryAndAPauseWritesIt)
{
    Link(Brenvik::LinkType::Beam, QuarnEngine::Vector2{0.0f, 0.0f}, QuarnEngine::Vector2{2.0f, 0.0f});
    ASSERT_EQ(Segments(), 1);
    // Read after the beam is built, so a later difference comes from leaving or from the pause and
    // not from building.
    const std::vector<char> before = File();
    // The delegate is null without a subscriber, and the Invoke below needs one.
    ASSERT_TRUE(Brenvik::SceneLoadGate::beforeSceneLoad);
    Brenvik::SceneLoadGate::beforeSceneLoad->Invoke();
    EXPECT_TRUE(HasDesign(LevelProgressSlots::kAutosave));
    EXPECT_EQ(File(), before) << "not written";
    EXPECT_EQ(Segments(), 0) << "nothing of the bridge is left for the next scene";
    m_Store->OnApplicationPause(true);
    EXPECT_NE(File(), before) << "the pause writes it";
}

TEST_F(LevelProgressTest, StateFiveStoresTheGameModesSlotAndWritesAtOnce)
{
    // The slot expected to be filled for a mode, or null if none is. It is compared by address
    // below, not by text, so the table has to use the LevelProgressSlots constants themselves.
    struct Case
    {
        int32_t mode;
        const char* slot;
    };
    const Case cases[] = {{Brenvik::PlayModes::kFirst, LevelProgressSlots::kModeOne},
                          {Brenvik::PlayModes::kSecond, LevelProgressSlots::kModeTwo},
                          {0, nullptr}};
    Link(Brenvik::LinkType::Beam, QuarnEngine::Vector2{0.0f, 0.0f}, QuarnEngine::Vector2{2.0f, 0.0f});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Both slots are emptied and that is saved before the file is read. Otherwise the design
        // stored for mode one would still be there in the second case, and the file comparison
        // would start from the wrong bytes.
        m_Progress->DeleteDesign(System::String::FromUtf8(LevelProgressSlots::kModeOne), System::String::FromUtf8("level"));
        m_Progress->DeleteDesign(System::String::FromUtf8(LevelProgressSlots::kModeTwo), System::String::FromUtf8("level"));
        m_Store->Save();
        const std::vector<char> before = File();
        Brenvik::PlayModeSetting::set_Mode(c.mode);
        m_Broadcaster->ChangeState(Brenvik::LevelState::kOverlayOne, true);
        RunFrame();
        // For mode 0 the slot is null, so both comparisons expect false and the file has to stay
        // as it was.
        EXPECT_EQ(HasDesign(LevelProgressSlots::kModeOne), c.slot == LevelProgressSlots::kModeOne);
        EXPECT_EQ(HasDesign(LevelProgressSlots::kModeTwo), c.slot == LevelProgressSlots::kModeTwo);
        EXPECT_EQ(File() != before, c.slot != nullptr) << "written at once";
        // Leaves the state again, so that the next case enters it by a real change.
        m_Broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        RunFrame();
    }
}

TEST_F(LevelProgressTest, AReadySetUpLoadsAtOnceAndALevelEnteredAgainGetsItsBridgeBack)
{
    Link(Brenvik::LinkType::Beam, QuarnEngine::Vector2{0.0f, 0.0f}, QuarnEngine::Vector2{2.0f, 0.0f});
    Link(Brenvik::LinkType::Beam, QuarnEngine::Vector2{2.0f, 0.0f}, QuarnEngine::Vector2{4.0f, 1.0f});
    // This reference is read again after the level is left, so the comparison at the end relies on
    // leaving not emptying this model. The segment count is taken now because the controller's own
    // model shows 0 afterwards.
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> left = m_Controller->GetBridgeModel();
    const int32_t segments = left->Segments->Count();
    Brenvik::SceneLoadGate::beforeSceneLoad->Invoke();
    ASSERT_EQ(Segments(), 0);
    // Set before the loader exists: it finds the set-up done when it starts, and no further event
    // comes that could trigger the load.
    m_SetUp->set_State(Brenvik::SequencerState::Done);
    MakeLoader();
    ASSERT_EQ(Segments(), segments) << "loaded without waiting for the set-up's event";
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> back = m_Controller->GetBridgeModel();
    // Compares by index, so the order of the segments has to survive as well as their contents.
    for (int32_t i = 0; i < segments; ++i)
    {
        EXPECT_EQ((*left->Segments)[i]->Word, (*back->Segments)[i]->Word) << "the same bridge bytes";
    }
}

TEST_F(LevelProgressTest, BridgeStoreBytesThatDoNotDecodeLeaveTheLevelItsOwnBridge)
{
    Link(Brenvik::LinkType::Beam, QuarnEngine::Vector2{0.0f, 0.0f}, QuarnEngine::Vector2{2.0f, 0.0f});
    Ref<Brenvik::NamedBridgeStore> store = Make("bridge store")->AddComponent<Brenvik::NamedBridgeStore>();
    Ref<System::Array<uint8_t>> garbage = System::Array<uint8_t>::New(3);
    // Filed under the current bridge's key, which is where the loader looks once the choice below
    // says to use the bridge store.
    store->AddOrReplace(ScriptRuntime::New<Brenvik::NamedBridgeEntry>(Brenvik::NamedBridgeStore::get_CurrentBridgeKey(), garbage), true);
    Ref<Brenvik::StartChoice> choice = Make("choice")->AddComponent<Brenvik::StartChoice>();
    choice->set_UseBridgeStore(true);
    m_SetUp->set_State(Brenvik::SequencerState::Done);
    // Capturing starts just before the loader is made, so the count holds the load's errors and
    // none from preparing the scene.
    LogCapture log;
    MakeLoader();
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_EQ(Segments(), 1) << "the level keeps its bridge";
}
} // namespace GameTests
