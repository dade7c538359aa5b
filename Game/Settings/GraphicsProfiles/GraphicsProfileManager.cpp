/*
 * Turns a profile name into the current profile and serves that profile's assets by key. Start-up
 * waits for the settings, ChooseAtStart settles on a name, and SetProfile finds its profile. From
 * there an unforced new choice goes through SetCurrent, which also stores it, while a forced or
 * already stored one is only made current.
 */
#include "Game/Settings/GraphicsProfiles/GraphicsProfileManager.h"

#include "Game/Settings/GameSettings.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfile.h"
#include "Game/Settings/GraphicsProfiles/PlatformProfileDefault.h"
#include "Game/Settings/GraphicsProfiles/ProfileAsset.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void GraphicsProfileManager::Ctor()
{
    defaultProfile = SCRIPT_STR(kDefaultProfile);
    platformDefaults = ScriptRuntime::New<System::Collections::Generic::List<PlatformProfileDefault>>();
    profiles = ScriptRuntime::New<System::Collections::Generic::List<GraphicsProfile>>();
    Ostrevan::Singleton<GraphicsProfileManager>::Ctor();
}

Ref<System::Object> GraphicsProfileManager::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> GraphicsProfileManager::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::Singleton<GraphicsProfileManager>::OnInitialize(),
                                      ResolveComponent<GameSettings>(this, settings));
    ChooseAtStart(Ostrevan::PlatformUtility::FromRuntimePlatform(QuarnEngine::Application::get_platform()));
}

void GraphicsProfileManager::ChooseAtStart(Ostrevan::Platform platform)
{
    Ref<PlatformProfileDefault> rule;
    // The first rule for the platform wins; a later one is not looked at, even if it is forced.
    for (int32_t i = 0; i < platformDefaults->Count() && !rule; ++i)
        if ((*platformDefaults)[i] && (*platformDefaults)[i]->platform == platform)
            rule = (*platformDefaults)[i];
    Ref<System::String> name = settings->get_graphicsProfile();
    // With "Low" stored and a rule naming "High", an unforced rule gives "Low" and a forced one
    // "High". A rule without a name falls through to the default below.
    if (rule && (rule->forced || System::String::IsNullOrEmpty(name.Get())))
        name = rule->profileName;
    if (System::String::IsNullOrEmpty(name.Get()))
        name = defaultProfile;
    SetProfile(name, rule && rule->forced);
}

void GraphicsProfileManager::SetProfile(Ref<System::String> name, bool forced)
{
    Ref<GraphicsProfile> profile;
    for (int32_t i = 0; i < profiles->Count() && !profile; ++i)
        if ((*profiles)[i] && System::String::Equals((*profiles)[i]->name.Get(), name.Get()))
            profile = (*profiles)[i];
    if (!profile)
        return;
    // At start a stored name matches itself, so the profile becomes current without being written
    // again. With nothing stored, the name chosen differs from the empty setting and is stored, so
    // at the next start it counts as the player's choice.
    if (!forced && !System::String::Equals(profile->name.Get(), settings->get_graphicsProfile().Get()))
    {
        SetCurrent(profile);
        return;
    }
    current = profile;
    NotifyChanged();
}

void GraphicsProfileManager::SetCurrent(Ref<GraphicsProfile> profile)
{
    if (current.Get() == profile.Get())
        return;
    // Replaced before the setting is written, because that write notifies the settings' listeners,
    // who then already find the new profile here.
    current = profile;
    settings->set_graphicsProfile(profile->name);
    NotifyChanged();
}

// Null stands for no profile, no matching key, or a first match whose asset is null.
Ref<QuarnEngine::Object> GraphicsProfileManager::GetAsset(Ref<System::String> key)
{
    if (!current || !current->assets)
        return {};
    for (int32_t i = 0; i < current->assets->Count(); ++i)
    {
        Ref<ProfileAsset> entry = (*current->assets)[i];
        if (entry && System::String::Equals(entry->key.Get(), key.Get()))
            return entry->asset;
    }
    return {};
}
} // namespace Brenvik
