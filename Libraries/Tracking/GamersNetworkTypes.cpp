/*
 * Gives the game-service records their starting state and their lookups. Constructors leave the
 * identifier maps and identity texts non-null, and an achievement's progress getters chain: the
 * shown value falls back to the sent one, which falls back to the confirmed one.
 */
#include "Libraries/Tracking/GamersNetworkTypes.h"

namespace OstrevanTracking
{
Ref<System::String> PlatformIdMap::Find(Ref<System::String> key)
{
    Ref<System::String> value;
    // The null test runs first, so a null key never reaches the map.
    if (!key || !TryGetValue(key, ScriptRuntime::Out<Ref<System::String>>(value)))
        return Ref<System::String>();
    return value;
}

void GamersNetworkAchievement::Ctor()
{
    System::Object::Ctor();
    platformIds = ScriptRuntime::New<PlatformIdMap>();
}

float GamersNetworkAchievement::get_Progress() const
{
    // With pending -1, in flight 40 and confirmed 25 this gives 40; a pending 0 counts as a value
    // and wins.
    return pending >= 0.0f ? pending : get_SentProgress();
}

float GamersNetworkAchievement::get_SentProgress() const
{
    return inFlight >= 0.0f ? inFlight : confirmed;
}

// Clears progress only; the identifiers and extra stay.
void GamersNetworkAchievement::Reset()
{
    pending = -1.0f;
    inFlight = -1.0f;
    confirmed = -1.0f;
}

void GamersNetworkLeaderboard::Ctor()
{
    System::Object::Ctor();
    platformIds = ScriptRuntime::New<PlatformIdMap>();
}

void GamersNetworkPlayerIdentity::Ctor()
{
    Ctor(System::String::Empty(), System::String::Empty());
}

void GamersNetworkPlayerIdentity::Ctor(Ref<System::String> id, Ref<System::String> alias)
{
    System::Object::Ctor();
    playerId = id ? id : System::String::Empty();
    playerAlias = alias ? alias : System::String::Empty();
}
} // namespace OstrevanTracking
