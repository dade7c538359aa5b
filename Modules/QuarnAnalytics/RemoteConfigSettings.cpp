/*
 * Ties one settings object to one section of the router's document and reports changes to scripts.
 * Attach registers the listeners under the router's lock, each routed document makes
 * OnConfigChanged look the section up again, and the script calls for updates and completed
 * requests go through m_Jobs. Detach undoes all of it and drops the router reference.
 */
#include "Modules/QuarnAnalytics/RemoteConfigSettings.h"

#include "Modules/QuarnAnalytics/Generated/QuarnAnalyticsScriptingClasses.h"
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"

#include <mutex>

namespace QuarnEngine::Analytics
{
RemoteConfigSettings::RemoteConfigSettings(const core::string& key, UpdatedCallback updatedCallback,
                                           uint64_t isConfigSettings)
    : m_Key(key), m_UpdatedCallback(updatedCallback), m_IsConfigSettings(isConfigSettings)
{
}

RemoteConfigSettings::~RemoteConfigSettings()
{
    Detach();
}

void RemoteConfigSettings::Attach(RemoteConfigRouter* router)
{
    // An attached object ignores a second router until Detach has run.
    if (router == nullptr || m_Router != nullptr)
        return;
    router->Retain();
    m_Router = router;
    std::lock_guard<std::recursive_mutex> lock(router->GetMutex());
    router->GetListeners(m_Key).Register(&OnSection, this);
    // An object with a nonzero m_IsConfigSettings follows its section alone and gets no request
    // notifications.
    if (m_IsConfigSettings == 0)
    {
        router->GetBeforeRequest().Register(&OnBeforeFetch, this);
        router->GetConfigUpdated().Register(&OnUpdateCompleted, this);
    }
    // Picks up a document routed before this call, so the updated callback may be scheduled at
    // once. The lock is still held, as the lookup needs.
    OnConfigChanged();
}

void RemoteConfigSettings::Detach()
{
    if (m_Router == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Router->GetMutex());
        m_Router->GetListeners(m_Key).Unregister(&OnSection, this);
        m_Router->GetBeforeRequest().Unregister(&OnBeforeFetch, this);
        m_Router->GetConfigUpdated().Unregister(&OnUpdateCompleted, this);
        // Points into the router's map, so it must not outlive the reference released below.
        m_Section = nullptr;
    }
    // Comes after the lock's block, since the last Release deletes the router and its mutex.
    m_Router->Release();
    m_Router = nullptr;
}

void RemoteConfigSettings::OnConfigChanged()
{
    // Looked up afresh each time because routing frees the old values. A section that has gone
    // leaves null here and schedules no callback.
    m_Section = m_Router->GetSettings().Find(m_Key);
    m_WasUpdatedFromServer = m_Router->IsFromServer();
    if (m_Section != nullptr && m_UpdatedCallback != nullptr)
        m_Jobs.Schedule(&RunUpdated);
}

void RemoteConfigSettings::OnSection(void* self, const core::string&, JSONRead&, bool, bool)
{
    static_cast<RemoteConfigSettings*>(self)->OnConfigChanged();
}

// Calls the script directly, not through m_Jobs, so it runs on whichever thread raises the
// before-request listeners.
void RemoteConfigSettings::OnBeforeFetch(void*)
{
    ::Scripting::QuarnEngine::RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer();
}

void RemoteConfigSettings::OnUpdateCompleted(void* self, bool fromServer, bool changed, int32_t responseCode)
{
    RemoteConfigSettings& settings = *static_cast<RemoteConfigSettings*>(self);
    // RunCompleted gets only the object, so the results wait in its members; there is one set, and
    // the job reports what it holds when it runs.
    settings.m_CompletedFromServer = fromServer ? 1 : 0;
    settings.m_CompletedChanged = changed;
    settings.m_CompletedResponse = responseCode;
    settings.m_Jobs.Schedule(&RunCompleted);
}

void RemoteConfigSettings::RunUpdated(RemoteConfigSettings& settings)
{
    // Needs no null test, as OnConfigChanged schedules this only with a callback set.
    settings.m_UpdatedCallback(settings);
}

void RemoteConfigSettings::RunCompleted(RemoteConfigSettings& settings)
{
    ::Scripting::QuarnEngine::RemoteSettingsProxy::RemoteSettingsUpdateCompleted(
        settings.m_CompletedFromServer != 0, settings.m_CompletedChanged, settings.m_CompletedResponse);
}

// Has the form RunUpdated calls, so it can serve as an object's updated callback.
void RemoteConfigSettings::CallScriptUpdated(RemoteConfigSettings& settings)
{
    ::Scripting::QuarnEngine::RemoteSettingsProxy::RemoteSettingsUpdated(settings.m_WasUpdatedFromServer);
}
} // namespace QuarnEngine::Analytics
