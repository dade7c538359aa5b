#pragma once
// An image effect that takes its settings asset from the current graphics profile by its key and is enabled exactly
// while it has one; switched off that way it still listens, so a later profile switches it on again. Main thread.
#include "Game/Settings/CameraImageEffect.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfileManager.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
