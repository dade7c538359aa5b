// The level object capture over levels the level object loader built: the records it was built from come
// back (paths through folders, parts' saved components under their position, nested objects relative to
// their owner and inside a folder of their owner once, empty stored components dropped, rotations equal as
// rotations), a reload of the capture captures to the same bytes and content hash, placeholder instances
// are never recorded and stand again afterwards, reset flags are set and Captured runs once per capture;
// a level object without a key, or no root, leaves the data as it was (false), and so does a member that
// does not capture (raised); the walk's filters as a table; a nesting a hundred thousand deep captured
// and copied for the hash; the diagnostics' texts (the XML export of a record nesting as deep); the spawner.
#include "Game/LevelData/Capture/CaptureSkipMarker.h"
#include "Game/LevelData/Capture/FolderSkipMarker.h"
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/LevelFolderMarker.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/Capture/LevelObjectEntry.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelData/RecordXmlWriter.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelLoading/LevelObjectSpawner.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/Plugins/CaptureResetFlag.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PrefabPlaceholder.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameTests
{
namespace LevelObjectCaptureTests
{
using Brenvik::LevelObjectCapture;
using Brenvik::LevelObjectLoader;
using KolvaneProtocolBuffersModel::ComponentMessage;
using KolvaneProtocolBuffersModel::LevelDocumentMessage;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;
using Nodes = System::Collections::Generic::List<SceneNodeMessage>;

// A null string reads as an empty one, so a missing value fails a comparison instead of stopping
// the test. The comparisons made through it do not tell null from empty.
std::string Text(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

Ref<System::String> T(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Holds the prefabs, the loader and a counter of Captured calls. Level gives the expected records,
// Load turns records into scene objects, and ExpectSameRecords and Bytes compare what a capture
// wrote with them.
class LevelCaptureTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The holder is made inactive before it gets children, so every prefab made below it is
        // inactive in the scene from the start.
        m_Holder = Make("prefabs");
        m_Holder->SetActive(false);
        m_Source = Make("source")->AddComponent<ListedPrefabSource>();
        m_Source->prefabs = ScriptRuntime::New<System::Collections::Generic::List<GameObject>>();
        // A crate: a saved dial, a part (Lid) with a saved dial and a reset flag, a saveable component
        // that saves nothing. A block: a placeholder whose instance carries a saved dial. A post.
        Ref<GameObject> crate = Prefab("crate");
        // The prefab dials hold 1, 2 and 9 while the records of Level hold 5 and 6. A capture that
        // read a prefab's value, or a load that did not apply the saved one, therefore shows up as
        // different bytes.
        Dial(crate, 1);
        // Level's crate has two component records. If this component were recorded without
        // members, the count would be three and ExpectSameRecords would stop there.
        crate->AddComponent<EmptySavedComponent>();
        Ref<GameObject> lid = Make("Lid", crate);
        Dial(lid, 2);
        lid->AddComponent<OstrevanPlugins::CaptureResetFlag>();
        Ref<GameObject> block = Prefab("block");
        // Made with Make and not with Prefab, so it is not in the source's list; the block reaches
        // it only through its placeholder.
        m_Spark = Make("spark", m_Holder);
        Dial(m_Spark, 9);
        Ref<GameObject> marker = Make("Spark", block);
        marker->AddComponent<Ostrevan::PrefabPlaceholder>()->prefab = m_Spark;
        Prefab("post");
        Ref<GameObject> loader = Make("loader");
        // The object is inactive before the loader component is added, and the tests start each
        // load themselves through Load.
        loader->SetActive(false);
        m_Loader = loader->AddComponent<LevelObjectLoader>();
        m_Loader->prefabSource = Ref<Brenvik::IPrefabSource>(m_Source.Get());
        // Kept in a member because TearDown has to pass the same delegate to remove_Captured. The
        // lambda holds this, so it must not stay registered once the fixture is gone.
        m_Captured = System::Action<>::FromLambda([this] { ++m_CapturedCount; });
        LevelObjectCapture::add_Captured(m_Captured);
        // Last in the setup, so that the log counts in the tests start at zero whatever the steps
        // above logged.
        m_Log.Clear();
    }
    void TearDown() override
    {
        LevelObjectCapture::remove_Captured(m_Captured);
        // Several tests never load a level, and a setup that failed early leaves no loader, so
        // both are checked.
        if (m_Loader && m_Loader->root)
            QuarnEngine::Object::DestroyImmediate(m_Loader->root);
        // These two are static and would outlive the test: without the reset, the next one would
        // start with this loader as the instance and with this test's handlers.
        LevelObjectLoader::ObjectsLoaded = Ref<System::Action<>>();
        LevelObjectLoader::instance = Ref<LevelObjectLoader>();
        m_Captured = nullptr;
        m_Loader = nullptr;
        m_Source = nullptr;
        m_Spark = nullptr;
        m_Holder = nullptr;
        SimulationSceneFixture::TearDown();
    }

    // The name is also the key that records use: the last part of a path such as A/B/crate. A
    // prefab has to be listed here before a level naming it is loaded.
    Ref<GameObject> Prefab(const char* name)
    {
        Ref<GameObject> prefab = Make(name, m_Holder);
        m_Source->prefabs->Add(prefab);
        return prefab;
    }
    // The turn is given as Euler angles in degrees and the scale is always one.
    static Ref<SceneNodeMessage> Node(const char* path, const char* name, Vector3 position = {}, Vector3 euler = {})
    {
        Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
        node->Path = T(path);
        node->Name = T(name);
        node->Position = Vector3Message::FromVector(position.x, position.y, position.z);
        node->Rotation = Vector3Message::FromVector(euler.x, euler.y, euler.z);
        node->Scale = Vector3Message::FromVector(1.0f, 1.0f, 1.0f);
        return node;
    }
    // A saved dial whose every saved member holds a value (a null one does not capture).
    static Ref<SavedDial> Dial(const Ref<GameObject>& on, int32_t turns)
    {
        Ref<SavedDial> dial = on->AddComponent<SavedDial>();
        dial->turns = turns;
        dial->label = T("dial");
        dial->stops = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
        dial->marks = System::Array<QuarnEngine::Vector2>::New(0);
        return dial;
    }
    // The key is the position below the level object followed by the type: /GameTests.SavedDial
    // for a component on the object itself, /Lid/GameTests.SavedDial for one on its part Lid. The
    // member values are written by the capture's own CaptureMembers, so a comparison checks which
    // values were recorded and under which key, with the same encoding on both sides.
    static Ref<ComponentMessage> Saved(const char* key, int32_t turns)
    {
        Ref<ComponentMessage> saved = ScriptRuntime::New<ComponentMessage>();
        saved->Name = T(key);
        Ref<GameObject> carrier = ScriptRuntime::New<GameObject>(T("values"));
        Ref<SavedDial> dial = Dial(carrier, turns);
        LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component>(dial.Get()), saved);
        QuarnEngine::Object::DestroyImmediate(carrier);
        return saved;
    }
    // The level: a crate in folders A/B holding a post and, in its folder Inner, a second post; a block
    // at the top with a turn; the crate's own and its lid's dials saved.
    static Ref<LevelDocumentMessage> Level()
    {
        Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
        level->Text = T("test");
        // The path ends in the prefab's key, while crate-1 is the name of the object in the scene.
        // The turn of 90 degrees matters for the children: with the folders at the origin, the
        // post at local (0, 1, 0) stands at (3, 1, 0) in the world, so a capture that recorded
        // world positions would not match.
        Ref<SceneNodeMessage> crate = Node("A/B/crate", "crate-1", Vector3{4.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 90.0f});
        crate->Components->Add(Saved("/GameTests.SavedDial", 5));
        crate->Components->Add(Saved("/Lid/GameTests.SavedDial", 6));
        crate->Children->Add(Node("post", "on-the-crate", Vector3{0.0f, 1.0f, 0.0f}));
        // A turn of -30 degrees may come back as 330, which is the same rotation written with
        // other numbers.
        crate->Children->Add(Node("Inner/post", "inside", Vector3{0.0f, 2.0f, 0.0f}, Vector3{0.0f, 0.0f, -30.0f}));
        level->Nodes->Add(crate);
        level->Nodes->Add(Node("block", "first", Vector3{-3.0f, 0.5f, 0.0f}, Vector3{0.0f, 0.0f, 45.0f}));
        return level;
    }
    void Load(const Ref<LevelDocumentMessage>& level)
    {
        // The batch spans the load alone and is closed before the placeholders spawn.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        m_Loader->LoadAll(level);
        batch.Dispose();
        // The block's placeholder spawns its instance, as it does at start while the game plays.
        Ref<System::Array<Ostrevan::PrefabPlaceholder>> placeholders =
            m_Loader->root->GetComponentsInChildren<Ostrevan::PrefabPlaceholder>(true);
        for (int32_t i = 0; i < placeholders->Length(); ++i)
            (*placeholders)[i]->Spawn();
    }
    // A failed serialization gives an empty vector, and the EXPECT has already failed the test by
    // then, so two empty results cannot pass as equal. It is not an ASSERT because those return
    // without a value and need a void function.
    static std::vector<uint8_t> Bytes(const Ref<LevelDocumentMessage>& level)
    {
        Ref<System::Array<uint8_t>> bytes;
        EXPECT_EQ(Brenvik::ModelFileCodec::Serialize(Ref<System::Object>(level.Get()), nullptr, ScriptRuntime::Out(bytes)),
                  Brenvik::ModelFileResult::Ok);
        return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
    }
    // The two records agree: path, name, placement (rotations as rotations), stored components, children.
    static void ExpectSameRecords(const Ref<Nodes>& expected, const Ref<Nodes>& actual, const std::string& where)
    {
        // The counts are asserted, not expected, because the loop indexes both lists. Records are
        // compared index by index, so the order of siblings and of components has to match too.
        ASSERT_EQ(actual->Count(), expected->Count()) << where;
        for (int32_t i = 0; i < expected->Count(); ++i)
        {
            Ref<SceneNodeMessage> want = (*expected)[i];
            Ref<SceneNodeMessage> got = (*actual)[i];
            const std::string at = where + "/" + Text(want->Name);
            EXPECT_EQ(Text(got->Path), Text(want->Path)) << at;
            EXPECT_EQ(Text(got->Name), Text(want->Name)) << at;
            EXPECT_EQ(got->Position->ToVector3(), want->Position->ToVector3()) << at;
            EXPECT_EQ(got->Scale->ToVector3(), want->Scale->ToVector3()) << at;
            const float dot = QuarnEngine::Quaternion::Dot(QuarnEngine::Quaternion::Euler(got->Rotation->ToVector3()),
                                                           QuarnEngine::Quaternion::Euler(want->Rotation->ToVector3()));
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped. For -30 and 330 degrees about z, the z and w parts are (-0.259, 0.966)
            // and (0.259, -0.966): the dot is -1 and its size 1. The limit lets through a
            // difference of about half a degree.
            EXPECT_GT(std::fabs(dot), 0.99999f) << at << ": the same rotation";
            ASSERT_EQ(got->Components->Count(), want->Components->Count()) << at;
            for (int32_t c = 0; c < want->Components->Count(); ++c)
            {
                Ref<ComponentMessage> wantComponent = (*want->Components)[c];
                Ref<ComponentMessage> gotComponent = (*got->Components)[c];
                EXPECT_EQ(Text(gotComponent->Name), Text(wantComponent->Name)) << at;
                ASSERT_EQ(gotComponent->Fields->Count(), wantComponent->Fields->Count()) << at;
                for (int32_t f = 0; f < wantComponent->Fields->Count(); ++f)
                {
                    Ref<System::Array<uint8_t>> a = (*gotComponent->Fields)[f]->Data;
                    Ref<System::Array<uint8_t>> b = (*wantComponent->Fields)[f]->Data;
                    EXPECT_EQ(std::vector<uint8_t>(a->begin(), a->end()), std::vector<uint8_t>(b->begin(), b->end()))
                        << at << " member " << (*wantComponent->Fields)[f]->Id;
                }
            }
            // Recursion is enough for the two levels of records in Level. The tests with deep
            // nesting walk their records with a loop instead.
            ExpectSameRecords(want->Children, got->Children, at);
        }
    }

    Ref<GameObject> m_Holder;
    Ref<GameObject> m_Spark;
    Ref<ListedPrefabSource> m_Source;
    Ref<LevelObjectLoader> m_Loader;
    Ref<System::Action<>> m_Captured;
    int m_CapturedCount = 0;
};

TEST_F(LevelCaptureTest, ACapturedLevelGivesItsRecordsAndARecaptureOfItsReloadTheSameBytes)
{
    Ref<LevelDocumentMessage> level = Level();
    Load(level);
    Ref<GameObject> block = m_Loader->root->get_transform()->Find(T("first"))->get_gameObject();
    // The instance stands beside its placeholder as a second child of the block, not below it.
    ASSERT_EQ(block->get_transform()->get_childCount(), 2) << "the placeholder and its instance";
    Ref<OstrevanPlugins::CaptureResetFlag> flag = m_Loader->root->GetComponentInChildren<OstrevanPlugins::CaptureResetFlag>(true);
    ASSERT_TRUE(flag);

    Ref<LevelDocumentMessage> captured = ScriptRuntime::New<LevelDocumentMessage>();
    captured->Text = level->Text;
    // A capture has to replace the list. If it added to it, the count would be three instead of
    // two.
    captured->Nodes->Add(Node("stale", "replaced"));
    ASSERT_TRUE(LevelObjectCapture::Capture(captured, m_Loader->root));
    EXPECT_EQ(m_CapturedCount, 1);
    EXPECT_TRUE(flag->flag) << "reset after the capture";
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
    // The block's record has no components and no children, so this also fails if the
    // placeholder's instance, with its dial of 9, was recorded.
    ExpectSameRecords(level->Nodes, captured->Nodes, "");
    Ref<System::Array<Ostrevan::PrefabPlaceholder>> placeholders = block->GetComponentsInChildren<Ostrevan::PrefabPlaceholder>(true);
    ASSERT_EQ(placeholders->Length(), 1);
    EXPECT_TRUE((*placeholders)[0]->get_HasInstance()) << "spawned again";
    EXPECT_EQ(block->get_transform()->get_childCount(), 2);

    // Bytes and hash are taken before the reload, so they stand for the first capture alone.
    const std::vector<uint8_t> first = Bytes(captured);
    const int32_t hash = Brenvik::LevelHashTable::ComputeContentHash(captured, nullptr);
    Load(captured);
    // The path goes by the names of the scene objects: folders A and B, the crate under its own
    // name crate-1, then the folder Inner that the loader made inside it.
    Ref<QuarnEngine::Transform> inner = m_Loader->root->get_transform()->Find(T("A/B/crate-1/Inner/inside"));
    ASSERT_TRUE(inner) << "the post in the crate's folder is back in place";
    EXPECT_TRUE(inner->get_parent()->GetComponent<Brenvik::LevelFolderMarker>());
    Ref<LevelDocumentMessage> again = ScriptRuntime::New<LevelDocumentMessage>();
    // The text is carried over by hand, so that the two documents can differ only in what the
    // captures wrote.
    again->Text = level->Text;
    ASSERT_TRUE(LevelObjectCapture::Capture(again, m_Loader->root));
    EXPECT_EQ(m_CapturedCount, 2) << "once per capture";
    EXPECT_EQ(Bytes(again), first);
    EXPECT_EQ(Brenvik::LevelHashTable::ComputeContentHash(again, nullptr), hash);
}

TEST_F(LevelCaptureTest, ALevelObjectWithoutAKeyOrNoRootLeavesTheDataAsItWas)
{
    Load(Level());
    Ref<GameObject> stray = Make("stray");
    stray->get_transform()->SetParent(m_Loader->root->get_transform(), false);
    Ref<OstrevanPlugins::CaptureResetFlag> flag = m_Loader->root->GetComponentInChildren<OstrevanPlugins::CaptureResetFlag>(true);
    Ref<LevelDocumentMessage> data = ScriptRuntime::New<LevelDocumentMessage>();
    data->Nodes->Add(Node("kept", "kept"));
    // The list itself is kept and compared by pointer below: a failed capture must not even swap
    // in an equal list.
    Ref<Nodes> before = data->Nodes;

    EXPECT_FALSE(LevelObjectCapture::Capture(data, m_Loader->root));
    EXPECT_EQ(data->Nodes.Get(), before.Get());
    ASSERT_EQ(data->Nodes->Count(), 1);
    EXPECT_EQ(Text((*data->Nodes)[0]->Path), "kept");
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_EQ(CountLogged("stray: this level object has no LevelObjectKey"), 1);
    Ref<Ostrevan::PrefabPlaceholder> placeholder = m_Loader->root->GetComponentInChildren<Ostrevan::PrefabPlaceholder>(true);
    EXPECT_TRUE(placeholder->get_HasInstance()) << "spawned again on failure too";
    // Resetting the flags and raising Captured belong to a capture that succeeded; after a failed
    // one the flag stays clear and the counter at zero.
    EXPECT_FALSE(flag->flag);
    EXPECT_EQ(m_CapturedCount, 0);

    // Skipped, the stray object is no level object: the capture goes through.
    stray->AddComponent<Brenvik::CaptureSkipMarker>();
    EXPECT_TRUE(LevelObjectCapture::Capture(data, m_Loader->root));
    // The crate and the block; the record named kept has been replaced this time.
    EXPECT_EQ(data->Nodes->Count(), 2);

    // Cleared so that the count of one below stands for this call alone and not for the stray
    // object's error as well.
    m_Log.Clear();
    EXPECT_FALSE(LevelObjectCapture::Capture(data, Ref<GameObject>()));
    EXPECT_EQ(data->Nodes->Count(), 2);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_EQ(m_CapturedCount, 1);

    // A saved member that does not capture (a null string) is the caller's error, the data still kept.
    m_Loader->root->GetComponentInChildren<SavedDial>(true)->label = Ref<System::String>();
    // Stays empty if nothing is raised, so the comparison below then fails with an empty name.
    std::string raised;
    try
    {
        LevelObjectCapture::Capture(data, m_Loader->root);
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        raised = error.Get()->GetClass()->GetName();
    }
    EXPECT_EQ(raised, "NullReferenceException");
    EXPECT_EQ(data->Nodes->Count(), 2);
    // The instance has to be back after an exception as well, not only after a return of false.
    EXPECT_TRUE(placeholder->get_HasInstance());
    EXPECT_EQ(m_CapturedCount, 1);
}

TEST_F(LevelCaptureTest, TheWalkTakesLevelObjectsThroughFoldersButNotIntoSkippedOnes)
{
    // The tree is built by hand, without the loader: root holds the folder F with owner and the
    // skipped folder Hidden with inside; owner holds Part and its own folder G, which holds nested
    // and Tip. Only owner, inside and nested have keys.
    Ref<GameObject> root = Make("root");
    Ref<GameObject> folder = Make("F", root);
    folder->AddComponent<Brenvik::LevelFolderMarker>();
    Ref<GameObject> hidden = Make("Hidden", root);
    hidden->AddComponent<Brenvik::LevelFolderMarker>();
    hidden->AddComponent<Brenvik::FolderSkipMarker>();
    Ref<GameObject> owner = Make("owner", folder);
    Brenvik::LevelObjectKey::Attach(owner, T("crate"));
    Brenvik::LevelObjectKey::Attach(Make("inside", hidden), T("post"));
    Ref<GameObject> part = Make("Part", owner);
    Ref<GameObject> ownFolder = Make("G", owner);
    ownFolder->AddComponent<Brenvik::LevelFolderMarker>();
    Ref<GameObject> nested = Make("nested", ownFolder);
    Brenvik::LevelObjectKey::Attach(nested, T("post"));
    Make("Tip", ownFolder);

    struct Case
    {
        Ref<GameObject> from;
        Brenvik::CollectMode mode;
        std::vector<std::string> found;
    };
    // From the root, the walk passes through F, stops at owner without listing nested, and never
    // enters Hidden. From owner, both modes look through G: Tip has no key and so counts as a part
    // of owner, while nested has one and is a level object of its own. No folder is listed itself.
    const Case cases[] = {
        {root, Brenvik::CollectMode::All, {"owner"}},
        {owner, Brenvik::CollectMode::SameOwner, {"Part", "Tip"}},
        {owner, Brenvik::CollectMode::OtherOwner, {"nested"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Ref<LevelObjectCapture::Entries> entries = ScriptRuntime::New<LevelObjectCapture::Entries>();
        LevelObjectCapture::CollectLevelObjects(c.from, entries, c.mode);
        std::vector<std::string> names;
        for (int32_t i = 0; i < entries->Count(); ++i)
            names.push_back(Text((*entries)[i]->gameObject->get_name()));
        EXPECT_EQ(names, c.found);
    }
    // The path is the folders between the given ancestor and the object, then the key and not the
    // object's name: nested, inside G, gives G/post.
    Ref<Brenvik::LevelObjectEntry> entry = ScriptRuntime::New<Brenvik::LevelObjectEntry>();
    entry->gameObject = nested;
    entry->key = T("post");
    EXPECT_EQ(Text(LevelObjectCapture::RecordPath(entry, owner)), "G/post");
    entry->gameObject = owner;
    entry->key = T("crate");
    EXPECT_EQ(Text(LevelObjectCapture::RecordPath(entry, root)), "F/crate");
}

// Level objects each nested in the one before, a hundred thousand deep, a part with a saved dial at the
// bottom: the capture walks them with stacks of its own, each a record inside the one before, and so does
// the copy the content hash is taken of.
TEST_F(LevelCaptureTest, AHundredThousandDeepNestingIsCapturedAndCopiedForTheHash)
{
    constexpr int32_t kDepth = 100000;
    Ref<GameObject> root = Make("root");
    Ref<GameObject> last = root;
    for (int32_t i = 0; i < kDepth; ++i)
    {
        // Attached with local values kept: keeping world placement would read every ancestor's.
        Ref<GameObject> link = Make("link");
        link->get_transform()->SetParent(last->get_transform(), false);
        Brenvik::LevelObjectKey::Attach(link, T("post"));
        last = link;
    }
    // Lid gets no key, so it is a part of the last link and its dial is stored in that link's
    // record.
    Dial(Make("Lid", last), 3);

    Ref<LevelDocumentMessage> data = ScriptRuntime::New<LevelDocumentMessage>();
    ASSERT_TRUE(LevelObjectCapture::Capture(data, root));
    Ref<LevelDocumentMessage> copy = LevelObjectCapture::CloneForHash(data);
    for (const Ref<LevelDocumentMessage>& level : {data, copy})
    {
        SCOPED_TRACE(level.Get() == data.Get() ? "captured" : "copied");
        Ref<Nodes> nodes = level->Nodes;
        Ref<SceneNodeMessage> deepest;
        int32_t depth = 0;
        // A loop, since recursion over this depth could exhaust the test's own stack. It ends at
        // the record whose list of children is empty, and depth then counts the records passed.
        while (nodes->Count() > 0)
        {
            ASSERT_EQ(nodes->Count(), 1) << "at depth " << depth;
            deepest = (*nodes)[0];
            nodes = deepest->Children;
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        ASSERT_TRUE(deepest);
        EXPECT_EQ(Text(deepest->Path), "post");
        ASSERT_EQ(deepest->Components->Count(), 1);
        EXPECT_EQ(Text((*deepest->Components)[0]->Name), "/Lid/GameTests.SavedDial");
    }
    EXPECT_EQ(m_CapturedCount, 1);
    // This root is not the loader's, so the TearDown above does not destroy it.
    QuarnEngine::Object::DestroyImmediate(root);
}

TEST_F(LevelCaptureTest, TheDiagnosticsWriteTheRecordsAsXmlAndLogTheTree)
{
    Ref<LevelDocumentMessage> level = Level();
    (*level->Nodes)[1]->Name = T("a <b> & \"c\"\x01");
    const ScopedTestFolder folder("level-capture");
    const std::string path = folder / "level.xml";
    LevelObjectCapture::ExportXml(Ref<System::Object>(level.Get()), T(path));
    // Opened as binary so that line ends and any leading bytes are compared as they were written.
    std::ifstream in(path, std::ios::binary);
    const std::string xml(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LevelDocumentMessage>\n", 0), 0u) << "no byte-order mark";
    EXPECT_NE(xml.find("<Path>A/B/crate</Path>"), std::string::npos);
    // In element text the angle brackets and the ampersand are escaped and quotes may stay. The
    // character 1 is not allowed in XML 1.0 and becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_NE(xml.find("<Name>a &lt;b&gt; &amp; \"c\"\xEF\xBF\xBD</Name>"), std::string::npos);
    EXPECT_NE(xml.find("<Z>90</Z>"), std::string::npos);
    EXPECT_NE(xml.find("<Name>/Lid/GameTests.SavedDial</Name>"), std::string::npos);

    // One line per record, path then name, four spaces further in for each level. Names appear
    // here unescaped, control character included.
    EXPECT_EQ(LevelObjectCapture::TreeText(level), "A/B/crate : crate-1\n    post : on-the-crate\n    Inner/post : inside\n"
                                                  "block : a <b> & \"c\"\x01\n");
    LevelObjectCapture::LogTree(level);
    EXPECT_EQ(CountLogged("    Inner/post : inside"), 1);
}

// Records nested a hundred thousand deep: the XML export walks them with a stack of its own, closes every
// element it opened, and stops indenting deeper at 32 levels (64 spaces), so the text grows with the depth
// rather than its square.
TEST_F(LevelCaptureTest, AHundredThousandDeepRecordIsWrittenAsXmlWithBoundedIndentation)
{
    constexpr int32_t kDepth = 100000;
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    level->Nodes = ScriptRuntime::New<Nodes>();
    // The list that takes the next record; after each step it is the new record's own list of
    // children, so every record lands inside the one before.
    Ref<Nodes> into = level->Nodes;
    for (int32_t depth = 1; depth <= kDepth; ++depth)
    {
        Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
        node->Path = T(depth == kDepth ? "bottom" : "link");
        node->Children = ScriptRuntime::New<Nodes>(); // the bottom's stays empty
        into->Add(node);
        into = node->Children;
    }
    const std::string xml = Brenvik::RecordXmlWriter::Write(Ref<System::Object>(level.Get()));
    const auto count = [&](const std::string& text)
    {
        size_t found = 0;
        for (size_t at = xml.find(text); at != std::string::npos; at = xml.find(text, at + text.size()))
            ++found;
        return found;
    };
    EXPECT_EQ(count("<SceneNodeMessage>\n"), static_cast<size_t>(kDepth));
    EXPECT_EQ(count("</SceneNodeMessage>\n"), static_cast<size_t>(kDepth));
    // One for every record, the bottom one included: its empty list is also written as an opening
    // and a closing line.
    EXPECT_EQ(count("<Children>\n"), static_cast<size_t>(kDepth));
    EXPECT_EQ(count("</Children>\n"), static_cast<size_t>(kDepth));
    // Each nested record adds two levels, Children and SceneNodeMessage, at two spaces each.
    // Without the limit, the bottom's path would stand behind some 400,000 spaces.
    EXPECT_NE(xml.find("\n" + std::string(64, ' ') + "<Path>bottom</Path>\n"), std::string::npos);
    EXPECT_EQ(xml.find("\n" + std::string(65, ' ')), std::string::npos);
    // Nodes closes at two spaces again, so the writer has to keep the true depth while it limits
    // the spaces; a depth that itself stopped at 32 would not come back to this.
    const std::string end = "  </Nodes>\n</LevelDocumentMessage>\n";
    // The sizes are unsigned, so the subtraction below would wrap round on a shorter text.
    ASSERT_GE(xml.size(), end.size());
    EXPECT_EQ(xml.compare(xml.size() - end.size(), end.size(), end), 0);
}

// The prefab's name becomes both the object's name, with nothing added to it, and its key. The
// prefab itself stands below the holder, so having no parent shows that the copy did not take over
// its place.
TEST_F(LevelCaptureTest, TheSpawnerMakesANamedLevelObjectWithItsKey)
{
    Ref<GameObject> spawned = Brenvik::LevelObjectSpawner::Spawn(m_Spark);
    EXPECT_EQ(Text(spawned->get_name()), "spark");
    ASSERT_TRUE(spawned->GetComponent<Brenvik::LevelObjectKey>());
    EXPECT_EQ(Text(spawned->GetComponent<Brenvik::LevelObjectKey>()->key), "spark");
    EXPECT_FALSE(spawned->get_transform()->get_parent()) << "at the scene root";
    QuarnEngine::Object::DestroyImmediate(spawned);
}
} // namespace LevelObjectCaptureTests
} // namespace GameTests
