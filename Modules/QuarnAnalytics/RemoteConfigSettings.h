#pragma once
// Follows one section of the remote configuration document for script code: while attached to the
// router it points at the section's current value and has its updated callback run on the main
// thread whenever a document holding the section is routed. The analytics service's own "prefs"
// instance (the script class RemoteSettings) also hears before each configuration request and after
// each processed document; instances made by script code do not. Attach and Detach on the main
// thread; the section notices arrive on the routing thread under the router's lock.
#include "Modules/QuarnAnalytics/AnalyticsMainThreadJobs.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class JSONRead;

namespace QuarnEngine::Analytics
{
class RemoteConfigRouter;
struct ConfigSettingsValue;

class RemoteConfigSettings
{
public:
    using UpdatedCallback = void (*)(RemoteConfigSettings& settings);

    RemoteConfigSettings(const core::string& key, UpdatedCallback updatedCallback, uint64_t isConfigSettings);
    ~RemoteConfigSettings();
    RemoteConfigSettings(const RemoteConfigSettings&) = delete;
    RemoteConfigSettings& operator=(const RemoteConfigSettings&) = delete;

    // Nothing for a null router or when attached already.
    void Attach(RemoteConfigRouter* router);
    void Detach();
    bool IsAttached() const { return m_Router != nullptr; }
    // Under the router's lock: the section's value in the current document, or null.
    void OnConfigChanged();

    // The section's current value; read under the router's lock.
    const ConfigSettingsValue* GetSection() const { return m_Section; }
    const core::string& GetKey() const { return m_Key; }
    bool WasUpdatedFromServer() const { return m_WasUpdatedFromServer; }
    bool GetCompletedChanged() const { return m_CompletedChanged; }
    int32_t GetCompletedResponse() const { return m_CompletedResponse; }
    bool GetCompletedFromServer() const { return m_CompletedFromServer != 0; }

    // The "prefs" instance's updated callback: RemoteSettings.RemoteSettingsUpdated(from server).
    static void CallScriptUpdated(RemoteConfigSettings& settings);

private:
    static void OnSection(void* self, const core::string& sectionName, JSONRead& reader, bool fromServer,
                          bool present);
    static void OnBeforeFetch(void* self);
    static void OnUpdateCompleted(void* self, bool fromServer, bool changed, int32_t responseCode);
    static void RunUpdated(RemoteConfigSettings& settings);
    static void RunCompleted(RemoteConfigSettings& settings);

    const ConfigSettingsValue* m_Section = nullptr;
    core::string m_Key;
    UpdatedCallback m_UpdatedCallback;
    uint64_t m_IsConfigSettings;
    RemoteConfigRouter* m_Router = nullptr;
    bool m_WasUpdatedFromServer = false;
    bool m_CompletedChanged = false;
    int32_t m_CompletedResponse = 0;
    uint32_t m_CompletedFromServer = 0;
    // A follower destroyed before its jobs run skips them.
    MainThreadJobs<RemoteConfigSettings> m_Jobs{this};
};
} // namespace QuarnEngine::Analytics
