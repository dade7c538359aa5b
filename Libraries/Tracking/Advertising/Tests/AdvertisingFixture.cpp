/*
 * Gives each advertising test a known world: controlled clocks, a running player loop and cleared
 * static state. SetUp installs these and TearDown takes them down in reverse, with
 * ResetBetweenCases doing the part that table tests also need between rows. Objects built through
 * the Make helpers are kept in m_Made, which is how the reset finds them.
 */
#include "Libraries/Tracking/Advertising/Tests/AdvertisingFixture.h"

#include "Libraries/Plugins/NativePlugin/PluginFacade.h"
#include "Libraries/Tracking/Advertising/GamePauser.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/ScriptRuntime/DateTime.h"

#include <cstring>

namespace AdvertisingTests
{
using OstrevanTracking::AdMediator;

namespace
{
// A tick is 100 ns, so a day is 86400 s times 10000000 ticks.
constexpr int64_t kTicksPerDay = 864000000000;

// Reads the static on every call, so a test moves the wall clock just by assigning s_WallTicks.
int64_t TestWallClock()
{
    return AdvertisingFixture::s_WallTicks;
}

// These are statics that outlive a test. Listeners left in the event slots could call into objects
// of an earlier test, and the plan holds references to its components. A new static in the
// advertising classes needs a line here too.
void ResetAdvertisingState()
{
    AdMediator::interstitialFailed = nullptr;
    AdMediator::interstitialLoaded = nullptr;
    AdMediator::adShowFinished = nullptr;
    AdMediator::rewardedFailed = nullptr;
    AdMediator::rewardedLoaded = nullptr;
    AdMediator::rewardedUnavailable = nullptr;
    AdMediator::rewardEarned = nullptr;
    AdMediator::rewardGranted = nullptr;
    AdMediator::adFailed = nullptr;
    AdMediator::adLoaded = nullptr;
    AdMediator::rewardedAdAvailable = nullptr;
    AdMediator::rewardedAdFailed = nullptr;
    AdMediator::adShowStateChanged = nullptr;
    AdMediator::receivedRewards = nullptr;
    Ostrevan::SingletonRegistry<AdMediator>::instance = Ref<AdMediator>();
    Ostrevan::SingletonRegistry<AdMediator>::registrations = 0;
    Ostrevan::SingletonRegistry<AdMediator>::announced = false;
    PlannedAdMediator::plan.clear();
    RecordingAdProvider::Journal().clear();
    OstrevanTracking::GamePauser::ResetForTests();
    OstrevanPlugins::PluginFacade::ResetForTests();
    OstrevanPlugins::PluginConfig::ResetForTests();
    QuarnEngine::PlayerPrefs::DeleteAll();
    QuarnEngine::Time::set_timeScale(1.0f);
}
} // namespace

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

AdvertisingFixture::AdvertisingFixture()
    : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll", "Ostrevan.Plugins.dll",
                        "Ostrevan.Tracking.dll", "AdvertisingTests.dll"})
{
}

void AdvertisingFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    // Two days after the first date: its tenths fit in 32 bits, and no time zone takes it below zero.
    s_WallTicks = 2 * kTicksPerDay;
    m_PreviousWallClock = System::SetUtcClockSource(&TestWallClock);
    m_LoopManagers.Create(kFramePeriod);
    ResetAdvertisingState();
    // One frame runs before the log is cleared, so messages from starting up don't count in a
    // test's CountLogged.
    RunFrames(1);
    m_Log.Clear();
}

// Objects are destroyed before the state is reset, so whatever they write to the journal or log on
// the way out is cleared as well.
void AdvertisingFixture::ResetBetweenCases()
{
    for (Ref<QuarnEngine::GameObject>& made : m_Made)
        if (made)
            QuarnEngine::Object::DestroyImmediate(made);
    m_Made.clear();
    ResetAdvertisingState();
    m_Log.Clear();
}

// The order matters: objects go while the loop managers still exist, and the previous clock source
// is put back before the base fixture shuts down.
void AdvertisingFixture::TearDown()
{
    ResetBetweenCases();
    m_LoopManagers.Destroy();
    System::SetUtcClockSource(m_PreviousWallClock);
    ScriptAPIFixture::TearDown();
}

Ref<QuarnEngine::GameObject> AdvertisingFixture::Make(const char* name, bool active)
{
    Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
    made->SetActive(active);
    m_Made.push_back(made);
    return made;
}

// The position in ids is the format number. For example, {"a", nullptr, "b"} sets formats 0 and 2
// and leaves the placement of format 1 untouched.
Ref<RecordingAdProvider> AdvertisingFixture::MakeProvider(const char* label, std::vector<const char*> ids)
{
    Ref<RecordingAdProvider> provider = Make(label)->AddComponent<RecordingAdProvider>();
    provider->label = Text(label);
    for (size_t format = 0; format < ids.size(); ++format)
        if (ids[format] != nullptr)
            provider->GetPlacement(static_cast<int32_t>(format))->placementID = Text(ids[format]);
    return provider;
}

// The holder starts inactive so that adding the component doesn't wake it yet. The plan and
// trialMode are then both set when SetActive(true) wakes the mediator.
Ref<PlannedAdMediator> AdvertisingFixture::MakeMediator(std::vector<std::pair<int32_t, Ref<QuarnEngine::Component>>> plan,
                                                        int32_t trialMode)
{
    PlannedAdMediator::plan = std::move(plan);
    Ref<QuarnEngine::GameObject> holder = Make("mediator", false);
    Ref<PlannedAdMediator> mediator = holder->AddComponent<PlannedAdMediator>();
    mediator->trialMode = trialMode;
    holder->SetActive(true);
    return mediator;
}

// The clock moves before each loop pass, so a frame already sees its new time. RunFrames(30)
// covers about 0.5 s.
void AdvertisingFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        m_Clock.Advance(kFramePeriod);
        PlayerLoop();
    }
}

// Swapping leaves the journal empty, so the next call returns only lines written since this one.
std::vector<std::string> AdvertisingFixture::TakeJournal()
{
    std::vector<std::string> taken;
    taken.swap(RecordingAdProvider::Journal());
    return taken;
}

// Counts entries that contain the text, not occurrences: a message with the text twice adds one.
int AdvertisingFixture::CountLogged(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}
} // namespace AdvertisingTests
