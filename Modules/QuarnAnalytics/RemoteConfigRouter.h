#pragma once
// Hands each remote configuration document to the components that follow its sections ("connect",
// "analytics", "prefs", "performance"): skips a document whose text hashes as the last routed one,
// keeps a typed copy of the document's top-level members for lookups, and tells listeners before a
// request is built and after every processed document. One per analytics service, shared by a
// reference count. Documents are routed on the cloud worker; the lock (recursive, so a listener may
// unregister itself) guards the typed copy, the listener arrays and their calls: registrations
// from other threads take it.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

class JSONRead;

namespace QuarnEngine::Analytics
{
// The kinds a configuration member is kept as, tested in the order Int32, UInt32OrInt64, UInt64,
// Double, Bool, String, Object, then the two array kinds.
enum class ConfigSettingsTag : uint32_t
{
    None = 0,
    Int32 = 1,
    UInt32OrInt64 = 2, // fits an unsigned 32-bit or a signed 64-bit integer, not a signed 32-bit one
    UInt64 = 3,
    Double = 4,
    Bool = 5,
    String = 6,
    SameKindArray = 7,
    MixedArray = 8,
    Object = 9,
};

struct ConfigSettingsValue;
class ConfigSettingsMap
{
public:
    const ConfigSettingsValue* Find(const core::string& name) const;
    // The nested map of an object member, else null.
    const ConfigSettingsMap* FindObject(const core::string& name) const;
    std::map<core::string, ConfigSettingsValue>& Members() { return m_Members; }
    const std::map<core::string, ConfigSettingsValue>& Members() const { return m_Members; }

private:
    std::map<core::string, ConfigSettingsValue> m_Members;
};

struct ConfigSettingsValue
{
    ConfigSettingsTag tag = ConfigSettingsTag::None;
    uint64_t scalar = 0; // integers as their 64-bit pattern, booleans as 0 or 1
    double number = 0.0;
    core::string text;
    std::vector<ConfigSettingsValue> elements;
    std::shared_ptr<ConfigSettingsMap> object;
};

// A configuration tree from JSON text (to its length), converted as the router keeps a document's
// members; text that JSONRead refuses gives a node of no kind. Numbers take JSONRead's forms, so NaN,
// Inf and Infinity (also with a minus sign) read as numbers.
ConfigSettingsValue ParseConfigSettings(std::string_view text);

class RemoteConfigRouter
{
public:
    // (section name, the reader on the document's root, from server, section present).
    using SectionListeners = CallbackArray<const core::string&, JSONRead&, bool, bool>;
    using BeforeRequestListeners = CallbackArray<>;
    // (from server, changed, response code).
    using UpdatedListeners = CallbackArray<bool, bool, int32_t>;

    RemoteConfigRouter() = default;
    RemoteConfigRouter(const RemoteConfigRouter&) = delete;
    RemoteConfigRouter& operator=(const RemoteConfigRouter&) = delete;

    // The section's array, made empty on first use. Under GetMutex.
    SectionListeners& GetListeners(const core::string& sectionName);
    BeforeRequestListeners& GetBeforeRequest() { return m_BeforeRequest; }
    UpdatedListeners& GetConfigUpdated() { return m_ConfigUpdated; }

    // Routes the text when ok and it differs from the last routed one; the updated listeners run
    // after every call.
    void ProcessDocument(const core::string& text, bool fromServer, bool ok, int32_t responseCode);
    // The next document is routed whatever its text.
    void ClearDocumentHash();
    void RaiseBeforeRequest() { m_BeforeRequest.Invoke(); }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the router at the last reference.
    void Release();

    // The lock the typed copy and the routing hold; lookups and registrations take it.
    std::recursive_mutex& GetMutex() { return m_Mutex; }
    // Under GetMutex.
    const ConfigSettingsMap& GetSettings() const { return m_Settings; }
    bool IsFromServer() const { return m_FromServer; }

private:
    ~RemoteConfigRouter() = default;
    void RouteDocument(const core::string& text, bool fromServer);

    std::map<core::string, std::unique_ptr<SectionListeners>> m_SectionListeners;
    BeforeRequestListeners m_BeforeRequest;
    UpdatedListeners m_ConfigUpdated;
    Hash128 m_DocumentHash;
    ConfigSettingsMap m_Settings;
    std::atomic<int32_t> m_RefCount{1};
    std::recursive_mutex m_Mutex;
    bool m_FromServer = false;
};
} // namespace QuarnEngine::Analytics
