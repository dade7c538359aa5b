#pragma once
// The scene's single graphics profile manager: it chooses the profile at start (a forced rule for the running
// platform always, else the player's stored choice, else an unforced rule, else the default profile), keeps the
// choice in the settings' graphicsProfile (a forced rule's choice is not stored) and tells its change listeners
// whenever a profile is set. An unknown profile name changes nothing. Main thread.
#include "Game/Settings/CameraImageEffect.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfile.h"
#include "Game/Settings/GraphicsProfiles/PlatformProfileDefault.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class GameSettings;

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
} // namespace Brenvik
