/*
 * Turns the results of a platform plug-in into calls on the manager's callbacks record, and
 * supplies the fixed keys, names and features of the other back ends. A result handler logs or
 * stores what it heard, checks that the manager, the record and the wanted delegate are there,
 * then has the manager look up the entry by its platform identifier and passes on that entry's
 * game id. The text handlers end in the log and touch no state.
 */
#include "Libraries/Tracking/GamersNetworkUnselectedBackends.h"

#include "Libraries/Tracking/GamersNetwork.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace OstrevanTracking
{
namespace GamersNetworkUnselectedBackendsCpp
{
Ref<System::String> Trimmed(const Ref<System::String>& text)
{
    // A null text stays null here, whereas Utf8 turns it into an empty string because std::string
    // has no null.
    return text ? text->Trim() : Ref<System::String>();
}

std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

void Log(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text)));
}
} // namespace GamersNetworkUnselectedBackendsCpp

Ref<System::String> GamersNetworkPassiveImplementation::get_PlatformKey()
{
    return SCRIPT_STR("Passive");
}

Ref<System::String> GamersNetworkPassiveImplementation::get_DisplayName()
{
    return SCRIPT_STR("Game service");
}

Ref<System::String> GamersNetworkPassiveImplementation::NormalizeId(Ref<System::String> text)
{
    return GamersNetworkUnselectedBackendsCpp::Trimmed(text);
}

void GamersNetworkPassiveImplementation::OnSignInResult(bool success)
{
    GamersNetworkUnselectedBackendsCpp::Log(std::string("Game service: sign-in ") + (success ? "succeeded" : "failed"));
    // Stored before the callback runs, so a listener that asks IsSignedIn during the call already
    // gets the new answer.
    signedIn = success;
    if (!callbacks)
        return;
    // A failed sign-in goes out through signedOut, so listeners hear it just as they would hear a
    // sign-out.
    Ref<System::Action<>> report = success ? callbacks->signedIn : callbacks->signedOut;
    if (report)
        report->Invoke();
}

void GamersNetworkPassiveImplementation::OnScoreReported(Ref<System::String> platformId)
{
    // The manager is needed for the lookup and the record for the report; with either one or the
    // delegate null, the result is dropped without a log line.
    if (!manager || !callbacks || !callbacks->scoreReported)
        return;
    // An identifier that matches no entry reports nothing. The callback gets the entry's own id,
    // not the platform's.
    if (Ref<GamersNetworkLeaderboard> leaderboard = manager->FindLeaderboardByPlatformId(platformId))
        callbacks->scoreReported->Invoke(leaderboard->id.Get());
}

void GamersNetworkPassiveImplementation::OnScoreReportFailed(Ref<System::String> platformId)
{
    if (!manager || !callbacks || !callbacks->scoreReportFailed)
        return;
    if (Ref<GamersNetworkLeaderboard> leaderboard = manager->FindLeaderboardByPlatformId(platformId))
        callbacks->scoreReportFailed->Invoke(leaderboard->id.Get());
}

void GamersNetworkPassiveImplementation::OnAchievementReportFailed(Ref<System::String> platformId,
                                                                   Ref<System::String> error)
{
    // Logged ahead of the checks, so the failure and its error text leave a trace even when nobody
    // is connected. The error text goes no further than this line, as the callback carries only
    // the id.
    GamersNetworkUnselectedBackendsCpp::Log("Game service: the report of " +
                                            GamersNetworkUnselectedBackendsCpp::Utf8(platformId) +
                                            " failed: " + GamersNetworkUnselectedBackendsCpp::Utf8(error));
    if (!manager || !callbacks || !callbacks->achievementReportFailed)
        return;
    if (Ref<GamersNetworkAchievement> achievement = manager->FindAchievementByPlatformId(platformId))
        callbacks->achievementReportFailed->Invoke(achievement->id.Get());
}

void GamersNetworkPassiveImplementation::OnStatusText(Ref<System::String> text)
{
    GamersNetworkUnselectedBackendsCpp::Log("Game service: " + GamersNetworkUnselectedBackendsCpp::Utf8(text));
}

void GamersNetworkPassiveImplementation::OnWarningText(Ref<System::String> text)
{
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8("Game service: " + GamersNetworkUnselectedBackendsCpp::Utf8(text)));
}

void GamersNetworkPassiveImplementation::OnErrorText(Ref<System::String> text)
{
    // Problems are logged at warning level like OnWarningText; only the prefix tells the two
    // apart.
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8("Game service problem: " + GamersNetworkUnselectedBackendsCpp::Utf8(text)));
}

Ref<System::String> GamersNetworkUnsupportedImplementation::get_PlatformKey()
{
    return SCRIPT_STR("Unsupported");
}

Ref<System::String> GamersNetworkUnsupportedImplementation::get_DisplayName()
{
    return SCRIPT_STR("No game service");
}

Ref<GamersNetworkFeatures> GamersNetworkUnsupportedImplementation::GetFeatures()
{
    Ref<GamersNetworkFeatures> features = ScriptRuntime::New<GamersNetworkFeatures>();
    // Both flags default to false in a new record, so they have to be set here on every call.
    features->firstFlag = true;
    features->playerIdentity = true;
    return features;
}

Ref<System::String> GamersNetworkUnsupportedImplementation::NormalizeId(Ref<System::String> text)
{
    return GamersNetworkUnselectedBackendsCpp::Trimmed(text);
}

Ref<System::String> GamersNetworkMinimalImplementation::get_PlatformKey()
{
    return SCRIPT_STR("Minimal");
}

Ref<System::String> GamersNetworkMinimalImplementation::get_DisplayName()
{
    return SCRIPT_STR("Minimal");
}
} // namespace OstrevanTracking
