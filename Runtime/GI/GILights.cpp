/*
 * Turns scene light records into kit lights and builds the falloff tables those lights share.
 * Conversion reads the record by byte offset, drops lights without bounce or of an unknown type,
 * and keys each item by a hash of its record. Tables are made on demand, one per model and range,
 * and the set holds a reference to each until pruning or clearing drops it. Pruning recomputes the
 * table keys from the lights, so a light's model and range must be the same values its table was
 * requested with.
 */
#include "Runtime/GI/GILights.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GI/GIChangeHashes.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cstring>

// Distances fall as the index rises: entries 0 and 1 lie at the edge of the range and entry 15 at
// the light itself.
const float kFalloffSampleDistances[kFalloffTableValues] = {
    1.0f,  1.0f,        0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f,  0.2857143f,
    0.25f, 0.21821789f, 0.18898223f, 0.1611646f,  0.13363062f, 0.10482848f, 0.071428575f, 0.0f};

// Models 0 to 4 overwrite entries 2 to 14; for another model the whole table keeps these values.
const float kFalloffBaseValues[kFalloffTableValues] = {
    0.0f,        0.0f,        0.017454553f, 0.037064601f, 0.059234817f, 0.084549792f, 0.11368934f, 0.14762661f,
    0.18766259f, 0.23545504f, 0.29372242f,  0.3659707f,   0.45882776f,  0.58101392f,  0.7502827f,  1.0f};

namespace
{
// The byte layout of the script side's light record.
namespace RecordLayout
{
constexpr size_t kIndirectColour = 20; // red, green, blue, intensity
constexpr size_t kOrientation = 36;    // x, y, z, w
constexpr size_t kPosition = 52;
constexpr size_t kRange = 64;
constexpr size_t kConeAngle = 68;
constexpr size_t kInnerConeAngle = 72;
constexpr size_t kShapeA = 76;
constexpr size_t kType = 84;
constexpr size_t kFalloff = 87;
} // namespace RecordLayout

// Directional, point, spot and rectangle record types, in the kit's kinds.
constexpr KitLightKind kKindOfRecordType[] = {KitLightKind::Directional, KitLightKind::Point, KitLightKind::Spot,
                                              KitLightKind::Unsent};
// Entries 0 and 1 and the last keep their base values.
constexpr size_t kFirstComputedEntry = 2;
constexpr size_t kLastComputedEntry = 14;
constexpr int32_t kLinearModel = 2;
constexpr float kLinearSteps = 13.0f;

// Copies bytes instead of casting the pointer, so the offset needs no alignment; offset plus
// sizeof(T) must stay inside the record.
template <class T> T ReadAt(const LightDataGI& record, size_t offset)
{
    T value;
    std::memcpy(&value, record.bytes + offset, sizeof(T));
    return value;
}

void FillTable(int32_t model, float range, float* values)
{
    std::copy(kFalloffBaseValues, kFalloffBaseValues + kFalloffTableValues, values);
    if (UsesDefaultFalloffTable(model))
    {
        // The curve is given the squared fraction of the range and never the range itself, which
        // is why one table can serve every light of these models.
        for (size_t i = kFirstComputedEntry; i <= kLastComputedEntry; ++i)
            values[i] = LightUtil::FalloffCurve(kFalloffSampleDistances[i] * kFalloffSampleDistances[i]);
        return;
    }
    for (size_t i = kFirstComputedEntry; i <= kLastComputedEntry; ++i)
    {
        // From here the distance is in scene units. For model 0, range 10 and entry 8 it is 0.25 *
        // 10 = 2.5, so a = 6.25 and the window factor is 1 / 100; the floor of 0.0001 keeps that
        // reciprocal finite for a zero range.
        const float distance = kFalloffSampleDistances[i] * range;
        const float a = distance * distance;
        if (model == 0)
            values[i] = ComputeWindowedFalloff(a, 1.0f / std::max(range * range, 0.0001f));
        else if (model == 1)
            values[i] = ComputeInverseFalloff(a).first;
        else if (model == kLinearModel)
            values[i] = (static_cast<float>(i) - 1.0f) / kLinearSteps * range;
    }
}
} // namespace

bool ConvertSceneLightRecord(const LightDataGI& record, GILightItem& item)
{
    using namespace RecordLayout;
    float colour[4];
    std::memcpy(colour, record.bytes + kIndirectColour, sizeof(colour));
    const uint8_t type = record.bytes[kType];
    // Both tests come before item is touched, so a rejected record leaves it unchanged. The type
    // bound also guards the table lookup below.
    if (colour[3] == 0.0f || type >= std::size(kKindOfRecordType))
        return false;
    KitLight& light = item.light;
    light = KitLight();
    light.kind = kKindOfRecordType[type];
    std::memcpy(light.position, record.bytes + kPosition, sizeof(light.position));
    const Quaternionf rotation = ReadAt<Quaternionf>(record, kOrientation);
    // A light points along its local +Z: the identity rotation gives (0, 0, 1).
    const Vector3f forward = RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, 1.0f));
    light.direction[0] = forward.x;
    light.direction[1] = forward.y;
    light.direction[2] = forward.z;
    // Intensity is folded into the colour: (0.5, 1, 0) at intensity 2 becomes (1, 2, 0).
    for (int32_t c = 0; c < 3; ++c)
        light.colour[c] = colour[c] * colour[3];
    light.colour[3] = 1.0f;
    light.range = ReadAt<float>(record, kRange);
    light.spotAngle = ReadAt<float>(record, kConeAngle);
    light.innerSpotAngle = ReadAt<float>(record, kInnerConeAngle);
    // The shape value is stored as a float and loses its fraction here, 2.9 becoming 2.
    light.extra = static_cast<int32_t>(ReadAt<float>(record, kShapeA));
    light.falloffModel = record.bytes[kFalloff];
    item.key = GetLightRecordHash(record);
    return true;
}

// The count starts at 1, and that first reference belongs to whoever creates the table.
QuarnInputLightFalloffTable::QuarnInputLightFalloffTable(int32_t model, float range) : m_Model(model), m_Range(range)
{
    m_Values = static_cast<float*>(QUARN_MALLOC_ALIGNED(kMemGI, kFalloffTableValues * sizeof(float), alignof(float)));
    FillTable(model, range, m_Values);
}

QuarnInputLightFalloffTable::~QuarnInputLightFalloffTable()
{
    QUARN_FREE(kMemGI, m_Values);
}

void QuarnInputLightFalloffTable::Release()
{
    // The release half publishes this thread's writes to the table, and the acquire half lets the
    // last owner see all of them before destroying it.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The destructor is run by hand, so the memory has to be given back separately, under the
    // label GetFalloffTable allocates with.
    void* memory = this;
    this->~QuarnInputLightFalloffTable();
    FreeWithLabel(memory, kMemGI);
}

Hash128 GetFalloffTableKey(int32_t model, float range)
{
    // Packing both values into a byte array leaves no padding to hash. Ranges are told apart by
    // their bits, so 0.0 and -0.0 give different keys.
    uint8_t bytes[sizeof(model) + sizeof(range)];
    std::memcpy(bytes, &model, sizeof(model));
    std::memcpy(bytes + sizeof(model), &range, sizeof(range));
    return ComputeSpookyHash128(bytes, sizeof(bytes));
}

GIFalloffTables::~GIFalloffTables()
{
    Clear();
}

// Drops only the set's own references, so a table someone else still holds lives on. The set can
// be used again afterwards.
void GIFalloffTables::Clear()
{
    for (Entry& entry : m_Tables)
        entry.table->Release();
    m_Tables.Clear();
    if (m_Default != nullptr)
        m_Default->Release();
    m_Default = nullptr;
}

// The returned pointer carries no extra reference: a caller that keeps it beyond a Prune or Clear
// must call AddReference.
QuarnInputLightFalloffTable* GIFalloffTables::GetFalloffTable(int32_t model, float range)
{
    if (UsesDefaultFalloffTable(model))
    {
        // The first request's model and range stay recorded on the default table, though its
        // values depend on neither.
        if (m_Default == nullptr)
            m_Default = QUARN_NEW_ARGS(QuarnInputLightFalloffTable, kMemGI, model, range);
        return m_Default;
    }
    const Hash128 key = GetFalloffTableKey(model, range);
    if (Entry* found = m_Tables.Find(key); found != m_Tables.end())
        return found->table;
    QuarnInputLightFalloffTable* table = QUARN_NEW_ARGS(QuarnInputLightFalloffTable, kMemGI, model, range);
    m_Tables.Add(Entry{key, table});
    return table;
}

void GIFalloffTables::Prune(const GILightItem* lights, size_t count)
{
    // With 10 lights, 20 tables are left alone and the 21st triggers a prune. The default table is
    // not counted and is never pruned.
    if (m_Tables.size() <= 2 * count)
        return;
    SortedHashArray<Hash128> used;
    // Lights of models 3 and 4 add keys as well, but these match no entry because their table is
    // kept outside m_Tables.
    for (size_t i = 0; i < count; ++i)
        used.Add(GetFalloffTableKey(lights[i].light.falloffModel, lights[i].light.range));
    dynamic_array<Hash128> dropped(kMemTempAlloc);
    for (Entry& entry : m_Tables)
        if (used.Find(entry.key) == used.end())
        {
            // Keys are gathered first and removed after the loop, so the array does not change
            // while it is being walked.
            dropped.push_back(entry.key);
            entry.table->Release();
        }
    m_Tables.RemoveMany(dropped.data(), dropped.size());
}
