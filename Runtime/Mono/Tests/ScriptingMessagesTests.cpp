#include "Runtime/Mono/ScriptingMessages.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gmock/gmock.h>

namespace MonoTests
{
using testing::ElementsAre;

class ScriptingMessages : public MonoFixture
{
protected:
    GameObject* MakeChild(const char* name, GameObject& parent, bool active = true)
    {
        GameObject* child = MakeGameObject(name, active);
        child->QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>(), Transform::SetParentMode::LocalValuesStay);
        return child;
    }
    ScriptRuntime::Ref<System::Object> m_Seven = ScriptRuntime::Box(int32_t{7});
};

// Parent, child and grandchild receive, depth first in child order; an inactive child (and what is under
// it) does not.
TEST_F(ScriptingMessages, BroadcastReachesActiveDescendantsWhenTheyHaveReceivers)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeChild("Child", *root);
    GameObject* grandchild = MakeChild("Grandchild", *child);
    GameObject* off = MakeChild("Off", *root, false);
    GameObject* later = MakeChild("Later", *root);
    for (GameObject* gameObject : {root, child, grandchild, off, later})
        AddScript<Receiver>(*gameObject);
    Record::s_Events.clear();
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(*root, "OnPing", m_Seven.Get(), 0));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Root:OnPing 7", "F1 Child:OnPing 7", "F1 Grandchild:OnPing 7",
                                              "F1 Later:OnPing 7"));
    Record::s_Events.clear();
    EXPECT_FALSE(Scripting::BroadcastScriptingMessage(*root, "NoSuchMethod", m_Seven.Get(), 0));
    EXPECT_TRUE(Record::s_Events.empty());
    // The children alone: the message does not climb.
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(*grandchild, "OnNothing", nullptr, 0));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Grandchild:OnNothing"));
}

// A chain a hundred thousand deep: the broadcast goes down it with a stack of its own.
TEST_F(ScriptingMessages, BroadcastReachesTheLeafWhenAHundredThousandDeep)
{
    constexpr size_t kDepth = 100000;
    GameObject* root = MakeGameObject("Root");
    GameObject* last = root;
    for (size_t i = 1; i < kDepth; ++i)
        last = MakeChild(i + 1 < kDepth ? "Link" : "Leaf", *last);
    AddScript<Receiver>(*root);
    AddScript<Receiver>(*last);
    Record::s_Events.clear();
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(*root, "OnPing", m_Seven.Get(), 0));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Root:OnPing 7", "F1 Leaf:OnPing 7"));
}

TEST_F(ScriptingMessages, SendStopsAndAnswersTrueWhenAReceiverDestroysItsGameObject)
{
    GameObject* gameObject = MakeGameObject("Doomed");
    AddScript<Receiver>(*gameObject);
    AddScript<Receiver>(*gameObject);
    Record::s_Events.clear();
    EXPECT_TRUE(Scripting::SendScriptingMessage(*gameObject, "DestroyOnPing", m_Seven.Get(), 0));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Doomed:DestroyOnPing"));
}

TEST_F(ScriptingMessages, BroadcastEndsWhenTheRootIsDestroyedByItsOwnReceiver)
{
    GameObject* root = MakeGameObject("Root");
    AddScript<Receiver>(*root);
    AddScript<Receiver>(*MakeChild("Child", *root));
    Record::s_Events.clear();
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(*root, "DestroyOnPing", m_Seven.Get(), 0));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Root:DestroyOnPing"));
}

// While messages are disallowed the sender is warned but the message still goes; an inactive
// object answers false without a word.
TEST_F(ScriptingMessages, SendWarnsButDeliversWhenMessagesAreDisallowed)
{
    GameObject* active = MakeGameObject("On");
    GameObject* inactive = MakeGameObject("Off", false);
    AddScript<Receiver>(*active);
    AddScript<Receiver>(*inactive);
    Record::s_Events.clear();
    m_Log.Clear();
    const int32_t previous = SetDisallowedCallFlags(kDisallowSendMessage);
    const bool toInactive = Scripting::SendScriptingMessage(*inactive, "OnPing", m_Seven.Get(), 0);
    const bool warnedForInactive =
        m_Log.HasEntryContaining("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    const bool toActive = Scripting::SendScriptingMessage(*active, "OnPing", m_Seven.Get(), 0);
    SetDisallowedCallFlags(previous);
    EXPECT_FALSE(toInactive);
    EXPECT_FALSE(warnedForInactive);
    EXPECT_TRUE(toActive);
    EXPECT_TRUE(m_Log.HasEntryContaining("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 On:OnPing 7"));
}
// A look-up kept from send to send (a message of every frame) reaches each receiver every time, also
// once the cache was cleared between sends (script classes reloaded), and passes over a class
// without the method.
TEST_F(ScriptingMessages, SendThroughAKeptLookupDeliversEveryTimeAndAfterTheCacheIsCleared)
{
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    GameObject* without = MakeGameObject("Without");
    AddScript<Receiver>(*first);
    AddScript<Receiver>(*second);
    AddScript<Probe>(*without);
    LazyScriptCache::NameLookup lookup("OnNothing");
    Record::s_Events.clear();
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(Scripting::SendScriptingMessage(*first, lookup, nullptr));
        EXPECT_FALSE(Scripting::SendScriptingMessage(*without, lookup, nullptr));
        EXPECT_TRUE(Scripting::SendScriptingMessage(*second, lookup, nullptr));
        LazyScriptCache::Clear();
    }
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 First:OnNothing", "F1 Second:OnNothing", "F1 First:OnNothing",
                                              "F1 Second:OnNothing"));
}
} // namespace MonoTests
