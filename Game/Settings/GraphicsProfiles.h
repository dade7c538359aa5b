#pragma once
// Graphics profiles: named lists of image-effect settings assets under short keys. The scene's single
// GraphicsProfileManager chooses the profile at start (a forced rule for the running platform always,
// else the player's stored choice, else an unforced rule, else the default profile), keeps the choice in
// the settings' graphicsProfile (a forced rule's choice is not stored) and tells its change listeners
// whenever a profile is set. Each ProfiledImageEffect takes its settings asset from the current profile
// by its key and is enabled exactly while it has one; switched off that way it still listens, so a later
// profile switches it on again. An unknown profile name changes nothing.
// Main thread.
#include "Game/Settings/CameraImageEffect.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
class GameSettings;

class SCRIPT_ATTR(Serializable) ProfileAsset final : public System::Object
{
    SCRIPT_CLASS(ProfileAsset, System::Object)

public:
    Ref<System::String> key;
    Ref<QuarnEngine::Object> asset;
};

class SCRIPT_ATTR(Serializable) GraphicsProfile final : public System::Object
{
    SCRIPT_CLASS(GraphicsProfile, System::Object)

public:
    void Ctor();

    Ref<System::String> name;
    Ref<System::String> description;
    Ref<System::Collections::Generic::List<ProfileAsset>> assets;
};

class SCRIPT_ATTR(Serializable) PlatformProfileDefault final : public System::Object
{
    SCRIPT_CLASS(PlatformProfileDefault, System::Object)

public:
    void Ctor();

    Ostrevan::Platform platform{};
    Ref<System::String> profileName;
    bool forced = false;
};

class GraphicsProfileManager final : public Ostrevan::Singleton<GraphicsProfileManager>
{
    SCRIPT_CLASS(GraphicsProfileManager, Ostrevan::Singleton<GraphicsProfileManager>)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultProfile = "Standard";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<GraphicsProfile> get_Current() { return current; }
    void SetProfile(Ref<System::String> name) { SetProfile(name, false); }
    void SetProfile(Ref<System::String> name, bool forced);
    Ref<QuarnEngine::Object> GetAsset(Ref<System::String> key);
    // The choice at start on a platform.
    void ChooseAtStart(Ostrevan::Platform platform);

    Ref<System::String> defaultProfile;
    Ref<GraphicsProfile> current;
    Ref<GameSettings> settings;
    Ref<System::Collections::Generic::List<PlatformProfileDefault>> platformDefaults;
    Ref<System::Collections::Generic::List<GraphicsProfile>> profiles;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void SetCurrent(Ref<GraphicsProfile> profile);
};

class ProfiledImageEffect : public CameraImageEffect
{
    SCRIPT_CLASS(ProfiledImageEffect, CameraImageEffect)

public:
    void OnEnable();
    void OnDisable();
    void Apply();

    Ref<System::String> key;
    Ref<GraphicsProfileManager> manager;

private:
    Ref<Ostrevan::ChangeCallback> m_Apply;
    bool m_Applying = false;
};
} // namespace Brenvik
