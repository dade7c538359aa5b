#pragma once
// The player's statistics as achievement progress on the game service. Ten relays of the statistics store's group
// events raise the reporter's events E1..E10 (E4 only while the session counter is above 0); each of the 26
// achievements reads one statistic on one event, in table order. A progress of 1 or more is reported at once (as 100
// percent at most); partial progress waits, one entry per achievement with the latest value, until the first reporting
// scene is active or either reporting scene loads. An achievement the service does not know is logged; one already
// complete is left alone. Starts once the service and the store exist; reports everything when the service is signed
// in, else at its next sign-in. Main thread.
#include "Game/Menus/Achievements/PendingAchievementReport.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace OstrevanTracking
{
class GamersNetwork;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class StatisticsStore;

class AchievementReporter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(AchievementReporter, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kAchievementCount = 26;
    SCRIPT_HIDDEN static constexpr int32_t kEventCount = 10;
    // Pending reports go out while the first is active and when either loads.
    SCRIPT_HIDDEN static constexpr const char* kReportingScene = "Menu";
    SCRIPT_HIDDEN static constexpr const char* kSecondReportingScene = "LevelSelect";
    SCRIPT_HIDDEN static constexpr const char* kUnknownText = "Achievement reporter: the game service has no achievement ";
    SCRIPT_HIDDEN static constexpr const char* kLogPrefix = "Achievement reporter: ";
    SCRIPT_HIDDEN static constexpr const char* kLogMiddle = " at ";
    SCRIPT_HIDDEN static constexpr const char* kLogEnd = " percent";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();

    // The 26 rules on E1..E10 and the ten relays on the store's events.
    void WireUp();
    void OnServiceReady();
    void RaiseAll();
    void ReportProgress(Ref<System::String> id, float progress);
    void ReportNow(Ref<System::String> id, float progress);
    void FlushPending(bool force);
    void OnSceneLoaded(QuarnEngine::SceneManagement::Scene scene, QuarnEngine::SceneManagement::LoadSceneMode mode);
    // The achievement identifier of a rule, 0 to 25 in table order.
    static Ref<System::String> AchievementId(int32_t rule);

    SCRIPT_EVENT_ON(E1, e1, System::Action<>)
    SCRIPT_EVENT_ON(E2, e2, System::Action<>)
    SCRIPT_EVENT_ON(E3, e3, System::Action<>)
    SCRIPT_EVENT_ON(E4, e4, System::Action<>)
    SCRIPT_EVENT_ON(E5, e5, System::Action<>)
    SCRIPT_EVENT_ON(E6, e6, System::Action<>)
    SCRIPT_EVENT_ON(E7, e7, System::Action<>)
    SCRIPT_EVENT_ON(E8, e8, System::Action<>)
    SCRIPT_EVENT_ON(E9, e9, System::Action<>)
    SCRIPT_EVENT_ON(E10, e10, System::Action<>)

    bool logProgress = false;
    Ref<System::Action<>> e1;
    Ref<System::Action<>> e2;
    Ref<System::Action<>> e3;
    Ref<System::Action<>> e4;
    Ref<System::Action<>> e5;
    Ref<System::Action<>> e6;
    Ref<System::Action<>> e7;
    Ref<System::Action<>> e8;
    Ref<System::Action<>> e9;
    Ref<System::Action<>> e10;
    Ref<System::Collections::Generic::List<PendingAchievementReport>> pending;
    Ref<StatisticsStore> store;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN Ref<System::Action<>>& EventField(int32_t index);
    void Raise(int32_t index);
    void RunRule(int32_t rule);
    // Adds (or with add false removes) the ten relays on the store's events.
    void Relay(bool add);

    Ref<OstrevanTracking::GamersNetwork> m_Service;
    Ref<System::Action<>> m_ServiceReady;
    Ref<QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction> m_SceneLoaded;
    Ref<System::Collections::Generic::List<System::Action<>>> m_Relays;
};
} // namespace Brenvik
