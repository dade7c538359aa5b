// The level object loader as the scene start sequencer runs it, over the level's prefab bundle in the
// streaming-assets folder, in stepped frames: a generated level (folders a/b, nested children, saved
// members) built in place with its saved values, listeners told after the state and the child requests,
// ObjectsLoaded once, the sequencer at Done; an empty level firing in the step the load starts; a second
// load from an empty root; a refused level (its hash differs or its name is not in the table) asking for
// the menu scene and building nothing, while a flagged level or a player's own level is not checked; and
// bad input: a prefab the bundle lacks, a component that raises when spawned, a bundle file cut short.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/LevelFolderMarker.h"
#include "Game/LevelData/LevelHashEntry.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelLoading/LevelRoot.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/Tests/LevelPresentationSceneFixture.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameTests
{
namespace LevelObjectLoaderBuildTests
{
using Brenvik::LevelHashTable;
using Brenvik::LevelObjectLoader;
using Brenvik::SceneStartSequencer;
using Brenvik::SequencerState;
using KolvaneProtocolBuffersModel::ComponentFieldMessage;
using KolvaneProtocolBuffersModel::ComponentMessage;
using KolvaneProtocolBuffersModel::LevelDocumentMessage;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::Vector3;

// Runs the loader through the scene start sequencer in stepped frames, on prefabs that SetUp
// writes into a real bundle file. MakeScene puts the scene together in a fixed order and raises
// the scene-loaded event; RunUntilDone then steps frames until the sequencer is Done. The tests
// read the outcome from the loader's root, the log, the two callback counters and the shared event
// list of LoadListenerProbe. That list and the loader's and level root's callbacks are reached
// statically and not through a test's own objects, so SetUp and TearDown clear the list and
// TearDown removes the Built handler.
class LevelObjectLoaderBuildTest : public LevelPresentationSceneFixture
{
public:
    void SetUp() override
    {
        LevelPresentationSceneFixture::SetUp();
        LoadListenerProbe::Events().clear();
        // The level's bundle: a crate (a saved dial and a listener on it, a lid below), a post, a part
        // whose listener raises.
        Ref<QuarnEngine::GameObject> crate = MakePrefab("Crate");
        // The prefab's value is 1 and the tests save 3 and 4, so a 3 or 4 on an instance can only
        // have come from its record.
        crate->AddComponent<SavedDial>()->turns = 1;
        crate->AddComponent<LoadListenerProbe>();
        // The lid gives every crate one child before any record adds to it, which is why a crate
        // reports children=1 when it is told it was spawned.
        MakePrefab("Lid", crate);
        Ref<QuarnEngine::GameObject> post = MakePrefab("Post");
        post->AddComponent<LoadListenerProbe>();
        Ref<QuarnEngine::GameObject> faulty = MakePrefab("Faulty");
        faulty->AddComponent<ThrowingListener>();
        // MakeScene's manager and the cut-short test use this same name, so the three must change
        // together. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(WriteBundle("levelobjects-test", {crate, post, faulty}));
    }
    void TearDown() override
    {
        LoadListenerProbe::Events().clear();
        // The handler captures this fixture, so leaving it registered would let a later load call
        // into a destroyed test. It is null when the test ended before MakeScene registered it.
        if (m_OnBuilt)
            Brenvik::LevelRoot::remove_Built(m_OnBuilt);
        m_OnBuilt = nullptr;
        // The table is a ScriptableObject that sits on no game object of the scene, so it is
        // destroyed here explicitly.
        if (m_Table)
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Table.Get()));
        m_Table = nullptr;
        m_Loader = nullptr;
        m_Sequencer = nullptr;
        LevelPresentationSceneFixture::TearDown();
    }

    static Ref<System::String> Name(const char* text) { return System::String::FromUtf8(text); }
    // Only path, name and position are filled in; rotation and scale stay unset. The last segment
    // of the path names the prefab and the segments before it are folders, so "a/b/Crate" is a
    // Crate in folder b in folder a.
    static Ref<SceneNodeMessage> Record(const char* path, const char* name, Vector3 position = {}, int32_t turns = -1)
    {
        Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
        record->Path = Name(path);
        record->Name = Name(name);
        record->Position = Vector3Message::FromVector(position.x, position.y, position.z);
        // Zero is a value that can be saved; the default of -1 adds no component entry, and the
        // instance then keeps what its prefab has.
        if (turns >= 0)
        {
            // WriteInt32 is static and names no stream, yet the bytes are read back from the one
            // made here. Creating, writing and reading have to stay in this order.
            Ref<Brenvik::FieldValueStream> stream = ScriptRuntime::New<Brenvik::FieldValueStream>();
            Brenvik::FieldValueStream::WriteInt32(turns);
            Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
            // Id 1 is the saved id of the dial's turns.
            field->Id = 1;
            field->Data = stream->get_Bytes();
            Ref<ComponentMessage> dial = ScriptRuntime::New<ComponentMessage>();
            // The key of a component on the spawned object itself: "/" for the owner, then the
            // class's full name, with no discriminator after it.
            dial->Name = Name("/GameTests.SavedDial");
            dial->Fields->Add(field);
            record->Components->Add(dial);
        }
        return record;
    }
    static Ref<LevelDocumentMessage> Level(std::initializer_list<Ref<SceneNodeMessage>> records)
    {
        Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
        level->Text = Name("test");
        for (const Ref<SceneNodeMessage>& record : records)
            level->Nodes->Add(record);
        return level;
    }
    // The level scene: the sequencer (no start delay), the level state holding a level of the game's own
    // list (or the player's own) with the layout, the bundle manager loading the level's bundle, and the
    // loader over a hash table recording the layout's hash under the level's name (or the given hash).
    // With chosenLate the level source holds no level while the loader starts (kept in m_LateLevel).
    void MakeScene(const Ref<LevelDocumentMessage>& layout, bool own = false, bool record = true, int32_t skew = 0,
                   bool chosenLate = false)
    {
        Ref<QuarnEngine::GameObject> sequencer = Make("sequencer");
        // Kept inactive until the delay is set, so that the sequencer does not wake with its
        // default delay.
        sequencer->SetActive(false);
        m_Sequencer = sequencer->AddComponent<SceneStartSequencer>();
        m_Sequencer->startDelay = 0.0f;
        sequencer->SetActive(true);
        MakeLevelState(1, false, own);
        Make("scene loader")->AddComponent<Brenvik::SceneLoader>();
        // The level source has its current level from MakeLevelState, so the layout can only be
        // set after that call.
        m_LevelSource->get_CurrentLevel()->SetLayout(layout);
        MakeManager({"levelobjects-test"});
        m_Table = ScriptRuntime::Cast<LevelHashTable>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<LevelHashTable>()).Get());
        // Without an entry the table stays empty and the lookup by level name finds nothing.
        if (record)
        {
            Ref<Brenvik::LevelHashEntry> entry = ScriptRuntime::New<Brenvik::LevelHashEntry>();
            entry->levelName = m_LevelSource->get_CurrentLevel()->get_LevelName();
            // The hash is taken from the layout as it is now, so a test has to finish the layout
            // before passing it in. A skew of 0 records the true hash; a skew of 1 records one the
            // layout cannot match.
            entry->contentHash = LevelHashTable::ComputeContentHash(layout, nullptr) + skew;
            m_Table->entries->Add(entry);
        }
        // The level is taken away only now because the hash entry above reads its name from the
        // level source.
        if (chosenLate)
        {
            m_LateLevel = m_LevelSource->get_CurrentLevel();
            m_LevelSource->set_CurrentLevel(Ref<Brenvik::PlayableEntry>());
        }
        Ref<QuarnEngine::GameObject> loader = Make("loader");
        // Inactive for the same reason as the sequencer: the hash table has to be in place before
        // the loader wakes.
        loader->SetActive(false);
        m_Loader = loader->AddComponent<LevelObjectLoader>();
        m_Loader->hashTable = m_Table;
        loader->SetActive(true);
        // The two callbacks live differently: ObjectsLoaded is cleared once it has fired, while
        // Built stays registered. After two loads m_Loaded is therefore 1 and m_Built is 2.
        LevelObjectLoader::add_ObjectsLoaded(System::Action<>::FromLambda([this] { ++m_Loaded; }));
        m_OnBuilt = System::Action<>::FromLambda([this] { ++m_Built; });
        Brenvik::LevelRoot::add_Built(m_OnBuilt);
        // A frame passes before the scene-loaded event, and the log is cleared between the two, so
        // the error counts in the tests cover the load and not the setup.
        RunFrames(1);
        m_Log.Clear();
        RaiseSceneLoaded();
    }
    // Frames until the sequencer is Done (at most limit).
    int RunUntilDone(int limit = 120)
    {
        // Reaching the limit is no failure here, so a test has to check the sequencer's state
        // itself afterwards.
        return RunFramesUntil([this] { return m_Sequencer->get_State() == SequencerState::Done; }, limit);
    }
    // Gives a null reference while the loader has no root, as after a refused level, so tests
    // assert it before using it.
    Ref<QuarnEngine::Transform> Root() { return m_Loader->root ? m_Loader->root->get_transform() : Ref<QuarnEngine::Transform>(); }
    static std::string NameOf(const Ref<QuarnEngine::Transform>& transform) { return transform->get_gameObject()->get_name()->ToUtf8(); }

    Ref<SceneStartSequencer> m_Sequencer;
    Ref<LevelObjectLoader> m_Loader;
    Ref<LevelHashTable> m_Table;
    Ref<Brenvik::PlayableEntry> m_LateLevel;
    int m_Loaded = 0;
    // Kept because TearDown needs this same delegate to unregister it.
    Ref<System::Action<>> m_OnBuilt;
    int m_Built = 0;
};

TEST_F(LevelObjectLoaderBuildTest, AGeneratedLevelIsBuiltInItsFoldersWithItsSavedValuesAndTheSequencerCompletes)
{
    // The child's path is only "Post": it belongs below crate-1 by being in its Children, and its
    // position is local to that crate.
    Ref<SceneNodeMessage> deep = Record("a/b/Crate", "crate-1", Vector3{1.0f, 2.0f, 0.0f}, 3);
    deep->Children->Add(Record("Post", "post-1", Vector3{0.0f, 1.0f, 0.0f}));
    MakeScene(Level({deep, Record("a/Crate", "crate-2", Vector3{4.0f, 0.0f, 0.0f}, 4), Record("Post", "post-2")}));

    RunUntilDone();
    ASSERT_EQ(m_Sequencer->get_State(), SequencerState::Done) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(LevelObjectLoader::get_Instance().Get(), m_Loader.Get());
    EXPECT_EQ(m_Loaded, 1) << "ObjectsLoaded once";
    EXPECT_TRUE(LevelObjectLoader::ObjectsLoaded.IsNull()) << "and cleared";
    EXPECT_EQ(m_Built, 1) << "the level root's Built once the load ended";
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
    EXPECT_TRUE(m_Log.HasEntryContaining("Level objects: loading began at"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Level objects: loaded at"));

    Ref<QuarnEngine::Transform> root = Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_position(), (Vector3{0.0f, 0.0f, LevelObjectLoader::kRootZ}));
    // Three top-level records give two children, because "a/b/Crate" and "a/Crate" share the one
    // folder a.
    ASSERT_EQ(root->get_childCount(), 2) << "the folder a and post-2";
    Ref<QuarnEngine::Transform> a = root->GetChild(0);
    EXPECT_EQ(NameOf(a), "a");
    EXPECT_TRUE(a->get_gameObject()->GetComponent<Brenvik::LevelFolderMarker>());
    EXPECT_EQ(a->get_localPosition(), Vector3{}) << "a folder keeps the local identity";
    ASSERT_EQ(a->get_childCount(), 2) << "the folder b and crate-2 share a";
    // Folder b comes first since the first record created it; crate-2 joined a afterwards.
    Ref<QuarnEngine::Transform> b = a->GetChild(0);
    EXPECT_EQ(NameOf(b), "b");
    EXPECT_TRUE(b->get_gameObject()->GetComponent<Brenvik::LevelFolderMarker>());
    ASSERT_EQ(b->get_childCount(), 1);
    Ref<QuarnEngine::Transform> crate1 = b->GetChild(0);
    EXPECT_EQ(NameOf(crate1), "crate-1");
    EXPECT_EQ(crate1->get_localPosition(), (Vector3{1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(crate1->get_gameObject()->GetComponent<SavedDial>()->turns, 3) << "its saved value";
    EXPECT_EQ(crate1->get_gameObject()->GetComponent<Brenvik::LevelObjectKey>()->key->ToUtf8(), "Crate");
    // The lid arrives with the prefab and takes index 0, so post-1 is at index 1.
    ASSERT_EQ(crate1->get_childCount(), 2) << "the prefab's lid, then its record's child";
    EXPECT_EQ(NameOf(crate1->GetChild(1)), "post-1");
    Ref<QuarnEngine::Transform> crate2 = a->GetChild(1);
    EXPECT_EQ(NameOf(crate2), "crate-2");
    EXPECT_EQ(crate2->get_gameObject()->GetComponent<SavedDial>()->turns, 4);
    EXPECT_EQ(NameOf(root->GetChild(1)), "post-2");
    EXPECT_TRUE(crate1->get_gameObject()->get_activeInHierarchy());

    // Each listener was told once its state was written and its children asked for (before they are there), and
    // again when every object was there.
    const std::vector<std::string> expected = {
        "crate-1 spawned (turns=3, children=1)", "crate-2 spawned (turns=4, children=1)", "post-2 spawned (turns=-1, children=0)",
        "post-1 spawned (turns=-1, children=0)", "crate-1 loaded", "crate-2 loaded", "post-2 loaded", "post-1 loaded"};
    // crate-1 reports one child, its lid, although it ends with two: post-1 was asked for but had
    // not arrived. post-1 is spawned last because its request goes out only once its parent is
    // there, after the top-level records were requested.
    EXPECT_EQ(LoadListenerProbe::Events(), expected);

    // A second load (a second activation) starts from an empty root.
    LoadListenerProbe::Events().clear();
    // Held here because the next load replaces the loader's root; the reference tests false once
    // its object is destroyed.
    Ref<QuarnEngine::GameObject> first = m_Loader->root;
    m_Loader->Run(1, Ref<Ostrevan::ExtendedBehaviour>());
    // The sequencer is already Done and this load was started directly, so the loader's own Status
    // is what tells that it ended.
    RunFramesUntil([this] { return m_Loader->Status == LevelObjectLoader::kTaskCompleted; });
    EXPECT_FALSE(first) << "the earlier root is gone";
    ASSERT_TRUE(Root());
    EXPECT_EQ(Root()->get_childCount(), 2);
    EXPECT_EQ(LoadListenerProbe::Events().size(), expected.size());
    EXPECT_EQ(m_Loaded, 1) << "the first load's callback was cleared";
    EXPECT_EQ(m_Built, 2) << "Built at every load";
}

TEST_F(LevelObjectLoaderBuildTest, AnEmptyLevelFiresObjectsLoadedInTheStepItsLoadBegins)
{
    MakeScene(Level({}));
    bool sameStep = false;
    // The condition is checked between steps and stops at the first check that sees the load
    // begun. If ObjectsLoaded came a step later, m_Loaded would still be 0 at that check and
    // sameStep would stay false.
    RunFramesUntil([&] {
        const bool began = m_Log.HasEntryContaining("Level objects: loading began at");
        if (began)
            sameStep = m_Loaded == 1;
        return began;
    });
    EXPECT_TRUE(sameStep) << m_Log.GetConsoleText().c_str();
    RunUntilDone();
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done);
    // An empty level still gets its root, unlike a refused one.
    ASSERT_TRUE(Root());
    EXPECT_EQ(Root()->get_childCount(), 0);
}

// One row of the check: how the level is set up and whether the loader is expected to refuse it.
struct CheckCase
{
    // Also the source of the test's name, so no two rows may have texts that match once reduced to
    // letters and digits.
    const char* what;
    bool own;
    bool flagged;
    bool recorded;
    // Added to the recorded hash, so it has no effect in a row where recorded is false.
    int32_t skew;
    bool refused;
};

// The parameter is added in a subclass so that the plain tests can go on using the base fixture
// without one.
class LevelObjectLoaderCheckTest : public LevelObjectLoaderBuildTest, public testing::WithParamInterface<CheckCase>
{
};

TEST_P(LevelObjectLoaderCheckTest, ARefusedLevelAsksForTheMenuSceneAndBuildsNothingWhileUncheckedLevelsBuild)
{
    const CheckCase& c = GetParam();
    Ref<LevelDocumentMessage> layout = Level({Record("Post", "post-1")});
    // Set before MakeScene, which computes the hash from the layout and starts the load.
    layout->Flag = c.flagged;
    MakeScene(layout, c.own, c.recorded, c.skew);
    // Discards the scene loads requested during setup, so that the later comparison holds only
    // what the loader asks for.
    TakeLoads();
    RunUntilDone();
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done) << "the sequencer completes either way";
    // Run for accepted levels as well, so that a wrong request for the menu would have had time to
    // show before the list is checked for being empty.
    RunFrames(20); // the scene loader's default delay
    if (!c.refused)
    {
        EXPECT_TRUE(TakeLoads().empty());
        ASSERT_TRUE(Root());
        EXPECT_EQ(Root()->get_childCount(), 1);
        EXPECT_EQ(CountOf(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
        return;
    }
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"async Main"});
    EXPECT_FALSE(m_Loader->root) << "nothing built";
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1) << "the loader's alone, with its reason\n" << m_Log.GetConsoleText().c_str();
    // The two refusals are told apart by their reason: an entry with another hash, or no entry at
    // all.
    const std::string reason = c.recorded ? "its content is not the recorded one" : "the level hash table has no entry for it";
    EXPECT_TRUE(m_Log.HasEntryContaining(("Level objects: the level level is refused: " + reason + "; back to the menu").c_str()))
        << m_Log.GetConsoleText().c_str();
    // The sequencer reaches Done after a refusal, but ObjectsLoaded does not fire, so Done alone
    // does not mean that objects exist.
    EXPECT_EQ(m_Loaded, 0);
}

// The last two rows have no table entry either, which gets the second row refused; that they build
// shows that the check was skipped and not passed. The third row differs from the first only in
// its skew.
INSTANTIATE_TEST_SUITE_P(Levels, LevelObjectLoaderCheckTest,
                         testing::Values(CheckCase{"a hash that differs", false, false, true, 1, true},
                                         CheckCase{"a name the table lacks", false, false, false, 0, true},
                                         CheckCase{"the recorded hash", false, false, true, 0, false},
                                         CheckCase{"a flagged level", false, true, false, 0, false},
                                         CheckCase{"the player's own level", true, false, false, 0, false}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             // GoogleTest wants names of letters, digits and underscores, so
                             // everything but letters and digits is dropped: "the player's own
                             // level" becomes "theplayersownlevel". The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.what; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// A level refused before it was chosen never comes: the loader waits for one, building and logging nothing,
// and builds the level chosen later.
TEST_F(LevelObjectLoaderBuildTest, BuildsNothingAndLogsNothingUntilALevelIsChosenThenBuildsIt)
{
    // The hash is recorded as usual, so the level passes the check once it is chosen and the
    // missing choice is all that holds the load back.
    MakeScene(Level({Record("Post", "post-1")}), false, true, 0, true);
    // There is no event to wait for when nothing should happen, so a fixed number of frames is
    // run.
    RunFrames(30);
    EXPECT_NE(m_Sequencer->get_State(), SequencerState::Done) << "the loader's step waits";
    EXPECT_FALSE(m_Loader->root) << "nothing built";
    // Exceptions are counted too, since using a level that is not there would more likely raise
    // than log an error.
    EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Exception), 0) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(m_Loaded, 0);
    // No second scene-loaded event is raised: the step that was waiting picks the level up by
    // itself.
    m_LevelSource->set_CurrentLevel(m_LateLevel);
    RunUntilDone();
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done);
    ASSERT_TRUE(Root());
    EXPECT_EQ(Root()->get_childCount(), 1);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(m_Loaded, 1);
}

TEST_F(LevelObjectLoaderBuildTest, APrefabTheBundleLacksAndARaisingComponentEachDropTheirRecordWithOneErrorAndTheLoadEnds)
{
    Ref<SceneNodeMessage> lamp = Record("Lamp", "lamp-1");
    // The bundle does hold Post, so this child can be missing from the result only because its
    // parent was dropped.
    lamp->Children->Add(Record("Post", "under-the-lamp"));
    MakeScene(Level({lamp, Record("Faulty", "faulty-1"), Record("Post", "post-1")}));
    RunUntilDone();
    ASSERT_EQ(m_Sequencer->get_State(), SequencerState::Done) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(m_Loaded, 1);
    // One from the bundles for the lamp and one from the loader for the faulty object; the lamp's
    // child adds none.
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 2) << m_Log.GetConsoleText().c_str();
    EXPECT_TRUE(m_Log.HasEntryContaining("Asset bundles: no bundle holds a prefab named \"Lamp\" (looked in: levelobjects-test)"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Level objects: the object \"faulty-1\" (Faulty) was not spawned whole"));
    ASSERT_TRUE(Root());
    std::vector<std::string> names;
    for (int32_t i = 0; i < Root()->get_childCount(); ++i)
        names.push_back(NameOf(Root()->GetChild(i)));
    // The object whose listener raised stays in the tree under its name; only the missing prefab
    // leaves no object behind.
    EXPECT_EQ(names, (std::vector<std::string>{"faulty-1", "post-1"})) << "the lamp and its child left out";
    // Failed records leave the pending list just as spawned ones do.
    EXPECT_EQ(m_Loader->pendingRecords->Count(), 0);
}

TEST_F(LevelObjectLoaderBuildTest, ABundleFileCutShortGivesNoPrefabsAndTheLoadStillEnds)
{
    // This is the file SetUp wrote. It has to be cut before MakeScene, which has the manager load
    // it.
    const std::string path = StreamingAssets() + "/levelobjects-test";
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    bytes.resize(bytes.size() / 2);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the bundle is opened again.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    MakeScene(Level({Record("Post", "post-1")}));
    RunUntilDone();
    EXPECT_EQ(m_Sequencer->get_State(), SequencerState::Done) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(m_Loaded, 1);
    // With no bundle loaded, the message below says "no loaded bundle" where the lamp's error
    // names the bundle it searched.
    EXPECT_EQ(Brenvik::AssetBundleManager::get_Loaders()->Count(), 0) << "the loader went without its bundle";
    EXPECT_TRUE(m_Log.HasEntryContaining("Asset bundles: no bundle holds a prefab named \"Post\" (looked in: no loaded bundle)"));
    ASSERT_TRUE(Root());
    EXPECT_EQ(Root()->get_childCount(), 0);
}
} // namespace LevelObjectLoaderBuildTests
} // namespace GameTests
