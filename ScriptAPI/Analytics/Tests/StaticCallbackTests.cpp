// The five static methods the engine calls by name through the analytics module's class table: each
// invoker's arguments reach the script handlers as given, and a handler that raises is logged by the
// invocation without stopping the next call.
#include "Modules/QuarnAnalytics/Generated/QuarnAnalyticsScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "ScriptAPI/Analytics/AnalyticsSessionInfo.h"
#include "ScriptAPI/Analytics/RemoteConfigSettings.h"
#include "ScriptAPI/Analytics/RemoteSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace StaticCallbackTests
{
using QuarnEngine::RemoteConfigSettings;
using QuarnEngine::RemoteSettings;
using QuarnEngine::Analytics::AnalyticsSessionInfo;
using QuarnEngine::Analytics::AnalyticsSessionState;
using Strings = std::vector<std::string>;

constexpr const char* kFailure = "a handler that fails";
Strings s_Heard;
bool s_Fail = false;

void Hear(std::string what)
{
    if (s_Fail)
        ScriptRuntime::ThrowInvalidOperation(kFailure);
    s_Heard.push_back(std::move(what));
}

void SessionChanged(AnalyticsSessionState state, int64_t id, int64_t elapsed, bool changed)
{
    Hear("session " + std::to_string(static_cast<int32_t>(state)) + " " + std::to_string(id) + " " +
         std::to_string(elapsed) + " " + std::to_string(changed));
}
void Updated()
{
    Hear("updated");
}
void BeforeFetch()
{
    Hear("before");
}
void Completed(bool fromServer, bool changed, int32_t response)
{
    Hear("completed " + std::to_string(fromServer) + std::to_string(changed) + " " + std::to_string(response));
}
void SectionUpdated(bool fromServer)
{
    Hear("section " + std::to_string(fromServer));
}

class AnalyticsCallbacks : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnalyticsCallbacks() : ScriptAPIFixture({"QuarnEngine.QuarnAnalyticsModule.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        s_Heard.clear();
        s_Fail = false;
        AnalyticsSessionInfo::add_sessionStateChanged(m_Session);
        RemoteSettings::add_Updated(m_Updated);
        RemoteSettings::add_BeforeFetchFromServer(m_BeforeFetch);
        RemoteSettings::add_Completed(m_Completed);
        m_Settings->add_Updated(RemoteConfigSettings::UpdatedHandler::Static<&SectionUpdated>());
    }
    void TearDown() override
    {
        AnalyticsSessionInfo::remove_sessionStateChanged(m_Session);
        RemoteSettings::remove_Updated(m_Updated);
        RemoteSettings::remove_BeforeFetchFromServer(m_BeforeFetch);
        RemoteSettings::remove_Completed(m_Completed);
        ScriptAPIFixture::TearDown();
    }

    ScriptRuntime::Ref<AnalyticsSessionInfo::SessionStateChanged> m_Session =
        AnalyticsSessionInfo::SessionStateChanged::Static<&SessionChanged>();
    ScriptRuntime::Ref<RemoteSettings::UpdatedEventHandler> m_Updated = RemoteSettings::UpdatedEventHandler::Static<&Updated>();
    ScriptRuntime::Ref<System::Action<>> m_BeforeFetch = System::Action<>::Static<&BeforeFetch>();
    ScriptRuntime::Ref<RemoteSettings::CompletedHandler> m_Completed = RemoteSettings::CompletedHandler::Static<&Completed>();
    ScriptRuntime::Ref<RemoteConfigSettings> m_Settings = ScriptRuntime::New<RemoteConfigSettings>();
};

TEST_F(AnalyticsCallbacks, EachInvokerReachesItsHandlersAndAFailingHandlerIsLogged)
{
    using Scripting::QuarnEngine::RemoteConfigSettingsProxy;
    using Scripting::QuarnEngine::RemoteSettingsProxy;
    using Scripting::QuarnEngine::Analytics::AnalyticsSessionInfoProxy;
    ScriptingObjectPtr settings = m_Settings.Get();
    const std::pair<std::function<void()>, const char*> calls[] = {
        {[] { AnalyticsSessionInfoProxy::CallSessionStateChanged(2, int64_t{1} << 40, 4000, true); },
         "session 2 1099511627776 4000 1"},
        {[] { RemoteSettingsProxy::RemoteSettingsUpdated(true); }, "updated"},
        {[] { RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer(); }, "before"},
        {[] { RemoteSettingsProxy::RemoteSettingsUpdateCompleted(true, false, 304); }, "completed 10 304"},
        {[settings] { RemoteConfigSettingsProxy::RemoteConfigSettingsUpdated(settings, true); }, "section 1"},
    };
    for (const auto& [call, heard] : calls)
    {
        SCOPED_TRACE(heard);
        s_Heard.clear();
        s_Fail = true;
        m_Log.Clear();
        call();
        EXPECT_TRUE(s_Heard.empty());
        EXPECT_TRUE(m_Log.HasEntryContaining(kFailure)) << "the escaping exception is logged";
        s_Fail = false;
        call();
        EXPECT_EQ(s_Heard, Strings{heard}) << "the next call works";
    }
}

TEST_F(AnalyticsCallbacks, TheTableFindsTheClassesItOnlyLooksUp)
{
    const QuarnAnalyticsScriptingClasses* table = GetQuarnAnalyticsScriptingClasses();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->continuousEvent, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(table->continuousEvent), "ContinuousEvent");
    EXPECT_STREQ(ScriptingClassGetNamespace(table->continuousEvent), "QuarnEngine.Analytics");
    ASSERT_NE(table->remoteConfigSettingsHelperTag, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(table->remoteConfigSettingsHelperTag), "Tag");
}

TEST_F(AnalyticsCallbacks, ANullSettingsObjectRaisesIntoTheExceptionSlot)
{
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::RemoteConfigSettingsProxy::RemoteConfigSettingsUpdated(nullptr, true, &exception);
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(s_Heard.empty());
}
} // namespace StaticCallbackTests
