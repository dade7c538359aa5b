/*
 * Starts one script runtime for the whole test binary and gives each test a clean slate within it.
 * Singletons, switches and the journal are static and would otherwise leak from test to test, so
 * the same reset runs before and after each one. Tests build their scenes through Make and
 * AddBackend, then read the results from three places: the back ends' journal, the SDK fake's
 * record and the captured log. Objects made through Make are remembered and destroyed at the end
 * of the test.
 */
#include "Libraries/Tracking/Tests/TrackingFixture.h"

#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/Plugins/PluginsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Libraries/Tracking/Advertising/Tests/AdvertisingTestScripts.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "Libraries/Tracking/TrackingModule.h"
#include "Libraries/Tracking/Flurry/Flurry.h"
#include "Libraries/Tracking/Tests/GamersNetworkTestScripts.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Analytics/AnalyticsModuleScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEventsScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEvents.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "StandIns/GameAnalytics/GameAnalytics.h"
#include "StandIns/GameAnalytics/GameAnalyticsModule.h"
#include "StandIns/GameAnalytics/GameAnalyticsRecord.h"
#include "Tests/TestFolders.h"

#include <cstdlib>
#include <ftw.h>

namespace TrackingTests
{
namespace
{
// The one script runtime of this test binary, with the images of the three fixtures (the tracker's, the
// game service's and advertising's, which takes the plug-ins' and diagnostics' libraries and what they
// build on) and their test scripts.
class Environment : public testing::Environment
{
public:
    // The assertion is fatal, and googletest runs no tests after a fatal failure in a global
    // environment's set-up, so a runtime that did not start gives one failure instead of many.
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterGameCenterModuleScripts, &QuarnEngine::RegisterAnalyticsModuleScripts,
             &QuarnEngine::Analytics::RegisterStandardEventsScripts,
             &QuarnEngine::RegisterAudioModuleScripts, &QuarnEngine::RegisterPhysicsModuleScripts,
             &Veldtype::RegisterVeldtypeScripts, &Ostrevan::RegisterStandardScripts,
             &OstrevanDiagnostics::RegisterDiagnosticsScripts, &OstrevanAudio::RegisterAudioToolkitScripts,
             &OstrevanPlugins::RegisterPluginsScripts, &GameAnalyticsSDK::RegisterGameAnalyticsScripts,
             &OstrevanTracking::RegisterTrackingScripts, &RegisterTrackingTestScripts,
             &RegisterGamersNetworkTestScripts, &AdvertisingTests::RegisterAdvertisingTestScripts}));
    }
};
// The initialiser runs before main, early enough for googletest to know the environment when the
// tests start. Googletest owns and deletes the object; the variable exists only to make the call
// happen.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Must cover each static that a test can change. A singleton's instance, registration count and
// announced flag go together, since a leftover count or flag would make the next test's first
// instance look like a later one.
void ResetProcessState()
{
    Ostrevan::SingletonRegistry<Ostrevan::Tracker::Tracker>::instance = Ref<Ostrevan::Tracker::Tracker>();
    Ostrevan::SingletonRegistry<Ostrevan::Tracker::Tracker>::registrations = 0;
    Ostrevan::SingletonRegistry<Ostrevan::Tracker::Tracker>::announced = false;
    Ostrevan::SingletonRegistry<Ostrevan::Tracker::Tracker>::prefab = Ref<QuarnEngine::GameObject>();
    Ostrevan::Tracker::Tracker::ResetForTests();
    using Ostrevan::Tracker::Flurry::Flurry;
    Ostrevan::SingletonRegistry<Flurry>::instance = Ref<Flurry>();
    Ostrevan::SingletonRegistry<Flurry>::registrations = 0;
    Ostrevan::SingletonRegistry<Flurry>::announced = false;
    QuarnEngine::Analytics::StandardEvent::debugMode = false;
    QuarnEngine::Application::runsInEditorForTests = false;
    ClearScriptPlatformForTesting();
    Ostrevan::LogMessageHook::ResetForTests();
    GameAnalyticsSDK::GameAnalytics::ResetForTests();
    RecordingBackend::Journal().clear();
}
} // namespace

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

TrackingFixture::TrackingFixture()
    : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "GameAnalytics.dll", "Ostrevan.Tracking.dll", "TrackingTests.dll"})
{
}

void TrackingFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    // Clears before the test too, so the test does not rely on whatever ran earlier in the process
    // having cleaned up.
    ResetProcessState();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer of our own.
    // Each test gets a folder of its own, even when several test processes run at once.
    std::string pattern = TestFolders::TemporaryFolder() + "/quarn-tracking-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    // A failure ends SetUp here with m_Folder still empty. TearDown runs all the same and checks
    // for that before it deletes anything.
    ASSERT_NE(made, nullptr);
    m_Folder = made;
    GameAnalyticsRecord::Get().SetFile(m_Folder + "/GameAnalytics/events.jsonl");
    // Drops what the set-up itself logged, so CountLogged sees only the messages of the test.
    m_Log.Clear();
}

void TrackingFixture::TearDown()
{
    // The objects go first, while the runtime is still up; whatever their scripts write to static
    // state on the way out is cleared by the reset below.
    for (Ref<QuarnEngine::GameObject>& go : m_Objects)
        if (go)
            QuarnEngine::Object::DestroyImmediate(go);
    m_Objects.clear();
    ResetProcessState();
    ScriptAPIFixture::TearDown();
    // FTW_DEPTH visits a folder's contents before the folder, which remove needs because it
    // deletes only empty folders. FTW_PHYS keeps the walk from following symbolic links out of the
    // tree. The 16 limits the folders held open at once.
    if (!m_Folder.empty())
        nftw(
            m_Folder.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

Ref<QuarnEngine::GameObject> TrackingFixture::Make(const char* name, Ref<QuarnEngine::GameObject> parent, bool active)
{
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
    // Remembered at once, so TearDown also destroys the object when the test fails halfway.
    m_Objects.push_back(go);
    // Switched off before it gets a parent or components, so scripts added later do not wake until
    // the test activates the object.
    if (!active)
        go->SetActive(false);
    if (parent)
        go->get_transform()->SetParent(parent->get_transform());
    return go;
}

Ref<RecordingBackend> TrackingFixture::AddBackend(const Ref<QuarnEngine::GameObject>& go, const char* label)
{
    Ref<RecordingBackend> backend = go->AddComponent<RecordingBackend>();
    // The label can be set only once the component exists; an entry written while it is being
    // added would begin with "null".
    backend->label = Text(label);
    return backend;
}

std::vector<std::string> TrackingFixture::TakeJournal()
{
    std::vector<std::string> taken;
    // The swap empties the shared journal and takes its entries in one step, without copying them.
    taken.swap(RecordingBackend::Journal());
    return taken;
}

std::vector<GameAnalyticsEntry> TrackingFixture::Recorded(const char* kind) const
{
    // Holds copies, so the result stays valid when the record changes later.
    std::vector<GameAnalyticsEntry> found;
    for (const GameAnalyticsEntry& entry : GameAnalyticsRecord::Get().Entries())
        if (entry.kind == kind)
            found.push_back(entry);
    return found;
}

int TrackingFixture::CountLogged(const char* text) const
{
    int count = 0;
    // Counts messages that contain the text anywhere, each at most once. A short text therefore
    // also matches longer messages: "Tracker" finds "Tracker: back end ..." as well.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (entry.message.find(text) != core::string::npos)
            ++count;
    return count;
}
} // namespace TrackingTests
