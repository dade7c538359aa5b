#pragma once
// The script side of the platform's game-service plug-in: the component that receives its
// notifications and turns them into events, with the records its load notifications carry. The plug-in
// addresses them to the scene object "GameCenterManager" by name; the first subscription makes that
// object, kept across scene loads (and again should a scene unload destroy it), with the receiver on it.
// Notifications arrive on the main thread between frames; each runs the method of its name with the
// notification's text, which raises its event. A list that does not decode raises its event with an
// empty list. Subscribing and unsubscribing replace the whole list atomically.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEventDeclared.h"

namespace OstrevanTracking
{
using ScriptRuntime::Ref;

// One achievement of the player as the plug-in loaded it.
class GameCenterAchievementRecord final : public System::Object
{
    SCRIPT_CLASS(GameCenterAchievementRecord, System::Object)

public:
    Ref<System::String> ToString() override;

    Ref<System::String> identifier;
    bool completed = false;
    float percentComplete = 0.0f;
};

// One achievement's description; title is the descriptive value passed on with the loaded progress.
class GameCenterMetadataRecord final : public System::Object
{
    SCRIPT_CLASS(GameCenterMetadataRecord, System::Object)

public:
    Ref<System::String> ToString() override;

    Ref<System::String> identifier;
    Ref<System::String> title;
};

using GameCenterNotice = System::Action<>;
using GameCenterTextNotice = System::Action<System::String*>;
using GameCenterAchievementsNotice = System::Action<System::Collections::Generic::List<GameCenterAchievementRecord>*>;
using GameCenterMetadataNotice = System::Action<System::Collections::Generic::List<GameCenterMetadataRecord>*>;

class GameCenterPluginReceiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GameCenterPluginReceiver, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_STATIC_EVENT_DECLARED(PlayerAuthenticated, GameCenterNotice)
    SCRIPT_STATIC_EVENT_DECLARED(PlayerLoggedOut, GameCenterNotice)
    SCRIPT_STATIC_EVENT_DECLARED(AuthenticationFailed, GameCenterTextNotice)
    SCRIPT_STATIC_EVENT_DECLARED(AchievementReported, GameCenterTextNotice)
    SCRIPT_STATIC_EVENT_DECLARED(AchievementReportFailed, GameCenterTextNotice)
    SCRIPT_STATIC_EVENT_DECLARED(ScoreReported, GameCenterTextNotice)
    SCRIPT_STATIC_EVENT_DECLARED(ScoreReportFailed, GameCenterTextNotice)
    SCRIPT_STATIC_EVENT_DECLARED(AchievementsLoaded, GameCenterAchievementsNotice)
    SCRIPT_STATIC_EVENT_DECLARED(AchievementsLoadFailed, GameCenterTextNotice)
    SCRIPT_STATIC_EVENT_DECLARED(MetadataLoaded, GameCenterMetadataNotice)
    SCRIPT_STATIC_EVENT_DECLARED(MetadataLoadFailed, GameCenterTextNotice)

    // The plug-in's notifications.
    void playerDidAuthenticate(Ref<System::String> message);
    void playerDidLogOut(Ref<System::String> message);
    void playerAuthenticationFailed(Ref<System::String> message);
    void reportAchievementDidFinish(Ref<System::String> message);
    void reportAchievementDidFail(Ref<System::String> message);
    void reportScoreDidFinish(Ref<System::String> message);
    void reportScoreDidFail(Ref<System::String> message);
    // A JSON array of {"identifier", "completed", "percentComplete"}.
    void achievementsDidLoad(Ref<System::String> message);
    void loadAchievementsDidFail(Ref<System::String> message);
    // A JSON array of {"identifier", "title"}.
    void achievementMetadataDidLoad(Ref<System::String> message);
    void retrieveAchievementsMetaDataDidFail(Ref<System::String> message);

    static void EnsureReceiverObject();
    // Tests: destroys the receiver object and drops every subscriber.
    SCRIPT_HIDDEN static void ResetForTests();
};
} // namespace OstrevanTracking
