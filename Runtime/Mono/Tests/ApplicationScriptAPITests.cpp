// The script-side Application's events driven by the engine: log entries forwarded to the log events
// (main-thread handlers before any-thread ones; worker threads reach only the any-thread handlers, and
// only when attached to the script runtime), and the quit question and quitting event.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "ScriptAPI/Core/Application.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MonoTests
{

namespace ApplicationScriptAPILocal
{
using QuarnEngine::Application;
using ScriptRuntime::Ref;

std::mutex s_Lock;
std::vector<std::string> s_Heard;

void Hear(const std::string& what)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Heard.push_back(what);
}

Ref<Application::LogCallback> Recorder(const char* tag)
{
    return Application::LogCallback::FromLambda(
        [tag](Ref<System::String> message, Ref<System::String>, QuarnEngine::LogType type) {
            Hear(std::string(tag) + " " + message->ToUtf8() + " " + std::to_string(static_cast<int>(type)));
        });
}
} // namespace ApplicationScriptAPILocal

class ApplicationScriptAPI : public MonoFixture
{
protected:
    using Application = QuarnEngine::Application;

protected:
    void SetUp() override
    {
        MonoFixture::SetUp();
        ApplicationScriptAPILocal::s_Heard.clear();
    }
    void TearDown() override
    {
        ApplicationBindings::SetLogCallbackDefined(false);
        Application::logMessageReceived = nullptr;
        Application::logMessageReceivedAnyThread = nullptr;
        Application::quitting = nullptr;
        Application::wantsToQuit = nullptr;
        MonoFixture::TearDown();
    }
};

TEST_F(ApplicationScriptAPI, LogEntriesReachMainThreadHandlersFirstAndWorkerEntriesOnlyAnyThreadHandlers)
{
    using namespace ApplicationScriptAPILocal;
    using ScriptRuntime::Ref;
    Application::add_logMessageReceived(Recorder("main"));
    Application::add_logMessageReceivedAnyThread(Recorder("any"));
    // However many handlers are added, the engine forwards each entry once (the order test shows it).
    WarningString("on the main thread");
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"main on the main thread 2", "any on the main thread 2"}));

    s_Heard.clear();
    std::thread attached([] {
        ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
        ErrorString("from a worker");
    });
    attached.join();
    EXPECT_EQ(s_Heard, std::vector<std::string>{"any from a worker 0"});

    // A thread the script runtime does not know runs no script code: its entries are not forwarded.
    s_Heard.clear();
    std::thread unattached([] { LogString("unattached"); });
    unattached.join();
    EXPECT_TRUE(s_Heard.empty());

    // Removing the handlers leaves the forwarding on; it finds nobody to call.
    Application::logMessageReceived = nullptr;
    Application::logMessageReceivedAnyThread = nullptr;
    LogString("nobody listens");
    EXPECT_TRUE(s_Heard.empty());
}

TEST_F(ApplicationScriptAPI, AHandlerThatLogsIsNotReenteredAndOneThatRaisesDoesNotEscape)
{
    using namespace ApplicationScriptAPILocal;
    using ScriptRuntime::Ref;
    static int s_Calls = 0;
    s_Calls = 0;
    Application::add_logMessageReceived(Application::LogCallback::FromLambda(
        [](Ref<System::String>, Ref<System::String>, QuarnEngine::LogType) {
            ++s_Calls;
            LogString("logged by the handler");
        }));
    LogString("outer");
    EXPECT_EQ(s_Calls, 1);

    // The exception is logged by the engine without going back to the log callbacks, and it does not
    // escape into the code that logged; the next entry is forwarded again.
    Application::logMessageReceived = nullptr;
    s_Calls = 0;
    Application::add_logMessageReceived(Application::LogCallback::FromLambda(
        [](Ref<System::String>, Ref<System::String>, QuarnEngine::LogType) {
            ++s_Calls;
            ScriptRuntime::ThrowInvalidOperation("handler broke");
        }));
    EXPECT_NO_THROW(LogString("trigger"));
    EXPECT_NO_THROW(LogString("trigger again"));
    EXPECT_EQ(s_Calls, 2);
}

TEST_F(ApplicationScriptAPI, QuittingRunsItsHandlersAndWantsToQuitStopsAtTheFirstRefusal)
{
    using namespace ApplicationScriptAPILocal;
    using ScriptRuntime::Ref;
    using Quit = System::Func<bool()>;
    Application::add_quitting(System::Action<>::FromLambda([] { Hear("quitting"); }));
    Scripting::QuarnEngine::ApplicationProxy::Internal_ApplicationQuit();
    EXPECT_EQ(s_Heard, std::vector<std::string>{"quitting"});

    s_Heard.clear();
    EXPECT_TRUE(Scripting::QuarnEngine::ApplicationProxy::Internal_ApplicationWantsToQuit()) << "nobody asked";
    Application::add_wantsToQuit(Quit::FromLambda([] { Hear("yes"); return true; }));
    Application::add_wantsToQuit(Quit::FromLambda([] { Hear("no"); return false; }));
    Application::add_wantsToQuit(Quit::FromLambda([] { Hear("never asked"); return true; }));
    EXPECT_FALSE(Scripting::QuarnEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"yes", "no"}));

    // A handler that raises is logged and the next one is asked.
    Application::wantsToQuit = nullptr;
    Application::add_wantsToQuit(Quit::FromLambda([]() -> bool { ScriptRuntime::ThrowInvalidOperation("veto broke"); }));
    Application::add_wantsToQuit(Quit::FromLambda([] { return true; }));
    m_Log.Clear();
    EXPECT_TRUE(Scripting::QuarnEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
    EXPECT_TRUE(m_Log.HasEntryContaining("veto broke"));
}

TEST_F(ApplicationScriptAPI, PlatformAndFoldersAnswerTheHandheldPlayer)
{
    using QuarnEngine::Application;
    EXPECT_EQ(Application::get_platform(), QuarnEngine::RuntimePlatform::IPhonePlayer);
    EXPECT_TRUE(Application::get_isMobilePlatform());
    EXPECT_FALSE(Application::get_isEditor());
    const std::string data = Application::get_dataPath()->ToUtf8();
    EXPECT_EQ(data.substr(data.size() - 5), "/Data");
    EXPECT_EQ(Application::get_streamingAssetsPath()->ToUtf8(), data + "/Raw");
    Application::set_runInBackground(true); // no effect, no error
    EXPECT_FALSE(Application::get_quarnVersion()->ToUtf8().empty());
}
} // namespace MonoTests
