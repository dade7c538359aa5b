// The level object loader's placement: every record becomes an instance of the prefab its key names
// (from the prefab source), placed, named and parented as the record says, children below their parent's
// instance, under a root recreated by every load; a record whose prefab the source lacks is dropped with
// its children and the rest is still built; the prefab key.
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::LevelObjectLoader;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::Vector3;

namespace
{
class LevelObjectLoaderTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The prefabs wait below an inactive holder, as assets of a file stay out of the scene.
        m_Holder = Make("prefabs");
        m_Holder->SetActive(false);
        m_Source = Make("source")->AddComponent<ListedPrefabSource>();
        m_Source->prefabs = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
        Prefab("block");
        Ref<QuarnEngine::GameObject> crate = Prefab("crate");
        Make("Lid", crate);
        // Never initialised (there is no sequencer in these scenes): the placement alone is under test.
        Ref<QuarnEngine::GameObject> loader = Make("loader");
        loader->SetActive(false);
        m_Loader = loader->AddComponent<LevelObjectLoader>();
        m_Loader->prefabSource = Ref<Brenvik::IPrefabSource>(m_Source.Get());
        m_Log.Clear();
    }
    void TearDown() override
    {
        if (m_Loader && m_Loader->root)
            QuarnEngine::Object::DestroyImmediate(m_Loader->root);
        LevelObjectLoader::ObjectsLoaded = Ref<System::Action<>>();
        LevelObjectLoader::instance = Ref<LevelObjectLoader>();
        m_Loader = nullptr;
        m_Source = nullptr;
        m_Holder = nullptr;
        SimulationSceneFixture::TearDown();
    }

    Ref<QuarnEngine::GameObject> Prefab(const char* name)
    {
        Ref<QuarnEngine::GameObject> prefab = Make(name, m_Holder);
        m_Source->prefabs->Add(prefab);
        return prefab;
    }
    static Ref<SceneNodeMessage> Node(const char* path, const char* name, Vector3 position = {}, Vector3 euler = {},
                                      Vector3 scale = {1.0f, 1.0f, 1.0f})
    {
        Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
        node->Path = System::String::FromUtf8(path);
        node->Name = System::String::FromUtf8(name);
        node->Position = Vector3Message::FromVector(position.x, position.y, position.z);
        node->Rotation = Vector3Message::FromVector(euler.x, euler.y, euler.z);
        node->Scale = Vector3Message::FromVector(scale.x, scale.y, scale.z);
        return node;
    }
    // A load inside one initialisation batch, as the object-load routine makes it: the instances wake
    // when it ends.
    void Load(std::initializer_list<Ref<SceneNodeMessage>> nodes)
    {
        Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> level =
            ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
        for (const Ref<SceneNodeMessage>& node : nodes)
            level->Nodes->Add(node);
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        m_Loader->LoadAll(level);
        batch.Dispose();
    }
    static std::string NameOf(const Ref<QuarnEngine::Transform>& transform)
    {
        return transform->get_gameObject()->get_name()->ToUtf8();
    }

    Ref<QuarnEngine::GameObject> m_Holder;
    Ref<ListedPrefabSource> m_Source;
    Ref<LevelObjectLoader> m_Loader;
};
} // namespace

TEST_F(LevelObjectLoaderTest, EveryRecordBecomesAPlacedNamedInstanceOfItsPrefabBelowItsParent)
{
    Ref<SceneNodeMessage> crate = Node("crate", "crate-1", Vector3{4.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 90.0f},
                                       Vector3{2.0f, 2.0f, 1.0f});
    crate->Children->Add(Node("block", "on-the-crate", Vector3{0.0f, 1.0f, 0.0f}));

    Load({Node("block", "first", Vector3{-3.0f, 0.5f, 0.0f}), crate});

    EXPECT_EQ(m_Loader->pendingRecords->Count(), 0) << "every prefab came at once";
    EXPECT_EQ(m_Source->requested, (std::vector<std::string>{"block", "crate", "block"}));
    Ref<QuarnEngine::Transform> root = m_Loader->root->get_transform();
    EXPECT_EQ(NameOf(root), LevelObjectLoader::kRootName);
    EXPECT_EQ(root->get_position(), (Vector3{0.0f, 0.0f, LevelObjectLoader::kRootZ}));
    ASSERT_EQ(root->get_childCount(), 2);
    Ref<QuarnEngine::Transform> first = root->GetChild(0);
    EXPECT_EQ(NameOf(first), "first");
    EXPECT_EQ(first->get_localPosition(), (Vector3{-3.0f, 0.5f, 0.0f}));
    EXPECT_TRUE(first->get_gameObject()->get_activeInHierarchy()) << "an instance takes part in the scene";
    Ref<QuarnEngine::Transform> placed = root->GetChild(1);
    EXPECT_EQ(NameOf(placed), "crate-1");
    EXPECT_EQ(placed->get_localPosition(), (Vector3{4.0f, 1.0f, 0.0f}));
    EXPECT_EQ(placed->get_localScale(), (Vector3{2.0f, 2.0f, 1.0f}));
    EXPECT_NEAR(placed->get_localRotation().get_eulerAngles().z, 90.0f, 1e-3f);
    ASSERT_EQ(placed->get_childCount(), 2) << "the prefab's own child, then the record's";
    EXPECT_EQ(NameOf(placed->GetChild(0)), "Lid");
    EXPECT_EQ(NameOf(placed->GetChild(1)), "on-the-crate");
    EXPECT_EQ(placed->GetChild(1)->get_localPosition(), (Vector3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(placed->get_gameObject()->GetComponent<Brenvik::LevelObjectKey>()->key->ToUtf8(), "crate");
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(LevelObjectLoaderTest, ARecordWhosePrefabTheSourceLacksIsDroppedWithItsChildren)
{
    Ref<SceneNodeMessage> missing = Node("barrel", "barrel-1");
    missing->Children->Add(Node("block", "on-the-barrel"));

    Load({missing, Node("", "no-path"), Node("block", "after")});

    EXPECT_EQ(m_Source->requested, (std::vector<std::string>{"barrel", "", "block"})) << "the children never asked";
    EXPECT_EQ(m_Loader->pendingRecords->Count(), 0) << "the dropped records are not pending";
    Ref<QuarnEngine::Transform> root = m_Loader->root->get_transform();
    ASSERT_EQ(root->get_childCount(), 1) << "the missing prefab's children are left out, the other records spawned";
    EXPECT_EQ(NameOf(root->GetChild(0)), "after");
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "nothing logged here: the source reports what it lacks";
}

TEST_F(LevelObjectLoaderTest, ASecondLoadStartsFromANewRoot)
{
    Load({Node("block", "a"), Node("block", "b")});
    Ref<QuarnEngine::GameObject> firstRoot = m_Loader->root;
    Load({Node("block", "c")});
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(firstRoot)) << "destroyed at once";
    ASSERT_EQ(m_Loader->root->get_transform()->get_childCount(), 1);
    EXPECT_EQ(NameOf(m_Loader->root->get_transform()->GetChild(0)), "c");
}

// Depth first: a record's subtree is requested and built before its next sibling, and its listeners are
// told once its children were asked for (with a source that has every prefab at once, after the whole
// subtree was built); a source that delivers later gets the children's requests as their parents arrive.
TEST_F(LevelObjectLoaderTest, RecordsAreRequestedDepthFirstAndListenersToldAfterTheirChildrenWereAskedFor)
{
    LoadListenerProbe::Events().clear();
    Prefab("probe")->AddComponent<LoadListenerProbe>();
    struct Case
    {
        bool deferred;
        std::vector<std::string> requested;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {false,
         {"probe", "probe", "probe", "block", "probe", "probe"},
         {"p3 spawned (turns=-1, children=0)", "p2 spawned (turns=-1, children=2)", "p4 spawned (turns=-1, children=0)",
          "p1 spawned (turns=-1, children=2)", "p5 spawned (turns=-1, children=0)", "p3 loaded", "p2 loaded", "p4 loaded",
          "p1 loaded", "p5 loaded"}},
        {true,
         {"probe", "probe", "probe", "probe", "probe", "block"},
         {"p1 spawned (turns=-1, children=0)", "p5 spawned (turns=-1, children=0)", "p2 spawned (turns=-1, children=0)",
          "p4 spawned (turns=-1, children=0)", "p3 spawned (turns=-1, children=0)", "p1 loaded", "p5 loaded", "p2 loaded",
          "p4 loaded", "p3 loaded"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.deferred ? "delivered in the next frames" : "delivered at once");
        m_Source->deferred = c.deferred;
        m_Source->requested.clear();
        LoadListenerProbe::Events().clear();
        Ref<SceneNodeMessage> p1 = Node("probe", "p1");
        Ref<SceneNodeMessage> p2 = Node("probe", "p2");
        p2->Children->Add(Node("probe", "p3"));
        p2->Children->Add(Node("block", "b"));
        p1->Children->Add(p2);
        p1->Children->Add(Node("probe", "p4"));
        Load({p1, Node("probe", "p5")});
        for (int frame = 0; frame < 5 && m_Loader->pendingRecords->Count() > 0; ++frame)
            RunFrame();
        EXPECT_EQ(m_Loader->pendingRecords->Count(), 0);
        if (Ref<System::Action<>> loaded = Ostrevan::AtomicCallbackList::Take(LevelObjectLoader::ObjectsLoaded))
            loaded->Invoke();
        EXPECT_EQ(m_Source->requested, c.requested);
        EXPECT_EQ(LoadListenerProbe::Events(), c.events);
    }
    LoadListenerProbe::Events().clear();
}

// A chain of records whose prefabs all come at once, as deep as the level codec reads: the loader walks
// it with a stack of its own, and so does the engine below it (activating, attaching, destroying), with
// each level costing a bounded share (a walk over its ancestors per level would take hours). A call per
// level overflows the main thread's stack between 5,000 and 7,000 levels in the sanitizer build.
TEST_F(LevelObjectLoaderTest, AChainOfAHundredThousandRecordsIsBuiltWithoutRunningOutOfStack)
{
    constexpr int32_t kDepth = 100000;
    Ref<SceneNodeMessage> top = Node("block", "link-0");
    Ref<SceneNodeMessage> last = top;
    for (int32_t i = 1; i < kDepth; ++i)
    {
        Ref<SceneNodeMessage> next = Node("block", ("link-" + std::to_string(i)).c_str());
        last->Children->Add(next);
        last = next;
    }
    last = nullptr;
    Load({top});
    EXPECT_EQ(m_Loader->pendingRecords->Count(), 0);
    EXPECT_EQ(m_Source->requested.size(), static_cast<size_t>(kDepth));
    Ref<QuarnEngine::Transform> at = m_Loader->root->get_transform();
    int32_t depth = 0;
    while (at->get_childCount() > 0)
    {
        ASSERT_EQ(at->get_childCount(), 1) << "at depth " << depth;
        at = at->GetChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(NameOf(at), "link-" + std::to_string(kDepth - 1));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST(LevelObjectLoader, ThePrefabKeyIsThePathAfterItsLastSlash)
{
    const char* const cases[][2] = {{"Vehicle", "Vehicle"}, {"level/crate", "crate"}, {"a/b/c", "c"}, {"a/", ""}, {"", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(LevelObjectLoader::PrefabKey(System::String::FromUtf8(c[0]))->ToUtf8(), c[1]);
    }
}
} // namespace GameTests
