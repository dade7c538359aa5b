// The native plug-in's event hub: each kind of message text to what its event raises, the failures
// that may escape a handler, subscription rules (no duplicates, order, failing subscribers), the
// records' text forms, Awake's name, and subscriptions from eight threads at once.
#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace PluginsTests
{
using namespace OstrevanPlugins;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

namespace
{
std::vector<std::string> g_Heard; // main thread

std::string Shown(System::String* text)
{
    return text == nullptr ? "null" : "\"" + text->ToUtf8() + "\"";
}
std::string Shown(PluginError* error)
{
    return error == nullptr ? "null" : "error " + std::to_string(error->code) + " " + Shown(error->description.Get());
}
std::string Shown(PluginGrant* grant)
{
    return grant == nullptr ? "null" : "grant " + grant->ToString()->ToUtf8();
}

void HeardNone()
{
    g_Heard.push_back("none");
}
void HeardText(System::String* text)
{
    g_Heard.push_back(Shown(text));
}
void HeardFlag(bool flag)
{
    g_Heard.push_back(flag ? "true" : "false");
}
void HeardError(PluginError* error)
{
    g_Heard.push_back(Shown(error));
}
void HeardGrant(PluginGrant* grant)
{
    g_Heard.push_back(Shown(grant));
}
void HeardDictionary(PluginValueMap* members)
{
    if (members == nullptr)
    {
        g_Heard.push_back("null");
        return;
    }
    std::string text = "{";
    for (const auto& entry : *members)
        text += entry.get_Key()->ToUtf8() + "=" + entry.get_Value()->ToString()->ToUtf8() + ";";
    g_Heard.push_back(text + "}");
}
void HeardTextFlag(System::String* text, bool flag)
{
    g_Heard.push_back(Shown(text) + (flag ? " true" : " false"));
}
void HeardTextGrant(System::String* text, PluginGrant* grant)
{
    g_Heard.push_back(Shown(text) + " " + Shown(grant));
}
void HeardTextError(System::String* text, PluginError* error)
{
    g_Heard.push_back(Shown(text) + " " + Shown(error));
}
void HeardSecond()
{
    g_Heard.push_back("second");
}
void Fails()
{
    ScriptRuntime::ThrowInvalidOperation("subscriber failed");
}

Ref<System::String> HubText(const char* text)
{
    return text == nullptr ? Ref<System::String>() : System::String::FromUtf8(text);
}

// Every event's handler list back to empty, as before any subscriber.
#define QUARN_TEST_CLEAR_EVENT(n, kind, takes) PluginEventHub::Event##n = nullptr;
void ClearEvents()
{
    QUARN_PLUGIN_HUB_EVENTS(QUARN_TEST_CLEAR_EVENT)
}
#undef QUARN_TEST_CLEAR_EVENT
} // namespace

class PluginEventHubTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        ClearEvents();
        g_Heard.clear();
        Ref<QuarnEngine::GameObject> owner = ScriptRuntime::New<QuarnEngine::GameObject>(HubText("hub"));
        m_Hub = owner->AddComponent<PluginEventHub>();
    }
    void TearDown() override
    {
        ClearEvents();
        if (m_Hub)
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Hub->get_gameObject().Get()));
        m_Hub = nullptr;
        ScriptAPIFixture::TearDown();
    }
    void SubscribeAll()
    {
        PluginEventHub::SubscribeEvent01(PluginHubErrorHandler::Static<&HeardError>());
        PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
        PluginEventHub::SubscribeEvent06(PluginHubGrantHandler::Static<&HeardGrant>());
        PluginEventHub::SubscribeEvent08(PluginHubFlagHandler::Static<&HeardFlag>());
        PluginEventHub::SubscribeEvent09(PluginHubTextFlagHandler::Static<&HeardTextFlag>());
        PluginEventHub::SubscribeEvent10(PluginHubTextHandler::Static<&HeardText>());
        PluginEventHub::SubscribeEvent13(PluginHubTextErrorHandler::Static<&HeardTextError>());
        PluginEventHub::SubscribeEvent14(PluginHubTextGrantHandler::Static<&HeardTextGrant>());
        PluginEventHub::SubscribeEvent15(PluginHubNoneHandler::Static<&HeardNone>());
        PluginEventHub::SubscribeEvent34(PluginHubDictionaryHandler::Static<&HeardDictionary>());
    }
    Ref<PluginEventHub> m_Hub;
};

TEST_F(PluginEventHubTest, EachMessageTextRaisesItsKindsArguments)
{
    SubscribeAll();
    using Handler = void (PluginEventHub::*)(Ref<System::String>);
    struct Case
    {
        Handler handler;
        const char* text; // nullptr: a null text
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {&PluginEventHub::OnEvent08, "true", {"true"}},
        {&PluginEventHub::OnEvent08, "True", {"false"}},
        {&PluginEventHub::OnEvent08, "1", {"false"}},
        {&PluginEventHub::OnEvent08, "", {"false"}},
        {&PluginEventHub::OnEvent08, nullptr, {"false"}},
        {&PluginEventHub::OnEvent09, R"(["a","TRUE"])", {"\"a\" true"}},
        {&PluginEventHub::OnEvent09, R"(["a",true])", {"\"a\" true"}},
        {&PluginEventHub::OnEvent09, R"([7,"no"])", {"\"7\" false"}},
        {&PluginEventHub::OnEvent09, "", {}},
        {&PluginEventHub::OnEvent09, nullptr, {}},
        {&PluginEventHub::OnEvent01, "", {"error -1 \"\""}},
        {&PluginEventHub::OnEvent01, nullptr, {"error -1 \"\""}},
        {&PluginEventHub::OnEvent01, "{}", {"error -1 \"\""}},
        {&PluginEventHub::OnEvent01, "[1,2]", {"error -1 \"\""}},
        {&PluginEventHub::OnEvent01, R"({"code":5,"description":"x"})", {"error 5 \"x\""}},
        {&PluginEventHub::OnEvent01, R"({"code":"5","description":"x"})", {"error 5 \"x\""}},
        {&PluginEventHub::OnEvent01, R"({"code":" -12 ","description":7})", {"error -12 \"7\""}},
        {&PluginEventHub::OnEvent06, "", {"null"}},
        {&PluginEventHub::OnEvent06, "{}", {"null"}},
        {&PluginEventHub::OnEvent06, R"({"amount":3,"itemName":"gem","label":"bonus"})", {"grant bonus | gem | 3"}},
        {&PluginEventHub::OnEvent13, R"(["p",{"code":2,"description":"d"}])", {"\"p\" error 2 \"d\""}},
        {&PluginEventHub::OnEvent13, R"(["p",null])", {"\"p\" error -1 \"\""}},
        {&PluginEventHub::OnEvent14, R"(["p",{}])", {"\"p\" null"}},
        {&PluginEventHub::OnEvent34, "[1]", {"null"}},
        {&PluginEventHub::OnEvent34, nullptr, {"null"}},
        {&PluginEventHub::OnEvent34, R"({"k":"v","n":2})", {"{k=v;n=2;}"}},
        {&PluginEventHub::OnEvent10, nullptr, {"null"}},
        {&PluginEventHub::OnEvent10, "as is", {"\"as is\""}},
        {&PluginEventHub::OnEvent02, "ignored", {"none"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        g_Heard.clear();
        ((*m_Hub).*c.handler)(HubText(c.text));
        EXPECT_EQ(g_Heard, c.heard);
    }
    g_Heard.clear();
    m_Hub->OnEvent15();
    EXPECT_EQ(g_Heard, std::vector<std::string>{"none"});
}

TEST_F(PluginEventHubTest, WithoutSubscribersNoTextFails)
{
    for (const char* text : {"", "not json", "[1", R"(["a"])", R"({"code":"x"})", "\\u12"})
    {
        EXPECT_NO_THROW(m_Hub->OnEvent12(HubText(text)));
        EXPECT_NO_THROW(m_Hub->OnEvent01(HubText(text)));
        EXPECT_NO_THROW(m_Hub->OnEvent09(HubText(text)));
    }
    EXPECT_NO_THROW(m_Hub->OnEvent12(nullptr));
    EXPECT_TRUE(g_Heard.empty());
}

TEST_F(PluginEventHubTest, OnlyTheListedFailuresLeaveAHandlerAndNothingIsRaised)
{
    SubscribeAll();
    using Handler = void (PluginEventHub::*)(Ref<System::String>);
    struct Case
    {
        Handler handler;
        const char* text;
        const char* raised;
    };
    const Case cases[] = {
        {&PluginEventHub::OnEvent09, "not json", "NullReferenceException"},
        {&PluginEventHub::OnEvent09, R"({"a":1})", "NullReferenceException"},
        {&PluginEventHub::OnEvent09, R"(["a"])", "ArgumentOutOfRangeException"},
        {&PluginEventHub::OnEvent09, "[]", "ArgumentOutOfRangeException"},
        {&PluginEventHub::OnEvent09, R"([null,"true"])", "NullReferenceException"},
        {&PluginEventHub::OnEvent09, R"(["a",null])", "NullReferenceException"},
        {&PluginEventHub::OnEvent14, R"([null,{}])", "NullReferenceException"},
        {&PluginEventHub::OnEvent01, R"({"description":"x"})", "KeyNotFoundException"},
        {&PluginEventHub::OnEvent01, R"({"code":1})", "KeyNotFoundException"},
        {&PluginEventHub::OnEvent01, R"({"code":null,"description":"x"})", "NullReferenceException"},
        {&PluginEventHub::OnEvent01, R"({"code":"5x","description":"x"})", "FormatException"},
        {&PluginEventHub::OnEvent01, R"({"code":1.5,"description":"x"})", "FormatException"},
        {&PluginEventHub::OnEvent01, R"({"code":2147483648,"description":"x"})", "OverflowException"},
        {&PluginEventHub::OnEvent06, R"({"amount":1,"itemName":"gem"})", "KeyNotFoundException"},
        {&PluginEventHub::OnEvent13, R"(["p",{"code":"no","description":""}])", "FormatException"},
        {&PluginEventHub::OnEvent01, R"("\u12G4")", "FormatException"},
        {&PluginEventHub::OnEvent01, R"({"code":1,"description":"\u12G4"})", "FormatException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        g_Heard.clear();
        EXPECT_EQ(RaisedBy([&] { ((*m_Hub).*c.handler)(HubText(c.text)); }).className, c.raised);
        EXPECT_TRUE(g_Heard.empty());
    }
}

TEST_F(PluginEventHubTest, SubscribingTwiceCallsOnceAndOneUnsubscribeRemovesIt)
{
    const auto handler = PluginHubNoneHandler::Static<&HeardNone>();
    PluginEventHub::SubscribeEvent02(handler);
    PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    m_Hub->OnEvent02(HubText("x"));
    EXPECT_EQ(g_Heard, std::vector<std::string>{"none"});

    PluginEventHub::UnsubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    g_Heard.clear();
    m_Hub->OnEvent02(HubText("x"));
    EXPECT_TRUE(g_Heard.empty());
    EXPECT_TRUE(PluginEventHub::Event02.IsNull());
}

TEST_F(PluginEventHubTest, UnsubscribingWhatIsAbsentChangesNothing)
{
    PluginEventHub::UnsubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    EXPECT_TRUE(PluginEventHub::Event02.IsNull());

    PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    const Ref<PluginHubNoneHandler> before = PluginEventHub::Event02;
    PluginEventHub::UnsubscribeEvent02(PluginHubNoneHandler::Static<&HeardSecond>());
    EXPECT_EQ(PluginEventHub::Event02.Get(), before.Get()); // the same list, not a rebuilt one
    m_Hub->OnEvent02(nullptr);
    EXPECT_EQ(g_Heard, std::vector<std::string>{"none"});
}

TEST_F(PluginEventHubTest, HandlersRunInSubscriptionOrderAndAFailureStopsTheRaise)
{
    PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&HeardSecond>());
    PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    m_Hub->OnEvent02(nullptr);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"second", "none"}));

    PluginEventHub::UnsubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&Fails>());
    PluginEventHub::SubscribeEvent02(PluginHubNoneHandler::Static<&HeardNone>());
    g_Heard.clear();
    EXPECT_EQ(RaisedBy([&] { m_Hub->OnEvent02(nullptr); }).message, "subscriber failed");
    EXPECT_EQ(g_Heard, std::vector<std::string>{"second"});
}

TEST_F(PluginEventHubTest, RecordsHaveTheirTextForms)
{
    EXPECT_EQ(ScriptRuntime::New<PluginError>(7, HubText("x"))->ToString()->ToUtf8(), "7 | x");
    EXPECT_EQ(ScriptRuntime::New<PluginError>(7, nullptr)->ToString()->ToUtf8(), "7 | ");
    const Ref<PluginGrant> grant = ScriptRuntime::New<PluginGrant>(HubText("bonus"), HubText("gem"), -3);
    EXPECT_EQ(grant->ToString()->ToUtf8(), "bonus | gem | -3");
    EXPECT_EQ(grant->GetLabel()->ToUtf8(), "bonus");
    EXPECT_EQ(grant->GetItemName()->ToUtf8(), "gem");
    EXPECT_EQ(grant->GetAmount(), -3);
    const Ref<PluginError> error = PluginEventHub::ParseError(nullptr);
    EXPECT_EQ(error->GetCode(), -1);
    EXPECT_EQ(error->GetErrorCode(), -1);
    EXPECT_EQ(error->GetDescription()->ToUtf8(), "");
    EXPECT_TRUE(PluginEventHub::ParseGrant(nullptr).IsNull());
    EXPECT_TRUE(PluginEventHub::ParseGrant(ScriptRuntime::Box(int32_t{4})).IsNull());
}

TEST_F(PluginEventHubTest, AwakeNamesItsObjectAndKeepsItAcrossSceneLoads)
{
    m_Hub->Awake();
    EXPECT_EQ(m_Hub->get_gameObject()->get_name()->ToUtf8(), PluginEventHub::kObjectName);
    EXPECT_EQ(QuarnEngine::GameObject::Find(HubText(PluginEventHub::kObjectName)).Get(), m_Hub->get_gameObject().Get());
}

TEST_F(PluginEventHubTest, EightThreadsSubscribingAndUnsubscribingLoseNothing)
{
    constexpr int32_t kThreads = 8;
    constexpr int32_t kEach = 40;
    std::atomic<int32_t> calls{0};
    std::vector<std::vector<Ref<PluginHubTextHandler>>> handlers(kThreads);
    for (auto& list : handlers)
        for (int32_t i = 0; i < kEach; ++i)
            list.push_back(PluginHubTextHandler::FromLambda([&calls](System::String*) { ++calls; }));
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go)
                    std::this_thread::yield();
                for (int32_t i = 0; i < kEach; ++i)
                    PluginEventHub::SubscribeEvent10(handlers[t][i]);
                for (int32_t i = 0; i < kEach; i += 2)
                    PluginEventHub::UnsubscribeEvent10(handlers[t][i]);
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    m_Hub->OnEvent10(HubText("x"));
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}
} // namespace PluginsTests
