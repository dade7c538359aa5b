// QuarnEngine.Application from script code: what it reports equals what the engine and the platform
// layer hold, the target frame rate it sets is the engine's, URLs go to the platform layer as text and
// nothing else, the legacy log callback replaces itself, and the before-render list the engine runs by
// name keeps its order while actions change it.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/PlatformServices/BundleInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/BeforeRenderCallbackList.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ApplicationScriptTests
{
using QuarnEngine::Application;
using QuarnEngine::BeforeRenderCallbackList;
using ScriptRuntime::Ref;

// Turns a script string into UTF-8 for comparing. A null reference comes out as "<null>", so a
// getter that returns null fails against an expected "" instead of passing for empty text.
std::string Text(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// Filled in call order by the handlers of every test here that records. SetUp empties it once per
// test, so a test that checks frame by frame has to clear it in between.
std::vector<std::string> g_Heard;

// The action captures the pointer, not the characters, so the tag must outlive the action; the
// callers pass string literals.
Ref<System::Action<>> Recorder(const char* tag)
{
    return System::Action<>::FromLambda([tag] { g_Heard.push_back(tag); });
}

// Application's events and the frame rate are process-wide, so whatever a test attaches or sets
// would reach the next test. TearDown undoes it before the base fixture goes down.
class ApplicationScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        g_Heard.clear();
        m_SavedFrameRate = GetTargetFrameRate();
    }
    void TearDown() override
    {
        // Registering null also takes the legacy handler out of the log event it had joined. The
        // assignments that follow then drop handlers a test set directly.
        Application::RegisterLogCallback(nullptr);
        Application::logMessageReceived = nullptr;
        Application::logMessageReceivedAnyThread = nullptr;
        Application::lowMemory = nullptr;
        Application::focusChanged = nullptr;
        // The listener goes first, so that putting the saved rate back is not reported to a test's
        // listener.
        SetTargetFrameRateListener(nullptr);
        SetTargetFrameRate(m_SavedFrameRate);
        // The URL test compares the request count with its own number of calls, so requests must
        // not carry over from one test to another.
        ResetOpenURLRequests();
        ScriptAPIFixture::TearDown();
    }

    int32_t m_SavedFrameRate = -1;
};

TEST_F(ApplicationScript, ReportsWhatTheEngineAndThePlatformLayerHold)
{
    FoundationTestFolder folder;
    folder.Write("App/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>org.quarn.bridges</string>"
                                   "<key>CFBundleShortVersionString</key><string>2.4.1</string></dict></plist>");
    // The reset comes after the plist is written, so that the getters below read this file and not
    // values held from earlier.
    ResetBundleInfo();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    EXPECT_EQ(Text(Application::get_identifier()), "org.quarn.bridges");
    EXPECT_EQ(Text(Application::get_version()), "2.4.1");
    // Without player settings the expected name is "". As Text gives "<null>" for null, this also
    // demands a real, empty string in that case.
    EXPECT_EQ(Text(Application::get_productName()), settings != nullptr ? settings->productName.c_str() : "");
    EXPECT_EQ(Application::get_isPlaying(), IsPlaying());
    EXPECT_EQ(static_cast<int32_t>(Application::get_systemLanguage()), GetSystemLanguage());
    EXPECT_EQ(static_cast<int32_t>(Application::get_internetReachability()), GetInternetReachability());
    EXPECT_EQ(Application::get_platform(), QuarnEngine::RuntimePlatform::IPhonePlayer);
    EXPECT_TRUE(Application::get_isMobilePlatform());
    EXPECT_EQ(Text(Application::get_persistentDataPath()), std::string(DocumentsFolderPath()));
    // The line above compares with the engine's own function. This one spells the path out from
    // the test folder, so a wrong path shared by engine and script still fails.
    EXPECT_EQ(Text(Application::get_persistentDataPath()), folder.Library() + "/Documents");
    EXPECT_EQ(Text(Application::get_dataPath()), folder.Bundle() + "/Data");
    // Keeps this plist's values from being answered to later tests, when the folder is no longer
    // in use.
    ResetBundleInfo();
}

// Code that branches on other platforms is tested by setting their number; clearing it restores the
// handheld player's.
TEST_F(ApplicationScript, PlatformAnswersTheTestNumberUntilItIsCleared)
{
    SetScriptPlatformForTesting(11);
    EXPECT_EQ(static_cast<int32_t>(Application::get_platform()), 11);
    // The fixture's TearDown above does not clear the number, so a test that sets one has to clear
    // it itself.
    ClearScriptPlatformForTesting();
    EXPECT_EQ(Application::get_platform(), QuarnEngine::RuntimePlatform::IPhonePlayer);
}

// Major, minor and patch numbers, the release letter and the release number; nothing after them.
TEST_F(ApplicationScript, EngineVersionIsTheBareVersionText)
{
    const std::string version = Text(Application::get_quarnVersion());
    // regex_match must consume the whole text: "1.2.3f4" passes, while "1.2.3" and "1.2.3f4 extra"
    // fail.
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+f[0-9]+"))) << version;
}

// Script code looks text tables up by the language's enumeration name, so the names sit in the metadata.
TEST(ApplicationEnums, LanguageAndReachabilityNamesAreInTheMetadataWithTheEnginesCodes)
{
    const struct
    {
        ScriptRuntime::Class* type;
        const char* name;
        // The engine's code for the name. The engine's number and the script enumeration are
        // converted by a plain cast, so the two sides must agree value by value.
        int32_t value;
    } cases[] = {
        {ScriptRuntime::ClassOf<QuarnEngine::SystemLanguage>(), "Afrikaans", 0},
        {ScriptRuntime::ClassOf<QuarnEngine::SystemLanguage>(), "English", 10},
        {ScriptRuntime::ClassOf<QuarnEngine::SystemLanguage>(), "SerboCroatian", 31},
        {ScriptRuntime::ClassOf<QuarnEngine::SystemLanguage>(), "ChineseTraditional", 41},
        {ScriptRuntime::ClassOf<QuarnEngine::SystemLanguage>(), "Unknown", kSystemLanguageUnknown},
        {ScriptRuntime::ClassOf<QuarnEngine::NetworkReachability>(), "Unreachable", 0},
        {ScriptRuntime::ClassOf<QuarnEngine::NetworkReachability>(), "LocalAreaNetwork", 2},
    };
    for (const auto& c : cases)
    {
        // Asserted rather than expected, since the lookup below goes through the pointer.
        ASSERT_NE(c.type, nullptr);
        SCOPED_TRACE(c.name);
        ScriptRuntime::Field* field = c.type->FindField(c.name);
        ASSERT_NE(field, nullptr);
        EXPECT_NE(field->GetFlags() & ScriptRuntime::kFieldLiteral, 0u);
        // The constant is read as 32 bits straight from its storage, which holds only while these
        // enumerations have a 32-bit underlying type.
        EXPECT_EQ(*static_cast<const int32_t*>(field->GetStaticAddress()), c.value);
    }
}

// The bundle without a version of its own falls back on the player settings' text.
TEST_F(ApplicationScript, VersionFallsBackOnThePlayerSettingsWhenTheBundleHasNone)
{
    // No Info.plist is written into this folder, so the bundle has neither a version nor an
    // identifier.
    FoundationTestFolder folder;
    ResetBundleInfo();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    EXPECT_EQ(Text(Application::get_version()), settings != nullptr ? settings->bundleVersion.c_str() : "");
    // Only the version has a fallback; a missing identifier is empty text, not null.
    EXPECT_EQ(Text(Application::get_identifier()), "");
    ResetBundleInfo();
}

TEST_F(ApplicationScript, PersistentDataPathIsEmptyWhenTheFolderCannotExistAndHasNoTrailingSlash)
{
    FoundationTestFolder folder;
    // A path below a plain file can never be created as a folder, which gives a sure failure
    // without touching permissions.
    const std::string blocker = folder.Write("plain-file", "not a folder");
    const struct
    {
        std::string documents;
        std::string expected;
    } cases[] = {
        {folder.Root() + "/Saved", folder.Root() + "/Saved"},
        {folder.Root() + "/Trailing//", folder.Root() + "/Trailing"},
        {blocker + "/Documents", ""}, // under a plain file: cannot be made
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.documents);
        ApplicationFolderPaths paths;
        // The path is handed over as a bare pointer into the case's string, so the table holds
        // std::string objects that live through the whole loop.
        paths.documentsPath = c.documents.c_str();
        SetApplicationFolders(paths);
        EXPECT_EQ(Text(Application::get_persistentDataPath()), c.expected);
    }
}

// Global because the listener's callback has no captures and has to be usable as a plain function
// pointer.
std::vector<int32_t> g_RatesHeard;

// Any value is kept as given and reaches the display link's listener at once.
TEST_F(ApplicationScript, TargetFrameRateSetFromScriptIsTheEnginesAndReachesTheDisplayLinkAtOnce)
{
    g_RatesHeard.clear();
    // Static because only its address is registered, and it stays registered until TearDown, after
    // the test body's locals are gone.
    static const TargetFrameRateListener listener{[](void*, int32_t rate) { g_RatesHeard.push_back(rate); }, nullptr};
    SetTargetFrameRateListener(&listener);
    // Zero, negative values and both ends of the integer range would show up any clamping or
    // special handling on the way to the engine.
    const int32_t rates[] = {60, 0, -1, 240, INT_MIN, INT_MAX, 30};
    for (int32_t rate : rates)
    {
        SCOPED_TRACE(rate);
        Application::set_targetFrameRate(rate);
        EXPECT_EQ(GetTargetFrameRate(), rate);
        EXPECT_EQ(Application::get_targetFrameRate(), rate);
        // Calling back() on an empty vector is undefined, so the test stops here if the listener
        // was not called.
        ASSERT_FALSE(g_RatesHeard.empty());
        EXPECT_EQ(g_RatesHeard.back(), rate);
    }
    // Seven rates give seven entries: one notification for each set, with no repeats.
    EXPECT_EQ(g_RatesHeard.size(), std::size(rates));
    // The engine's own setting is what script code reads back.
    SetTargetFrameRate(45);
    EXPECT_EQ(Application::get_targetFrameRate(), 45);
}

struct Opened
{
    std::vector<std::string> urls;
};

// Copies the text during the call, using the given length, so it does not rely on the pointer
// afterwards or on a terminating zero.
void RecordURL(const char* url, size_t length, void* userData)
{
    // For the ten characters of "nul\0inside", a copy without the length would stop at "nul".
    static_cast<Opened*>(userData)->urls.emplace_back(url, length);
}

// Hostile texts are handed over as text: nothing runs them, nothing fails, nothing is changed.
TEST_F(ApplicationScript, OpenURLHandsAnyTextToThePlatformLayerUnchangedAndRunsNothing)
{
    FoundationTestFolder folder;
    // The shell forms below would create this file if a shell ever ran them; its absence at the
    // end is the proof that none did.
    const std::string marker = folder.Root() + "/ran";
    const std::string cases[] = {
        "https://example.org/level?id=3&share=1",
        "",
        "; touch " + marker + " #",
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "| touch " + marker,
        "line one\nERROR forged line\r\x1b[2J",
        std::string("nul\0inside", 10),
        "not a url at all \xc3\xa9\xe2\x82\xac",
        std::string(100000, 'x'),
    };
    Opened opened;
    SetOpenURLListener(&RecordURL, &opened);
    for (const std::string& url : cases)
        EXPECT_NO_THROW(Application::OpenURL(System::String::FromUtf8(url)));
    EXPECT_NO_THROW(Application::OpenURL(nullptr));
    // Ten cases and the null call make eleven entries. It is asserted because the loop below
    // indexes the list.
    ASSERT_EQ(opened.urls.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(opened.urls[i], cases[i]) << "case " << i;
    EXPECT_EQ(opened.urls.back(), "") << "a null URL is the empty text";
    EXPECT_EQ(GetOpenURLRequestCount(), std::size(cases) + 1);
    struct stat info;
    // stat returns 0 only when it finds the path, so a non-zero result means the marker was never
    // made.
    EXPECT_NE(stat(marker.c_str(), &info), 0) << "a URL ran as a command";
    EXPECT_FALSE(m_Log.HasEntryContaining("OpenURL"));
}

TEST_F(ApplicationScript, RegisterLogCallbackReplacesTheLastHandlerAndNullRegistersNone)
{
    // Builds a handler that records "tag:message" and ignores the second text and the log type, so
    // the expected list shows which handler heard which entry.
    auto recorder = [](const char* tag) {
        return Application::LogCallback::FromLambda(
            [tag](Ref<System::String> message, Ref<System::String>, QuarnEngine::LogType) {
                g_Heard.push_back(std::string(tag) + ":" + message->ToUtf8());
            });
    };
    Application::RegisterLogCallback(recorder("first"));
    LogString("one");
    // The threaded form joins the any-thread event: a worker's entry reaches it, the first handler is gone.
    Application::RegisterLogCallback(recorder("second"), true);
    LogString("two");
    std::thread worker([] {
        // The handler is script code and runs on the thread that logs, so the worker has to be
        // attached to the runtime before it calls LogString.
        ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
        LogString("from a worker");
    });
    // g_Heard has no lock. Joining here makes sure the worker's entry is in before the main thread
    // logs again or reads the list.
    worker.join();
    Application::RegisterLogCallback(nullptr);
    LogString("three");
    // "two" appears once, so the first handler was replaced and not kept beside the second;
    // "three" is missing because null had been registered by then.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"first:one", "second:two", "second:from a worker"}));
    EXPECT_TRUE(Application::legacyLogCallback.IsNull());
    // The legacy handler is held in a field of its own and in one of the two events; all three
    // have to be empty, or a removed handler would still be called.
    EXPECT_TRUE(Application::logMessageReceived.IsNull());
    EXPECT_TRUE(Application::logMessageReceivedAnyThread.IsNull());
}

TEST_F(ApplicationScript, LowMemoryAndFocusEventsHearTheEngineWhenHandlersAreSet)
{
    Scripting::QuarnEngine::ApplicationProxy::CallLowMemory(); // nobody listens: nothing happens
    Application::lowMemory = Recorder("low memory");
    Application::focusChanged = System::Action<bool>::FromLambda([](bool focus) {
        g_Heard.push_back(focus ? "focus" : "no focus");
    });
    Scripting::QuarnEngine::ApplicationProxy::CallLowMemory();
    Scripting::QuarnEngine::ApplicationProxy::InvokeFocusChanged(false);
    Scripting::QuarnEngine::ApplicationProxy::InvokeFocusChanged(true);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"low memory", "no focus", "focus"}));
}

// The engine runs the list by name; these stand for frames.
void RunBeforeRender()
{
    Scripting::QuarnEngine::ApplicationProxy::InvokeOnBeforeRender();
}

// The callback list outlives a test, and the tests compare exact counts, so it must be empty when
// one starts. Actions go in through Add, which remembers them for TearDown.
class BeforeRenderList : public ApplicationScript
{
protected:
    void TearDown() override
    {
        for (const Ref<System::Action<>>& action : m_Added)
            while (BeforeRenderCallbackList::Remove(action))
            {
            }
        ApplicationScript::TearDown();
    }

public:
    // Public because a test's action calls it through a BeforeRenderList pointer, where protected
    // access would not be allowed.
    Ref<System::Action<>> Add(int32_t order, Ref<System::Action<>> action)
    {
        m_Added.push_back(action);
        BeforeRenderCallbackList::Add(order, action);
        return action;
    }

protected:
    std::vector<Ref<System::Action<>>> m_Added;
};

TEST_F(BeforeRenderList, RunsEachActionOncePerFrameByOrderThenByAdding)
{
    Add(10, Recorder("late"));
    Add(-5, Recorder("early"));
    Add(10, Recorder("late, added second"));
    Add(0, Recorder("middle"));
    BeforeRenderCallbackList::Add(0, nullptr); // ignored
    // Four and not five, as the null action left no entry. It is passed to the list directly,
    // which keeps it out of m_Added.
    EXPECT_EQ(BeforeRenderCallbackList::GetCount(), 4);
    RunBeforeRender();
    RunBeforeRender();
    // The orders were added as 10, -5, 10, 0 and run as -5, 0, 10, 10; the two at order 10 keep
    // the sequence in which they were added.
    const std::vector<std::string> frame = {"early", "middle", "late", "late, added second"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(g_Heard, twice);
}

TEST_F(BeforeRenderList, AnActionAddedOrRemovedWhileTheListRunsTakesEffectFromTheNextFrame)
{
    Ref<System::Action<>> removedLater = Recorder("removed by the first");
    Ref<System::Action<>> addedInside = Recorder("added inside");
    static Ref<System::Action<>>* s_Removed = nullptr;
    static Ref<System::Action<>>* s_Added = nullptr;
    static BeforeRenderList* s_Test = nullptr;
    // Set by assignment on each run, because a static's initialiser runs only once even when the
    // test is repeated in one process.
    s_Removed = &removedLater;
    s_Added = &addedInside;
    s_Test = this;
    static bool s_Changed = false;
    s_Changed = false;
    Add(0, System::Action<>::FromLambda([] {
        g_Heard.push_back("first");
        // The action stays on the list, so without this guard the second frame would add and
        // remove again, and the Remove check would fail.
        if (s_Changed)
            return;
        s_Changed = true;
        // Order -1 sorts before this block; had it joined at once it would push this one along and
        // make it run again in the same frame.
        s_Test->Add(-1, *s_Added);
        EXPECT_TRUE(BeforeRenderCallbackList::Remove(*s_Removed));
    }));
    Add(1, removedLater);
    Add(2, Recorder("last"));
    RunBeforeRender();
    // The two changes differ in timing: the action at order 1 is already skipped in this frame,
    // while the one added at order -1 waits for the next.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"first", "last"}));
    g_Heard.clear();
    RunBeforeRender();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"added inside", "first", "last"}));
    // Four actions were added in all and one was removed.
    EXPECT_EQ(BeforeRenderCallbackList::GetCount(), 3);
}

TEST_F(BeforeRenderList, AnActionThatRaisesEndsTheFramesRunAndIsLoggedAndTheNextFrameRunsAll)
{
    static bool s_Raise = true;
    // A repeated run in the same process would otherwise start with the false left from the last
    // one.
    s_Raise = true;
    Add(0, Recorder("before"));
    Add(1, System::Action<>::FromLambda([] {
        if (s_Raise)
            ScriptRuntime::ThrowInvalidOperation("before-render action broke");
    }));
    Add(2, Recorder("after"));
    // The exception does not come out of this call: it ends up in the log, and the action at order
    // 2 is not reached in this frame.
    RunBeforeRender();
    EXPECT_EQ(g_Heard, std::vector<std::string>{"before"});
    EXPECT_TRUE(m_Log.HasEntryContaining("before-render action broke"));
    s_Raise = false;
    g_Heard.clear();
    RunBeforeRender();
    // The action that raised is still on the list but records nothing itself; "after" shows that
    // the run got past it this time.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"before", "after"}));
}

TEST_F(BeforeRenderList, RemoveTakesTheLastEqualActionAndReportsWhetherOneWasThere)
{
    Ref<System::Action<>> twice = Recorder("twice");
    Add(0, twice);
    Add(5, twice);
    EXPECT_TRUE(BeforeRenderCallbackList::Remove(twice));
    RunBeforeRender();
    // Both entries hold the same action, so this shows that one of the two is left, not which.
    EXPECT_EQ(g_Heard, std::vector<std::string>{"twice"});
    EXPECT_TRUE(BeforeRenderCallbackList::Remove(twice));
    EXPECT_FALSE(BeforeRenderCallbackList::Remove(twice));
    // Null is answered with false, like an action that is not on the list, and raises nothing.
    EXPECT_FALSE(BeforeRenderCallbackList::Remove(nullptr));
    EXPECT_EQ(BeforeRenderCallbackList::GetCount(), 0);
}
} // namespace ApplicationScriptTests
