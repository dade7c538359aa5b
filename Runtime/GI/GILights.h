#pragma once
// Realtime GI lights as the lighting kit receives them: kit lights converted from the scene's light
// records, keyed by their state (a changed light is a removal and an addition), and the falloff tables
// that lights of one falloff model and range share. Main thread; a table's reference count may be
// dropped on any thread.
#include "Runtime/GI/SceneLights.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Enlighten
{
class Command;
}

enum class KitLightKind : int32_t
{
    Spot = 0,
    Directional = 1,
    Point = 2,
    Unsent = 3, // area lights: kept in a set, never sent
};

struct KitLight
{
    KitLightKind kind = KitLightKind::Unsent;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float colour[4] = {0, 0, 0, 1}; // linear, intensity applied
    float range = 0.0f;
    float spotAngle = 0.0f;      // radians; 0 for other kinds
    float innerSpotAngle = 0.0f; // radians
    int32_t extra = 0;           // the light's first shape value, passed through to the kit
    int32_t falloffModel = 3;    // 0, 1, 2: a table of the range; 3, 4: the shared default table
};

struct GILightItem
{
    Hash128 key;
    KitLight light;
    const Hash128& GetKey() const { return key; }
};

// The kit light of a scene light record; false when the record is left out (no bounced intensity,
// or a type the kit does not know).
bool ConvertSceneLightRecord(const LightDataGI& record, GILightItem& item);

constexpr size_t kFalloffTableValues = 16;
// Where each value of a table is sampled, as fractions of the range.
extern const float kFalloffSampleDistances[kFalloffTableValues];
// The values a table starts from.
extern const float kFalloffBaseValues[kFalloffTableValues];

// One falloff table, shared by reference count: the last release deletes it.
class QuarnInputLightFalloffTable
{
public:
    QuarnInputLightFalloffTable(int32_t model, float range);
    QuarnInputLightFalloffTable(const QuarnInputLightFalloffTable&) = delete;
    QuarnInputLightFalloffTable& operator=(const QuarnInputLightFalloffTable&) = delete;

    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }
    const float* GetValues() const { return m_Values; }
    float* GetValues() { return m_Values; }
    int32_t GetModel() const { return m_Model; }
    float GetRange() const { return m_Range; }

private:
    ~QuarnInputLightFalloffTable();

    std::atomic<int32_t> m_References{1};
    float* m_Values = nullptr;
    int32_t m_Model = 0;
    float m_Range = 0.0f;
};

// The key of the table of a model and range.
Hash128 GetFalloffTableKey(int32_t model, float range);

// The tables of the lights sent: one per {model, range}, and the default one of models 3 and 4.
class GIFalloffTables
{
public:
    GIFalloffTables() = default;
    ~GIFalloffTables();
    GIFalloffTables(const GIFalloffTables&) = delete;
    GIFalloffTables& operator=(const GIFalloffTables&) = delete;

    // The shared table (this set keeps its reference), made on first use.
    QuarnInputLightFalloffTable* GetFalloffTable(int32_t model, float range);
    // Once there are more than twice as many tables as lights, keeps only the ones the lights use.
    void Prune(const GILightItem* lights, size_t count);
    size_t GetTableCount() { return m_Tables.size(); }
    void Clear();

private:
    struct Entry
    {
        Hash128 key;
        QuarnInputLightFalloffTable* table = nullptr;
        const Hash128& GetKey() const { return key; }
    };
    SortedHashArray<Entry> m_Tables;
    QuarnInputLightFalloffTable* m_Default = nullptr;
};

// Whether the model's lights use the default table.
constexpr bool UsesDefaultFalloffTable(int32_t model)
{
    return model == 3 || model == 4;
}
