// Finding all live objects of a script type: mode 1 keeps active scene objects (and script-defined
// assets), mode 2 every object with assets, inactive and hidden ones, any other mode all but hidden
// ones; only wrappers of the requested class are returned; bad types are reported.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"
#include "Runtime/Scripting/Tests/WrapperTestFixture.h"
#include "Runtime/Scripting/Tests/WrapperTestGameScripts.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace FindAllObjectsOfTypeTests
{
// Script-defined assets are the script behaviours whose instance is a BridgeDesign.
bool IsBridgeDesignHost(const Object& object)
{
    // A host without a script instance yields null here, and the null test keeps its class from
    // being asked for.
    ScriptingObjectPtr instance = GetLiveScriptingWrapper(object.GetScriptHandle());
    return instance != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(instance),
                                                             Game::BridgeDesign::StaticClass());
}
// Registered by address, so it must outlive its use by the queries; namespace scope ensures that,
// and TearDown unregisters it.
const ScriptObjectQueryHooks kHooks{&IsBridgeDesignHost};

// Builds one object for each reason a query may keep or drop something: active, inactive,
// persistent, hidden, a component on a game object, and a script host outside any. Each test
// starts from the same nine objects and the installed asset hook.
class FindAllObjectsTest : public WrapperTests::WrapperFixture
{
protected:
    void SetUp() override
    {
        WrapperFixture::SetUp();
        SetScriptObjectQueryHooks(&kHooks);
        m_Active = MakeGameObject("Active", true);
        m_Inactive = MakeGameObject("Inactive", false);
        m_Asset = MakeGameObject("Asset", true);
        // The asset is active like the first object, so persistence alone must keep it out of the
        // active-scene results.
        m_Asset->SetIsPersistent(true);
        m_Hidden = MakeGameObject("Hidden", true);
        // With this flag value the object is found only in the mode that includes hidden ones.
        m_Hidden->SetHideFlags(4);
        m_ActiveBehaviour = Keep(AddComponent(*m_Active, WrapperTests::PlainBehaviour::GetTypeStatic()));
        m_InactiveBehaviour = Keep(AddComponent(*m_Inactive, WrapperTests::PlainBehaviour::GetTypeStatic()));
        // Three hosts outside any game object: the first passes the asset hook, the second has a
        // script of another class, and the third has no script instance and so no wrapper to
        // return.
        m_DesignHost = MakeHost(Game::BridgeDesign::StaticClass());
        m_LooseScript = MakeHost(Game::Steering::StaticClass());
        m_NoInstance = MakeHost(nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the hook goes first, while the base fixture is still set up.
        SetScriptObjectQueryHooks(nullptr);
        WrapperFixture::TearDown();
    }
    GameObject* MakeGameObject(const char* name, bool active)
    {
        return Keep(&CreateGameObjectWithComponents(name, active, 0, nullptr));
    }
    // A script behaviour outside any game object, with a script instance of the class (none for null).
    Object* MakeHost(ScriptingClassPtr klass)
    {
        Object* host = Keep(Object::Produce<WrapperTests::MonoBehaviour>());
        if (klass != nullptr)
            ScriptingObjectNewWithNativeObject(klass, host);
        return host;
    }
    // Which of the test's objects the array holds, by name of the member.
    std::set<std::string> Found(ScriptingArrayPtr array) const
    {
        const std::pair<const Object*, const char*> named[] = {
            {m_Active, "Active"},
            {m_Inactive, "Inactive"},
            {m_Asset, "Asset"},
            {m_Hidden, "Hidden"},
            {m_ActiveBehaviour, "ActiveBehaviour"},
            {m_InactiveBehaviour, "InactiveBehaviour"},
            {m_DesignHost, "DesignHost"},
            {m_LooseScript, "LooseScript"},
            {m_NoInstance, "NoInstance"},
        };
        std::set<std::string> found;
        for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
        {
            // The array holds script wrappers while the table holds native objects, so the two are
            // matched by instance ID, not by pointer.
            const int32_t id = GetInstanceIDFromScriptingWrapper(*ScriptingArrayGetObjectElementAddress(array, i));
            // Objects missing from the table are skipped, so others alive in the process do not
            // disturb the comparison. Names go into a set, so an object returned twice would not
            // show here; the order test below catches that.
            for (const auto& [object, name] : named)
                if (object->GetInstanceID() == id)
                    found.insert(name);
        }
        return found;
    }

    GameObject* m_Active = nullptr;
    GameObject* m_Inactive = nullptr;
    GameObject* m_Asset = nullptr;
    GameObject* m_Hidden = nullptr;
    Object* m_ActiveBehaviour = nullptr;
    Object* m_InactiveBehaviour = nullptr;
    Object* m_DesignHost = nullptr;
    Object* m_LooseScript = nullptr;
    Object* m_NoInstance = nullptr;
};

TEST_F(FindAllObjectsTest, ModeDecidesWhetherAssetsInactiveAndHiddenObjectsAreKept)
{
    using Names = std::set<std::string>;
    // Each row gives a class, a mode and the exact names expected. For game objects, mode 0
    // returns Active, Inactive and Asset but not Hidden, while the active-scene mode returns
    // Active alone. LooseScript shows up only when assets are included, because it has no game
    // object and the hook does not count it as a script-defined asset. The component behaviours
    // count as Behaviour but not as MonoBehaviour, which is why the active-scene MonoBehaviour row
    // is empty.
    const struct
    {
        ScriptingClassPtr klass;
        int32_t mode;
        Names expected;
    } cases[] = {
        {QuarnEngine::GameObject::StaticClass(), kFindActiveSceneObjects, {"Active"}},
        {QuarnEngine::GameObject::StaticClass(), kFindAssetsAndHiddenObjects, {"Active", "Inactive", "Asset", "Hidden"}},
        {QuarnEngine::GameObject::StaticClass(), 0, {"Active", "Inactive", "Asset"}},
        {QuarnEngine::Behaviour::StaticClass(), kFindActiveSceneObjects, {"ActiveBehaviour"}},
        {QuarnEngine::Behaviour::StaticClass(),
         kFindAssetsAndHiddenObjects,
         {"ActiveBehaviour", "InactiveBehaviour", "LooseScript"}},
        // A script-defined asset needs no game object; another script outside one is skipped.
        {QuarnEngine::ScriptableObject::StaticClass(), kFindActiveSceneObjects, {"DesignHost"}},
        {QuarnEngine::MonoBehaviour::StaticClass(), kFindActiveSceneObjects, {}},
        {QuarnEngine::MonoBehaviour::StaticClass(), kFindAssetsAndHiddenObjects, {"LooseScript"}},
        // Only wrappers of the requested class: a behaviour without script instance has none at all.
        {Game::BridgeDesign::StaticClass(), kFindAssetsAndHiddenObjects, {"DesignHost"}},
        {Game::Steering::StaticClass(), kFindActiveSceneObjects, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(ScriptingClassGetName(c.klass)) + " mode " + std::to_string(c.mode));
        ScriptingArrayPtr array = FindAllObjectsOfType(ScriptingClassGetSystemType(c.klass), c.mode);
        // No match must still give an array: the rows with an empty expected set pass this check
        // too.
        ASSERT_NE(array, nullptr);
        // The array's element type must be the requested class, not a common base, even when it
        // has no elements.
        EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)),
                  ScriptingClassGetArrayClass(c.klass, 1));
        EXPECT_EQ(Found(array), c.expected);
    }
}

TEST_F(FindAllObjectsTest, ResultsFollowInstanceIDOrder)
{
    ScriptingArrayPtr array =
        FindAllObjectsOfType(ScriptingClassGetSystemType(QuarnEngine::Object::StaticClass()), kFindAssetsAndHiddenObjects);
    // Starts below any ordinary ID so that the first element passes. The comparison is strict, so
    // a duplicate fails as well as a wrong order.
    int32_t previous = INT32_MIN;
    for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
    {
        const int32_t id = GetInstanceIDFromScriptingWrapper(*ScriptingArrayGetObjectElementAddress(array, i));
        EXPECT_LT(previous, id);
        previous = id;
    }
    // Eight of the nine fixture objects have wrappers, all but the host without an instance. It is
    // a lower bound because other objects may be alive, and it keeps an empty array from passing
    // the loop unnoticed.
    EXPECT_GE(ScriptingArrayLength(array), 8);
}

TEST_F(FindAllObjectsTest, BadTypeIsReportedAndGivesNull)
{
    LogCapture log;
    EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindActiveSceneObjects), nullptr);
    EXPECT_TRUE(log.HasEntryContaining("FindAllObjectsOfType: Invalid Type"));
    // Emptied between the two cases so that the second check cannot be met by an entry from the
    // first.
    log.Clear();
    // A real class this time, but one outside the Object hierarchy; it takes a different path from
    // null and its message names the type.
    EXPECT_EQ(FindAllObjectsOfType(ScriptingClassGetSystemType(QuarnEngine::QuarnException::StaticClass()), 1), nullptr);
    EXPECT_TRUE(log.HasEntryContaining(
        "FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is QuarnException."));
}
} // namespace FindAllObjectsOfTypeTests
