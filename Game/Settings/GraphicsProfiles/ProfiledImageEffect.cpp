/*
 * Ties an effect's enabled state to the profile manager. Enabling subscribes and applies at once,
 * and each change notification applies again.
 */
#include "Game/Settings/GraphicsProfiles/ProfiledImageEffect.h"

#include "Game/Settings/GameSettings.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfileManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void ProfiledImageEffect::OnEnable()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    manager = GraphicsProfileManager::get_Instance();
    if (!manager)
        return;
    if (!m_Apply)
        m_Apply = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { Apply(); });
    // Removing first keeps a single registration when the effect is enabled again while still
    // listening.
    manager->RemoveChangeListener(m_Apply);
    manager->AddChangeListener(m_Apply);
    Apply();
}

void ProfiledImageEffect::OnDisable()
{
    // Switched off by its own profile it keeps listening, so the next profile can switch it on again.
    if (manager && m_Apply && !m_Applying)
        manager->RemoveChangeListener(m_Apply);
}

void ProfiledImageEffect::Apply()
{
    settings = manager ? manager->GetAsset(key) : Ref<QuarnEngine::Object>();
    // The flag is up only around set_enabled, so an OnDisable that this call triggers keeps the
    // listener.
    m_Applying = true;
    set_enabled(static_cast<bool>(settings));
    m_Applying = false;
}
} // namespace Brenvik
