// Dispatch by method name: the walk up the bases, static methods, the include flags, the upward walk,
// and what escapes to the caller.
#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"

namespace StandardScriptsTests
{
using Ostrevan::MessageDispatch;
using Strings = std::vector<std::string>;

// Adds nothing to the base; the type gives these tests a suite name of their own while they share
// its Make, Text and TakeEvents.
class MessageDispatchTest : public PoolTestFixture
{
};

// PlainPingDerived has no Ping of its own, so the lookup goes on to its base; HidingPingDerived
// has one, and the base's is then not called as well. The lookup starts from the receiver's actual
// class.
TEST_F(MessageDispatchTest, FindsPrivateBaseMethodWhenTheDerivedClassHasNone)
{
    Ref<QuarnEngine::GameObject> plain = Make("Plain");
    Ref<QuarnEngine::GameObject> hiding = Make("Hiding");
    MessageDispatch::InvokeMethod(plain->AddComponent<PlainPingDerived>(), Text("Ping"));
    MessageDispatch::InvokeMethod(hiding->AddComponent<HidingPingDerived>(), Text("Ping"));
    // Announce is static, so its event carries no object name.
    MessageDispatch::InvokeMethod(plain->GetComponent<PlainPingDerived>(), Text("Announce"));
    // An unknown name is passed over: no exception leaves the call and no event is added to the
    // list below.
    MessageDispatch::InvokeMethod(plain->GetComponent<PlainPingDerived>(), Text("NoSuchMethod"));
    EXPECT_EQ(TakeEvents(), (Strings{"Plain base Ping", "Hiding derived Ping", "static Announce"}));
}

// The two receivers are out of reach for different reasons: the root's behaviour is disabled on an
// active object, while the child's is enabled on an inactive one.
TEST_F(MessageDispatchTest, ReachesDisabledAndInactiveReceiversOnlyWhenIncludedWhenSending)
{
    Ref<QuarnEngine::GameObject> root = Make("Root");
    Ref<QuarnEngine::GameObject> child = Make("Child", root);
    root->AddComponent<PlainPingDerived>()->set_enabled(false);
    child->AddComponent<PlainPingDerived>();
    child->SetActive(false);
    struct Case
    {
        bool hierarchy;
        bool include;
        Strings expected;
    };
    // Without the include flag both are skipped, so the lists are empty. With it, the hierarchy
    // call reaches the root before the child, and the component call stays on the root.
    const Case cases[] = {{false, false, {}},
                          {false, true, {"Root base Ping"}},
                          {true, false, {}},
                          {true, true, {"Root base Ping", "Child base Ping"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hierarchy " << c.hierarchy << " include " << c.include);
        if (c.hierarchy)
            MessageDispatch::SendToHierarchy(root, Text("Ping"), c.include);
        else
            MessageDispatch::SendToComponents(root, Text("Ping"), c.include);
        // TakeEvents also empties the record, so the next case starts from nothing on the same
        // objects.
        EXPECT_EQ(TakeEvents(), c.expected);
    }
}

TEST_F(MessageDispatchTest, SendsUpwardsChildFirstWhenStartedAtAChild)
{
    Ref<QuarnEngine::GameObject> root = Make("Root");
    Ref<QuarnEngine::GameObject> middle = Make("Middle", root);
    Ref<QuarnEngine::GameObject> leaf = Make("Leaf", middle);
    for (const Ref<QuarnEngine::GameObject>& go : {root, middle, leaf})
        go->AddComponent<PlainPingDerived>();
    // The flag is false, yet nobody is skipped, since the three objects are active and their
    // behaviours enabled. The null array stands for a call without arguments.
    MessageDispatch::SendUpwards(leaf, Text("Ping"), false, Ref<System::Array<System::Object>>());
    EXPECT_EQ(TakeEvents(), (Strings{"Leaf base Ping", "Middle base Ping", "Root base Ping"}));
}

TEST_F(MessageDispatchTest, LetsFailuresReachTheCallerUnwrappedWhenCalling)
{
    Ref<QuarnEngine::GameObject> go = Make("Thrower");
    // Two equal behaviours on one object: if the walk went on after the first one threw, a second
    // "Thrower Boom" would be recorded.
    go->AddComponent<PlainPingDerived>();
    go->AddComponent<PlainPingDerived>();
    // The receiver's own exception stops the walk: the second behaviour hears nothing.
    EXPECT_THROW(
        {
            try
            {
                MessageDispatch::SendToComponents(go, Text("Boom"), false);
            }
            catch (const ScriptRuntime::ManagedException& e)
            {
                // The type is checked on the exception as it arrives, so a wrapper around the
                // receiver's own exception would fail here.
                EXPECT_TRUE(e.Is<System::InvalidOperationException>());
                // Thrown again so that the surrounding EXPECT_THROW sees it; swallowing it would
                // make that check fail.
                throw;
            }
        },
        ScriptRuntime::ManagedException);
    EXPECT_EQ(TakeEvents(), (Strings{"Thrower Boom"}));

    Ref<PlainPingDerived> receiver = go->GetComponent<PlainPingDerived>();
    // Gives the class name of the raised exception, or an empty string when the call returns
    // normally.
    auto raised = [&](const char* method, Ref<System::Array<System::Object>> args) -> std::string {
        try
        {
            MessageDispatch::InvokeMethod(receiver, Text(method), args);
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            return e.Get()->GetType()->get_Name()->ToUtf8();
        }
        return "";
    };
    // The name alone does not settle which method is meant, and the dispatch reports that instead
    // of picking one.
    EXPECT_EQ(raised("Twice", Ref<System::Array<System::Object>>()), "AmbiguousMatchException");
    // A null argument array counts as zero arguments, which does not fit the one parameter of
    // Take.
    EXPECT_EQ(raised("Take", Ref<System::Array<System::Object>>()), "TargetParameterCountException");
    Ref<System::Array<System::Object>> one = System::Array<System::Object>::New(1);
    (*one)[0] = ScriptRuntime::Box(int32_t{7});
    EXPECT_EQ(raised("Take", one), "");
    // Only the call with the boxed 7 got through; the two refused calls ran no receiver and left
    // no event.
    EXPECT_EQ(TakeEvents(), (Strings{"Thrower Take 7"}));
}
} // namespace StandardScriptsTests
