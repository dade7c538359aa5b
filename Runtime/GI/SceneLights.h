#pragma once
// The lights that feed realtime GI, as the script side converts them (88-byte LightDataGI records),
// kept up to date incrementally: the light manager reports lights added, removed and changed, the
// transform-change dispatch reports moved ones, and only those are converted again. The set is handed
// out sorted by record hash, duplicates reduced to one, with a hash of the whole set so that callers
// skip work while nothing changed. Main thread.
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <map>

class Light;

// The script side's record of one light; here only its instance ID (the first word) and its mode code
// (byte 85) have a meaning, the rest is hashed as it is.
struct LightDataGI
{
    static constexpr size_t kSize = 88;
    static constexpr size_t kModeOffset = 85;
    alignas(4) uint8_t bytes[kSize];

    int32_t GetInstanceID() const;
    void SetInstanceID(int32_t instanceID);
    uint8_t GetMode() const { return bytes[kModeOffset]; }
    // The content hash of the record, without its instance ID.
    Hash128 GetRecordHash() const;
};
static_assert(sizeof(LightDataGI) == LightDataGI::kSize, "the script side writes 88-byte records");

class SceneLights final : public LightManager::LightListener
{
public:
    // Fills one record per light (a light may be null); false when the conversion threw, after the
    // exception was logged.
    using RequestLightsFunction = bool (*)(Light* const* lights, size_t count, LightDataGI* records);

    // Follows the lights' transforms as "<prefix>.m_TCSHandle"; realtimeOnly keeps the realtime lights
    // (mode codes 0 and 4 or more), otherwise the mixed and baked ones (1 and 2).
    SceneLights(const char* namePrefix, bool realtimeOnly);
    ~SceneLights() override;
    SceneLights(const SceneLights&) = delete;
    SceneLights& operator=(const SceneLights&) = delete;

    void OnLightAdded(Light& light) override;
    void OnLightRemoved(Light& light) override;
    void OnLightChanged(Light& light) override;

    // Converts the lights whose transforms or settings changed since the last call.
    void UpdateChangedLights();
    // The set, sorted by record hash with duplicates reduced, and its hash (all ones for an empty
    // set); without wantsLights an empty array and a zero hash. Valid until the next rebuilding call.
    const dynamic_array<LightDataGI>& GetLights(Hash128& setHash, bool wantsLights);

    // The converter (the script method Lightmapping.RequestLights by default); null restores it.
    void SetRequestLights(RequestLightsFunction function);
    TransformChangeSystemHandle GetTransformSystem() const { return m_TCSHandle; }
    size_t GetLightCount() const { return m_Lights.size(); }
    uint32_t GetRebuildCount() const { return m_Rebuilds; }

    // The script call behind the default converter.
    static bool RequestLightsFromScripts(Light* const* lights, size_t count, LightDataGI* records);

private:
    void SetInterest(Light& light, bool interested);
    void Accept(const LightDataGI& record);
    void Remove(int32_t instanceID);
    bool IsAccepted(uint8_t mode) const;

    struct SortedRecord
    {
        Hash128 hash;
        LightDataGI record;
        const Hash128& GetKey() const { return hash; }
    };

    TransformChangeSystemHandle m_TCSHandle = -1;
    std::map<int32_t, LightDataGI> m_Lights;
    SortedHashArray<SortedRecord> m_Sorted;
    dynamic_array<LightDataGI> m_Array;
    dynamic_array<LightDataGI> m_Empty;
    Hash128 m_SetHash;
    bool m_Dirty = true;
    bool m_RealtimeOnly = true;
    uint32_t m_Rebuilds = 0;
    RequestLightsFunction m_RequestLights = &RequestLightsFromScripts;
};
