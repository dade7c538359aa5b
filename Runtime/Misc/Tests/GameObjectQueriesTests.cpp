// Hierarchy paths, descriptions, components in parents and children, tags (logged and script forms).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/GameObjectQueries.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

namespace GameObjectQueriesTestsLocal
{
// The list ends at the null entry, which takes the place of a count.
const char* const kTransformOnly[] = {"Transform", nullptr};

// Builds the chain Level, Car, Wheel afresh for each test, with a transform on each object and no
// other component.
class GameObjectQueriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureComponentTestModule();
        m_Level = &Make("Level", nullptr);
        m_Car = &Make("Car", m_Level);
        m_Wheel = &Make("Wheel", m_Car);
    }
    // Destroying the root takes along whatever a test parented beneath it, so further objects need
    // no clean-up of their own as long as they hang below Level.
    void TearDown() override { DestroyObjectHighLevel(m_Level); }
    GameObject& Make(const char* name, GameObject* parent)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kTransformOnly);
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent->QueryTransform());
        return gameObject;
    }
    GameObject* m_Level = nullptr;
    GameObject* m_Car = nullptr;
    GameObject* m_Wheel = nullptr;
    LogCapture m_Log;
};
} // namespace GameObjectQueriesTestsLocal

using GameObjectQueriesTestsLocal::GameObjectQueriesTest;

TEST_F(GameObjectQueriesTest, HierarchyPathNamesEveryAncestorRootFirstWhenAsked)
{
    EXPECT_STREQ(GetHierarchyPath(m_Wheel).c_str(), "Level/Car/Wheel");
    // A component gives the path of the game object it sits on, without adding a name for itself.
    EXPECT_STREQ(GetHierarchyPath(m_Wheel->QueryTransform()).c_str(), "Level/Car/Wheel");
    EXPECT_STREQ(GetHierarchyPath(m_Level).c_str(), "Level");
    EXPECT_STREQ(GetHierarchyPathMessage(m_Car).c_str(), "Scene hierarchy path \"Level/Car\"");
    EXPECT_STREQ(GetHierarchyPath(nullptr).c_str(), "");
    // Null gives an empty message, not the surrounding words with an empty path between the
    // quotes.
    EXPECT_STREQ(GetHierarchyPathMessage(nullptr).c_str(), "");
}

TEST_F(GameObjectQueriesTest, DescriptionNamesTheObjectAndItsClassWhenGiven)
{
    // Unlike the path, the description of null is a visible word.
    EXPECT_STREQ(GetObjectDescription(nullptr).c_str(), "null");
    EXPECT_STREQ(GetObjectDescription(m_Car).c_str(), "Car (QuarnEngine.GameObject)");
}

TEST_F(GameObjectQueriesTest, ComponentsAreFoundUpwardsAndDepthFirstWhenSearched)
{
    Component* onLevel = AddComponent(*m_Level, TestMulti::GetTypeStatic());
    Component* onWheel = AddComponent(*m_Wheel, TestMulti::GetTypeStatic());
    // A later sibling of the car: found after the car's whole subtree.
    GameObject& trailer = Make("Trailer", m_Level);
    Component* onTrailer = AddComponent(trailer, TestMulti::GetTypeStatic());
    // The search begins at the object itself and then climbs. Car has no TestMulti, so the answer
    // is Level's; Wheel has its own and the climb stops there.
    EXPECT_EQ(GetComponentInParent(*m_Car, TestMulti::GetTypeStatic()), onLevel);
    EXPECT_EQ(GetComponentInParent(*m_Wheel, TestMulti::GetTypeStatic()), onWheel);
    EXPECT_EQ(GetComponentInParent(*m_Level, TestCamera::GetTypeStatic()), nullptr);

    dynamic_array<Component*> found(kMemTempAlloc);
    GetComponentsInChildren(*m_Level, false, TestMulti::GetTypeStatic(), found);
    // Level's own component comes first, then Car's subtree down to Wheel, then Trailer. The
    // comparison checks the order as well as the contents.
    EXPECT_EQ((std::vector<Component*>(found.begin(), found.end())),
              (std::vector<Component*>{onLevel, onWheel, onTrailer}));
    // Only Wheel is switched off, so a search that leaves out inactive objects loses onWheel and
    // keeps the other two.
    m_Wheel->SetActive(false);
    found.clear();
    GetComponentsInChildren(*m_Level, false, TestMulti::GetTypeStatic(), found);
    EXPECT_EQ((std::vector<Component*>(found.begin(), found.end())), (std::vector<Component*>{onLevel, onTrailer}));
    found.clear();
    // With true, the inactive Wheel is searched too, and the count is back to three.
    GetComponentsInChildren(*m_Level, true, TestMulti::GetTypeStatic(), found);
    EXPECT_EQ(found.size(), 3u);
}

// A chain a hundred thousand deep below the level: the search goes down it with a stack of its own.
TEST_F(GameObjectQueriesTest, ComponentsAreFoundInChildrenWhenAHundredThousandDeep)
{
    // Deep enough that a search using one call frame per level would risk running out of call
    // stack.
    constexpr size_t kDepth = 100000;
    // The chain hangs below Wheel, so the last link has 100,002 ancestors: 99,999 links, then
    // Wheel, Car and Level.
    GameObject* last = m_Wheel;
    for (size_t i = 0; i < kDepth; ++i)
    {
        // Attached with local values kept: keeping world placement would read every ancestor's.
        GameObject& link = CreateActiveGameObjectWithComponents("Link", GameObjectQueriesTestsLocal::kTransformOnly);
        link.QueryTransform()->SetParent(last->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        last = &link;
    }
    // The two components sit at the very ends of the chain, so finding both means the search went
    // all the way down.
    Component* onLeaf = AddComponent(*last, TestMulti::GetTypeStatic());
    Component* onLevel = AddComponent(*m_Level, TestMulti::GetTypeStatic());
    dynamic_array<Component*> found(kMemTempAlloc);
    GetComponentsInChildren(*m_Level, false, TestMulti::GetTypeStatic(), found);
    EXPECT_EQ((std::vector<Component*>(found.begin(), found.end())), (std::vector<Component*>{onLevel, onLeaf}));
    EXPECT_EQ(GetComponentInParent(*last, TestMulti::GetTypeStatic()), onLeaf);
    // No object here has a camera, so this climbs from the leaf through every ancestor to the root
    // before giving up, while the search above ends at the leaf itself.
    EXPECT_EQ(GetComponentInParent(*last, TestCamera::GetTypeStatic()), nullptr);
}

TEST_F(GameObjectQueriesTest, TaggedObjectsAreFoundWhenActive)
{
    m_Car->SetTag(7);
    m_Car->SetActive(false);
    m_Car->SetActive(true); // joins the tagged list on activation
    EXPECT_EQ(FindGameObjectWithTag(7), m_Car);
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    FindGameObjectsWithTag(7, tagged);
    EXPECT_EQ(tagged.size(), 1u);
    // A tag that no object carries gives null, not an error.
    EXPECT_EQ(FindGameObjectWithTag(9), nullptr);

    // The empty name is refused with -1, and this form reports the reason in the log, where the
    // script form further down hands it back as an exception.
    EXPECT_EQ(TagStringToIDLogged("", m_Car), -1);
    EXPECT_TRUE(m_Log.HasEntryContaining("Tag: tag name is null or empty."));
}

TEST_F(GameObjectQueriesTest, TagLookupForScriptsHandsBackTheRefusalInsteadOfLoggingIt)
{
    // The runtime is shared by the whole process and another test may have started it already.
    if (!ScriptRuntime::IsInitialized())
        ASSERT_TRUE(ScriptRuntime::Initialize());
    ScopedSettings<TagManager> tags(kTagManagerSlot);
    // The ID is chosen here, and the lookup of "Vehicle" below must return the same number.
    tags->RegisterTag(20000, core::string("Vehicle"));
    // One variable serves all the lookups on purpose: each call has to overwrite what the one
    // before left in it.
    ScriptingExceptionPtr exception = nullptr;

    EXPECT_EQ(TagStringToIDWithException("", &exception), -1);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->GetClass()->GetFullName(), "System.ArgumentException");
    EXPECT_EQ(exception->GetMessage()->ToUtf8(), "Tag: tag name is null or empty.");

    // The engine's own exception class needs the engine's script module, which this binary does not
    // load: the refusal is still -1 and no stale exception is left behind.
    EXPECT_EQ(TagStringToIDWithException("NoSuchTag", &exception), -1);
    // Both outcomes pass: no exception, or one with this text. The message about an empty name
    // from the first lookup would fail here.
    if (exception != nullptr)
        EXPECT_EQ(exception->GetMessage()->ToUtf8(), "Tag: NoSuchTag is not defined.");

    EXPECT_EQ(TagStringToIDWithException("Vehicle", &exception), 20000);
    // A successful lookup hands back null, so a caller can test the exception alone to tell
    // whether it was refused.
    EXPECT_EQ(exception, nullptr);
    // This test does not register "MainCamera", yet it resolves, so the tag manager knows it
    // without being told.
    EXPECT_EQ(TagStringToIDWithException("MainCamera", &exception), 5);
    // Covers all four lookups, including the two refusals.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "the script form logs nothing";
}
