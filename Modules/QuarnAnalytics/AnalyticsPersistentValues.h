#pragma once
// What the analytics service keeps on the device between launches: the last configuration's ETag,
// the engine and application versions last recorded, the hash of the last reported device
// description, whether the installation was reported, and the registered events. Kept as one JSON
// object in the service's "values" file or in a player preference. Main thread and the cloud worker,
// never at once (the first configuration read restores them before the service starts).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>

class JSONRead;
class JSONWrite;

namespace QuarnEngine::Analytics
{
class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    // Forgets the hash, the installation and the ETag; the versions stay.
    virtual void Clear();
    virtual void Read(JSONRead& reader);
    virtual void Write(JSONWrite& writer) const;

    core::string ToJson() const;
    // False for an empty text; a text that is not a JSON object leaves the members as they were.
    bool FromJson(const core::string& text);

    core::string config_etag;
    core::string engine_ver;
    core::string app_ver;
    uint32_t app_info_hash = 0;
    bool app_installed = false;
    std::map<core::string, uint32_t> registered_events;
};

class PersistentValues final : public BasePersistentValues
{
};
} // namespace QuarnEngine::Analytics
