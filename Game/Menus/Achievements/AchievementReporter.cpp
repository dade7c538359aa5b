/*
 * Turns changes of the stored statistics into achievement progress for the game service. A store
 * event is relayed to one of the ten events of this component, whose handlers run the rules tied
 * to it; a rule computes a fraction and passes it to ReportProgress. Completed achievements are
 * sent at once, while partial progress waits in pending until a reporting scene is active or
 * loaded. Initialize must have the service and the store before it wires the events, and OnDestroy
 * takes the outside subscriptions back.
 */
#include "Game/Menus/Achievements/AchievementReporter.h"

#include "Game/Menus/Achievements/PendingAchievementReport.h"
#include "Game/Saves/StatisticsStore.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/Tracking/GamersNetwork.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <array>
#include <string>

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;
using OstrevanTracking::GamersNetworkAchievement;
using QuarnEngine::SceneManagement::LoadSceneMode;
using QuarnEngine::SceneManagement::Scene;
using QuarnEngine::SceneManagement::SceneManager;

namespace
{
// The reporter's events E1..E10 as indices 0..9.
enum class Relayed : int32_t
{
    // The order is shared with the array in EventField and the table in Relay, which use the same
    // index; moving a value here alone would tie rules to the wrong event.
    kE1, kE2, kE3, kE4, kE5, kE6, kE7, kE8, kE9, kE10,
};

// Progress is (statistic - offset) / divisor, where 1 means complete. For world_3, with offset 20
// and divisor 10, a statistic of 25 gives 0.5, and 15 gives -0.5, which ReportNow later raises to
// 0.
struct Rule
{
    const char* id;
    Relayed event;
    StatisticId statistic;
    int32_t offset;
    float divisor;
    // The progress is 1 whatever the statistic.
    bool complete = false;
};

using S = StatisticId;
using E = Relayed;
// The position in this table is the rule number used by AchievementId and RunRule. Rules may share
// an event: one kE1 runs the six world rules and the three side rules.
constexpr std::array<Rule, AchievementReporter::kAchievementCount> kRules = {{
    {"bridge_builder_1", E::kE2, S::kCount4, 0, 15.0f},
    {"bridge_builder_2", E::kE3, S::kCount5, 0, 30.0f},
    {"first_session", E::kE4, S::kSession, 0, 1.0f, true},
    {"bridge_builder_3", E::kE5, S::kCount6, 0, 25.0f},
    {"vehicles_1000", E::kE7, S::kCount1, 0, 1000.0f},
    {"vehicles_5000", E::kE7, S::kCount1, 0, 5000.0f},
    {"levels_100", E::kE8, S::kCount2, 0, 100.0f},
    {"world_1", E::kE1, S::kCount3, 0, 10.0f},
    {"world_2", E::kE1, S::kCount3, 10, 10.0f},
    {"world_3", E::kE1, S::kCount3, 20, 10.0f},
    {"world_4", E::kE1, S::kCount3, 30, 10.0f},
    {"world_5", E::kE1, S::kCount3, 40, 10.0f},
    {"world_6", E::kE1, S::kCount3, 50, 10.0f},
    {"stars_20", E::kE6, S::kCount7, 0, 20.0f},
    {"stars_40", E::kE6, S::kCount7, 0, 40.0f},
    {"stars_60", E::kE6, S::kCount7, 0, 60.0f},
    {"side_1", E::kE1, S::kCount11, 0, 10.0f},
    {"side_2", E::kE1, S::kCount11, 10, 10.0f},
    {"side_3", E::kE1, S::kCount11, 20, 10.0f},
    {"budget_10", E::kE6, S::kCount12, 0, 10.0f},
    {"budget_20", E::kE6, S::kCount12, 0, 20.0f},
    {"budget_30", E::kE6, S::kCount12, 0, 30.0f},
    {"shared_1", E::kE8, S::kCount10, 0, 1.0f},
    {"shared_50", E::kE8, S::kCount10, 0, 50.0f},
    {"portals_10", E::kE9, S::kCount13, 0, 10.0f},
    {"bounces_10", E::kE10, S::kCount14, 0, 10.0f},
}};

std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

} // namespace

void AchievementReporter::Ctor()
{
    ExtendedBehaviour::Ctor();
    pending = ScriptRuntime::New<System::Collections::Generic::List<PendingAchievementReport>>();
}

Ref<System::String> AchievementReporter::AchievementId(int32_t rule)
{
    if (rule < 0 || rule >= kAchievementCount)
        ScriptRuntime::ThrowArgumentOutOfRange("rule");
    return System::String::FromUtf8(kRules[static_cast<size_t>(rule)].id);
}

Ref<System::Object> AchievementReporter::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> AchievementReporter::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(ExtendedBehaviour::OnInitialize(), ResolveComponent<StatisticsStore>(this, store));
    // The service may come later than this component: wait for it a frame at a time.
    while (!GamersNetwork::DoesInstanceExist())
        co_yield Ref<System::Object>();
    m_Service = GamersNetwork::get_Instance();
    // Without a store there is nothing to compute from, so no event is wired and the component
    // stays idle.
    if (!store)
        co_return;
    // The rules must be subscribed before RaiseAll, as an event raised without handlers does
    // nothing.
    WireUp();
    m_SceneLoaded = SceneManager::SceneLoadedAction::Bind<&AchievementReporter::OnSceneLoaded>(this);
    SceneManager::add_sceneLoaded(m_SceneLoaded);
    if (m_Service->IsSignedIn())
    {
        RaiseAll();
        co_return;
    }
    // Kept in a field because the same delegate is needed to unsubscribe, here in OnServiceReady
    // or in OnDestroy.
    m_ServiceReady = System::Action<>::Bind<&AchievementReporter::OnServiceReady>(this);
    ScriptRuntime::SubscribeEvent(m_Service->onSignedIn, m_ServiceReady);
}

void AchievementReporter::OnDestroy()
{
    ExtendedBehaviour::OnDestroy();
    if (m_Service && m_ServiceReady)
        ScriptRuntime::UnsubscribeEvent(m_Service->onSignedIn, m_ServiceReady);
    if (m_SceneLoaded)
        SceneManager::remove_sceneLoaded(m_SceneLoaded);
    // The store's events are static and the relays capture this, so leaving them subscribed would
    // let a later change call into a destroyed component.
    Relay(false);
}

Ref<System::Action<>>& AchievementReporter::EventField(int32_t index)
{
    // Holds addresses, so the returned reference is the field itself and a subscription made
    // through it is kept. The index is not checked and must be 0 to 9.
    std::array<Ref<System::Action<>>*, kEventCount> fields = {&e1, &e2, &e3, &e4, &e5, &e6, &e7, &e8, &e9, &e10};
    return *fields[static_cast<size_t>(index)];
}

void AchievementReporter::Raise(int32_t index)
{
    if (Ref<System::Action<>> handlers = EventField(index))
        handlers->Invoke();
}

void AchievementReporter::WireUp()
{
    // Each handler captures its own rule number by value; rules 4 and 5, the two vehicles rules,
    // both land on e7. Call this once, since a second call would subscribe each rule again.
    for (int32_t rule = 0; rule < kAchievementCount; ++rule)
        ScriptRuntime::SubscribeEvent(EventField(static_cast<int32_t>(kRules[static_cast<size_t>(rule)].event)),
                                      System::Action<>::FromLambda([this, rule] { RunRule(rule); }));
    Relay(true);
}

void AchievementReporter::Relay(bool add)
{
    using Subscription = void (*)(Ref<System::Action<>>);
    struct Pair
    {
        Subscription add;
        Subscription remove;
    };
    // The store's events in the order of E1..E10.
    const std::array<Pair, kEventCount> events = {{
        {&StatisticsStore::add_Count3Or11Changed, &StatisticsStore::remove_Count3Or11Changed},
        {&StatisticsStore::add_Count4Changed, &StatisticsStore::remove_Count4Changed},
        {&StatisticsStore::add_Count5Changed, &StatisticsStore::remove_Count5Changed},
        {&StatisticsStore::add_SessionChanged, &StatisticsStore::remove_SessionChanged},
        {&StatisticsStore::add_Count6Changed, &StatisticsStore::remove_Count6Changed},
        {&StatisticsStore::add_Count7Or12Changed, &StatisticsStore::remove_Count7Or12Changed},
        {&StatisticsStore::add_Count1Changed, &StatisticsStore::remove_Count1Changed},
        {&StatisticsStore::add_Count2Or10Changed, &StatisticsStore::remove_Count2Or10Changed},
        {&StatisticsStore::add_Count13Changed, &StatisticsStore::remove_Count13Changed},
        {&StatisticsStore::add_Count14Changed, &StatisticsStore::remove_Count14Changed},
    }};
    // Removal passes the stored delegates, in the order they were added, as newly made lambdas
    // would not match them. If nothing was added, the list is null and the loop does not run.
    if (!add)
    {
        for (int32_t i = 0; m_Relays && i < m_Relays->Count(); ++i)
            events[static_cast<size_t>(i)].remove((*m_Relays)[i]);
        m_Relays = Ref<System::Collections::Generic::List<System::Action<>>>();
        return;
    }
    // Keeps a repeated add from subscribing the relays twice.
    if (m_Relays)
        return;
    m_Relays = ScriptRuntime::New<System::Collections::Generic::List<System::Action<>>>();
    for (int32_t i = 0; i < kEventCount; ++i)
    {
        Ref<System::Action<>> relay = System::Action<>::FromLambda([this, i] {
            // The first_session rule is complete whatever its statistic, so the condition that a
            // session has been counted is tested here, before the event goes out.
            if (i == static_cast<int32_t>(Relayed::kE4) && !(store && store->Get(StatisticId::kSession) > 0))
                return;
            Raise(i);
        });
        m_Relays->Add(relay);
        events[static_cast<size_t>(i)].add(relay);
    }
}

void AchievementReporter::OnServiceReady()
{
    if (m_Service && m_ServiceReady)
        ScriptRuntime::UnsubscribeEvent(m_Service->onSignedIn, m_ServiceReady);
    // Cleared so that OnDestroy does not unsubscribe a second time; the handler serves for one
    // sign-in.
    m_ServiceReady = Ref<System::Action<>>();
    if (m_Service && m_Service->IsSignedIn())
        RaiseAll();
}

// Runs the rules on the current statistics, so progress made earlier is reported without waiting
// for the next change.
void AchievementReporter::RaiseAll()
{
    for (int32_t i = 0; i < kEventCount; ++i)
    {
        // The same session condition as in Relay, needed again because this path skips the relays.
        if (i == static_cast<int32_t>(Relayed::kE4) && !(store && store->Get(StatisticId::kSession) > 0))
            continue;
        Raise(i);
    }
}

void AchievementReporter::RunRule(int32_t rule)
{
    const Rule& r = kRules[static_cast<size_t>(rule)];
    // The subtraction is done in integers and the division in float, so vehicles_1000 at 250 gives
    // 0.25. The store is not tested, as rules are subscribed after Initialize has found one.
    const float progress =
        r.complete ? 1.0f : static_cast<float>(store->Get(r.statistic) - r.offset) / r.divisor;
    ReportProgress(AchievementId(rule), progress);
}

void AchievementReporter::ReportProgress(Ref<System::String> id, float progress)
{
    // Looked up here rather than by the service, which would log a second error.
    Ref<GamersNetworkAchievement> achievement;
    Ref<System::Collections::Generic::List<GamersNetworkAchievement>> known =
        m_Service ? m_Service->achievements : Ref<System::Collections::Generic::List<GamersNetworkAchievement>>();
    for (int32_t i = 0; known && i < known->Count() && !achievement; ++i)
        if ((*known)[i] && System::String::Equals((*known)[i]->id.Get(), id.Get()))
            achievement = (*known)[i];
    if (!achievement)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kUnknownText + Utf8(id))));
        return;
    }
    // An achievement the service already holds as complete is not reported again.
    if (achievement->get_Progress() >= 100.0f)
        return;
    // Finds the waiting report for this id, or leaves -1; the steps below keep at most one per id.
    int32_t found = -1;
    for (int32_t i = 0; i < pending->Count() && found < 0; ++i)
        found = System::String::Equals((*pending)[i]->id.Get(), id.Get()) ? i : -1;
    // Completion does not wait for a reporting scene. The waiting entry is dropped, so a later
    // flush cannot send an older value such as 0.9 after the full one.
    if (progress >= 1.0f)
    {
        ReportNow(id, progress);
        if (found >= 0)
            pending->RemoveAt(found);
        return;
    }
    // The newest value replaces the waiting one, even if it is lower, and no flush is tried.
    if (found >= 0)
    {
        (*pending)[found]->progress = progress;
        return;
    }
    Ref<PendingAchievementReport> entry = ScriptRuntime::New<PendingAchievementReport>();
    entry->id = id;
    entry->progress = progress;
    pending->Add(entry);
    // Sends straight away if the active scene is kReportingScene; otherwise the entry stays until
    // OnSceneLoaded.
    FlushPending(false);
}

void AchievementReporter::ReportNow(Ref<System::String> id, float progress)
{
    // Turns the fraction into percent within the service's range: 0.25 becomes 25, 1.2 becomes 100
    // and -0.5 becomes 0.
    const float percent = QuarnEngine::Mathf::Clamp(progress * 100.0f, 0.0f, 100.0f);
    GamersNetwork::ReportProgress(id, percent);
    if (logProgress)
        QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
            kLogPrefix + Utf8(id) + kLogMiddle + ScriptRuntime::FormatSingleToUtf8(percent, "") + kLogEnd)));
}

void AchievementReporter::FlushPending(bool force)
{
    if (!force && Utf8(SceneManager::GetActiveScene().get_name()) != kReportingScene)
        return;
    // The list is swapped for an empty one before sending, so a report added meanwhile goes to the
    // new list and does not disturb this loop.
    Ref<System::Collections::Generic::List<PendingAchievementReport>> reports = pending;
    pending = ScriptRuntime::New<System::Collections::Generic::List<PendingAchievementReport>>();
    for (int32_t i = 0; i < reports->Count(); ++i)
        ReportNow((*reports)[i]->id, (*reports)[i]->progress);
}

void AchievementReporter::OnSceneLoaded(Scene scene, LoadSceneMode)
{
    const std::string name = Utf8(scene.get_name());
    // Forced, because the name has been tested here and kSecondReportingScene would not pass the
    // test in FlushPending.
    if (name == kReportingScene || name == kSecondReportingScene)
        FlushPending(true);
}
} // namespace Brenvik
