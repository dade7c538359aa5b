// The level object loader's least share: every node becomes an instance of the prefab its path names
// (through the resources), placed, named and parented as the node says, children below their parent's
// instance, under a root recreated by every load; a node whose prefab the resources lack fails the load,
// naming the source and the path, and the rest is still built; the one-shot loaded event.
#include "Game/LevelPresentation/LevelObjectLoader.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/Settings/ResourceManager.h"
#include "ScriptAPI/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace GameTests
{
using Brenvik::LevelObjectLoader;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::Vector3;

namespace
{
// Gives each test a resource manager holding two prefabs, "block" and "level/crate", and one
// loader on an object of its own. The tests build node messages with the static helpers, load them
// and read the resulting transforms, counters and log.
class LevelObjectLoaderTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The prefabs wait below an inactive holder, as assets of a file stay out of the scene.
        m_Holder = Make("prefabs");
        // Only the holder is switched off. The prefabs keep their own active flag, so a clone
        // placed below the active root shows up as active.
        m_Holder->SetActive(false);
        m_Resources = Object::Produce<ResourceManager>();
        // The manager goes into the context before any prefab is registered or loaded, since the
        // loader finds prefabs through the resources.
        SetManagerInContext(kResourceManagerSlot, m_Resources);
        Prefab("Block", "block");
        Ref<QuarnEngine::GameObject> crate = Prefab("Crate", "level/crate");
        // A child inside the prefab itself, to tell cloned children from those spawned for a
        // node's children.
        Make("Lid", crate);
        m_Loader = Make("loader")->AddComponent<LevelObjectLoader>();
        RunFrame();
        // Drops whatever the set-up logged, so that the log checks see only the entries of the
        // test's own load.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The root is made by the loader as a separate object, so it is destroyed here by itself;
        // a test that never loaded has none.
        if (m_Loader && m_Loader->root)
            QuarnEngine::Object::DestroyImmediate(m_Loader->root);
        // The statics outlive the fixture. A callback left by a test that stopped before its load
        // would still refer to that test's dead local counter.
        LevelObjectLoader::ObjectsLoaded = Ref<System::Action<>>();
        LevelObjectLoader::instance = Ref<LevelObjectLoader>();
        // The slot is emptied before the manager is destroyed, so the context never holds a
        // dangling pointer.
        SetManagerInContext(kResourceManagerSlot, nullptr);
        DestroySingleObject(m_Resources);
        m_Loader = nullptr;
        m_Holder = nullptr;
        SimulationSceneFixture::TearDown();
    }

    Ref<QuarnEngine::GameObject> Prefab(const char* name, const char* path)
    {
        Ref<QuarnEngine::GameObject> prefab = Make(name, m_Holder);
        // The container maps the path to the prefab's instance ID; a path not entered here counts
        // as missing for the loader.
        m_Resources->AddContainerEntry(core::string(path), PPtr<Object>(prefab->GetInstanceID()));
        return prefab;
    }
    // Position and rotation default to zero but scale to one, so a node given only a path and a
    // name is an unscaled instance at its parent's origin.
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
    static Ref<LevelObjectLoader::Nodes> Nodes(std::initializer_list<Ref<SceneNodeMessage>> nodes)
    {
        Ref<LevelObjectLoader::Nodes> list = ScriptRuntime::New<LevelObjectLoader::Nodes>();
        for (const Ref<SceneNodeMessage>& node : nodes)
            list->Add(node);
        return list;
    }
    static std::string NameOf(const Ref<QuarnEngine::Transform>& transform)
    {
        return transform->get_gameObject()->get_name()->ToUtf8();
    }

    Ref<QuarnEngine::GameObject> m_Holder;
    ResourceManager* m_Resources = nullptr;
    Ref<LevelObjectLoader> m_Loader;
};
} // namespace

// One load covers placement, naming, nesting, the counters and the one-shot event, with a nested
// node below a prefab that already has a child.
TEST_F(LevelObjectLoaderTest, EveryNodeBecomesAPlacedNamedInstanceOfItsPrefabBelowItsParent)
{
    // The path differs in case from the registered "level/crate", as "BLOCK" does from "block"
    // below: the lookup must ignore case.
    Ref<SceneNodeMessage> crate = Node("Level/Crate", "crate-1", Vector3{4.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 90.0f},
                                       Vector3{2.0f, 2.0f, 1.0f});
    crate->Children->Add(Node("block", "on-the-crate", Vector3{0.0f, 1.0f, 0.0f}));
    int loaded = 0;
    LevelObjectLoader::add_ObjectsLoaded(System::Action<>::FromLambda([&] { ++loaded; }));

    EXPECT_TRUE(m_Loader->LoadAll(Nodes({Node("BLOCK", "first", Vector3{-3.0f, 0.5f, 0.0f}), crate}),
                                  System::String::FromUtf8("test.level")));

    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(LevelObjectLoader::ObjectsLoaded.IsNull()) << "the loaded event is one-shot";
    // No test sets Instance; the loader has to have done so during its own initialisation.
    EXPECT_EQ(LevelObjectLoader::get_Instance().GetObject(), m_Loader.GetObject());
    Ref<QuarnEngine::Transform> root = m_Loader->root->get_transform();
    EXPECT_EQ(NameOf(root), LevelObjectLoader::kRootName);
    EXPECT_EQ(root->get_position(), (Vector3{0.0f, 0.0f, LevelObjectLoader::kRootZ}));
    // Asserted, not expected, because the GetChild calls below need both children to exist.
    ASSERT_EQ(root->get_childCount(), 2);
    Ref<QuarnEngine::Transform> first = root->GetChild(0);
    EXPECT_EQ(NameOf(first), "first");
    EXPECT_EQ(first->get_localPosition(), (Vector3{-3.0f, 0.5f, 0.0f}));
    EXPECT_TRUE(first->get_gameObject()->get_activeInHierarchy()) << "an instance takes part in the scene";
    Ref<QuarnEngine::Transform> placed = root->GetChild(1);
    EXPECT_EQ(NameOf(placed), "crate-1");
    EXPECT_EQ(placed->get_localPosition(), (Vector3{4.0f, 1.0f, 0.0f}));
    EXPECT_EQ(placed->get_localScale(), (Vector3{2.0f, 2.0f, 1.0f}));
    // The angle comes back from a quaternion, hence the tolerance instead of an exact comparison.
    EXPECT_NEAR(placed->get_localRotation().get_eulerAngles().z, 90.0f, 1e-3f);
    ASSERT_EQ(placed->get_childCount(), 2) << "the prefab's own child, then the node's";
    EXPECT_EQ(NameOf(placed->GetChild(0)), "Lid");
    EXPECT_EQ(NameOf(placed->GetChild(1)), "on-the-crate");
    // The position is local to the crate instance, so the crate's scale of 2 and its quarter turn
    // leave the node's (0, 1, 0) unchanged.
    EXPECT_EQ(placed->GetChild(1)->get_localPosition(), (Vector3{0.0f, 1.0f, 0.0f}));
    // Two top-level nodes and one nested node make 3; the "Lid" cloned with its prefab is not
    // counted.
    EXPECT_EQ(m_Loader->spawnedCount, 3);
    EXPECT_EQ(m_Loader->missingCount, 0);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// Mixes two failing nodes with a good one placed last, which shows that a failure stops neither
// the siblings after it nor the end of the load.
TEST_F(LevelObjectLoaderTest, ANodeNamingAPrefabTheResourcesLackFailsTheLoadNamingSourceAndPath)
{
    Ref<SceneNodeMessage> missing = Node("level/barrel", "barrel-1");
    // This child's own prefab exists, so only its parent's failure can keep it out of the scene.
    missing->Children->Add(Node("block", "on-the-barrel"));
    int loaded = 0;
    LevelObjectLoader::add_ObjectsLoaded(System::Action<>::FromLambda([&] { ++loaded; }));

    EXPECT_FALSE(m_Loader->LoadAll(Nodes({missing, Node("", "no-path"), Node("block", "after")}),
                                   System::String::FromUtf8("levels/bad.level")));

    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Level objects: levels/bad.level: no prefab at the path \"level/barrel\" (node \"barrel-1\")"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Level objects: levels/bad.level: no prefab at the path \"\" (node \"no-path\")"));
    // The unknown path and the empty path make 2. The child of the missing node is never tried and
    // adds nothing.
    EXPECT_EQ(m_Loader->missingCount, 2);
    Ref<QuarnEngine::Transform> root = m_Loader->root->get_transform();
    ASSERT_EQ(root->get_childCount(), 1) << "the missing prefab's children are left out, the other nodes spawned";
    EXPECT_EQ(NameOf(root->GetChild(0)), "after");
    EXPECT_EQ(loaded, 1) << "the load is over all the same";
}

// Loads twice with one loader and checks that nothing of the first load remains below the new
// root.
TEST_F(LevelObjectLoaderTest, ASecondLoadStartsFromANewRoot)
{
    ASSERT_TRUE(m_Loader->LoadAll(Nodes({Node("block", "a"), Node("block", "b")}), System::String::FromUtf8("one")));
    // Keeps a reference to the first root, since the loader's own field is replaced by the second
    // load.
    Ref<QuarnEngine::GameObject> firstRoot = m_Loader->root;
    ASSERT_TRUE(m_Loader->LoadAll(Nodes({Node("block", "c")}), System::String::FromUtf8("two")));
    // The reference itself is still held; the engine's conversion to bool is what reports the
    // destroyed object.
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(firstRoot)) << "destroyed at once";
    ASSERT_EQ(m_Loader->root->get_transform()->get_childCount(), 1);
    EXPECT_EQ(NameOf(m_Loader->root->get_transform()->GetChild(0)), "c");
}

TEST(LevelObjectLoader, ThePrefabKeyIsThePathAfterItsLastSlash)
{
    // Pairs of path and expected key. A path ending in a slash has nothing after it and gives an
    // empty key, not the part before the slash.
    const char* const cases[][2] = {{"Vehicle", "Vehicle"}, {"level/crate", "crate"}, {"a/b/c", "c"}, {"a/", ""}, {"", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(LevelObjectLoader::PrefabKey(System::String::FromUtf8(c[0]))->ToUtf8(), c[1]);
    }
}
} // namespace GameTests
