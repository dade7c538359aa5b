/*
 * Loads, stores, checks and hands out a scene's baked light probes. Data enters by deserialization
 * or by SetData. Both run one damage check that empties the asset if its arrays do not fit
 * together, so later code can index one array by another's count without testing again. Readers
 * get a view of raw pointers into the asset's arrays, which holds only while those arrays stay
 * unchanged. For frame preparation, one such view is captured in file-level state and then read
 * back through a getter, so the capture has to run first and again after the probes change.
 */
#include "Runtime/LightProbes/LightProbes.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettingsManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(LightProbes, 258, "", TypeFlags::None)

// A "staticvector": stored as a vector (a count, then the elements), at most four elements.
template <class T> struct LightProbeStaticVector : dynamic_array<T>
{
    LightProbeStaticVector() : dynamic_array<T>(kMemTempAlloc) {}
};
// Deriving a type of its own from dynamic_array lets this specialization give the field the
// "staticvector" type name while plain arrays keep theirs. The minimum of four bytes is the count
// alone, which an empty vector still stores.
template <class T>
struct TransferValueTraits<LightProbeStaticVector<T>> : DefaultTransferTraits<LightProbeStaticVector<T>>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction> static void Transfer(LightProbeStaticVector<T>& value, TransferFunction& transfer)
    {
        transfer.TransferArrayField(value, kNoMetaFlags);
    }
};

namespace LightProbesCpp
{
// Has to equal the length of the slot arrays TransferSlots takes, because both of its loops index
// them up to this value.
constexpr int32_t kStaticVectorCapacity = 4;

// One probe's baked coefficients in their stored form: "sh[ 0]" to "sh[26]".
struct StoredProbeCoefficients
{
    SphericalHarmonicsL2 sh;
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The space in the single-digit names is part of the stored field name. The floats go out
        // in memory order, so "sh[ 9]" is m_Coefficients[9], the first green one.
        static const char* const kNames[27] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(sh.m_Coefficients[i], kNames[i]);
    }
};

// Writes the fixed slots as four elements; reads back at most four (a longer stored vector is damaged
// data: its first four are kept).
template <class TransferFunction, class T>
void TransferSlots(TransferFunction& transfer, T (&slots)[4], const T fill, const char* name)
{
    LightProbeStaticVector<T> stored;
    if constexpr (!TransferFunction::IsReadingAny())
        stored.assign(slots, slots + kStaticVectorCapacity);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReadingAny())
    {
        // Slots the stored vector does not reach get the fill value instead of keeping what they
        // held. A stored light index list of {5, 7} reads back as {5, 7, -1, -1}.
        for (int32_t i = 0; i < kStaticVectorCapacity; ++i)
            slots[i] = static_cast<size_t>(i) < stored.size() ? stored[i] : fill;
    }
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Registered as a plain function in InitializeClass, so it receives a general Object and has to
// check the type itself. An object of another type counts as having no positions.
size_t PositionCount(Object& probes)
{
    LightProbes* asset = DynamicObjectCast<LightProbes>(&probes);
    return asset != nullptr ? asset->GetData().GetProbeCount() : 0;
}

// What makes the arrays unusable together, or null.
const char* FindDamage(const LightProbeData& data, size_t coefficientCount, size_t occlusionCount)
{
    const size_t probes = data.GetProbeCount();
    if (coefficientCount != probes)
        return "its baked coefficient count differs from its probe count";
    if (occlusionCount != probes)
        return "its occlusion record count differs from its probe count";
    const auto& tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
    // Hull rays are looked up by probe index and only for outer cells, so a set without tetrahedra
    // may leave them out.
    if (!tetrahedra.empty() && data.m_Tetrahedralization.m_HullRays.size() != probes)
        return "its hull ray count differs from its probe count";
    for (const Vector3f& position : data.m_Positions)
        if (!IsFinite(position))
            return "a probe position is not a finite number";
    for (const Vector3f& ray : data.m_Tetrahedralization.m_HullRays)
        if (!IsFinite(ray))
            return "a hull ray is not a finite number";
    const int64_t cells = static_cast<int64_t>(tetrahedra.size());
    for (const LightProbeTetrahedron& cell : tetrahedra)
    {
        // An outer cell marks itself with a negative fourth probe, whose value also selects the
        // cubic or the quadratic equation. Only its first three entries are probe indices, and
        // testing the fourth would refuse every outer cell.
        const int32_t vertices = cell.IsOuterCell() ? 3 : 4;
        for (int32_t k = 0; k < vertices; ++k)
            if (cell.probes[k] < 0 || static_cast<size_t>(cell.probes[k]) >= probes)
                return "a tetrahedron names a probe that does not exist";
        // Outer cells need all four neighbours too, since the walk may leave any cell through any
        // face and uses the neighbour as its next index.
        for (int32_t k = 0; k < 4; ++k)
            if (cell.neighbors[k] < 0 || cell.neighbors[k] >= cells)
                return "a tetrahedron names a neighbour that does not exist";
        for (float e : cell.matrix.m)
            if (!std::isfinite(e))
                return "a tetrahedron's matrix is not finite";
    }
    // An empty set may start right at the end. With 8 probes, offset 8 and size 0 passes, while
    // offset 6 and size 4 ends at 10 and is refused. The signs are tested first because a negative
    // offset would turn into a huge size_t.
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        if (set.m_Offset < 0 || set.m_Size < 0 || static_cast<size_t>(set.m_Offset) + set.m_Size > probes)
            return "a probe set's range lies outside the probes";
    return nullptr;
}

// Either null or the address of s_PreparationProbesData, so one pointer tells readers whether
// there are probes and where the view is.
const LightProbeSceneData* s_PreparationProbes = nullptr;
LightProbeSceneData s_PreparationProbesData;
} // namespace LightProbesCpp

template <class TransferFunction> void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    using namespace LightProbesCpp;
    // T is deduced from both the slots and the fill, so the fill needs the exact element type. A
    // bare -1 is an int and would not compile for the int8_t channels. The fills match the member
    // defaults: no light, unoccluded, no channel.
    TransferSlots(transfer, lightIndex, int32_t(-1), "m_ProbeOcclusionLightIndex");
    TransferSlots(transfer, occlusion, 1.0f, "m_Occlusion");
    TransferSlots(transfer, channel, int8_t(-1), "m_OcclusionMaskChannel");
}
QUARN_INSTANTIATE_TRANSFER(LightProbeOcclusion)

template <class TransferFunction> void LightProbeMatrix3x4::Transfer(TransferFunction& transfer)
{
    // The names run row by row while memory runs column by column, so the second stored value,
    // e01, lands in m[3]. Going through Get keeps the two orders apart; a straight loop over m
    // would transpose the data.
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row][column]);
}
QUARN_INSTANTIATE_TRANSFER(LightProbeMatrix3x4)

template <class TransferFunction> void LightProbeTetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(probes[i], kIndices[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighbors[i]);
    transfer.Transfer(matrix, "matrix");
}
QUARN_INSTANTIATE_TRANSFER(LightProbeTetrahedron)

template <class TransferFunction> void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}
QUARN_INSTANTIATE_TRANSFER(ProbeSetIndex)

template <class TransferFunction> void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the stored order, and each Align belongs to the array before it.
    // Moving either changes the layout that existing data is read with.
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Align();
    transfer.Transfer(m_HullRays, "m_HullRays");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(ProbeSetTetrahedralization)

template <class TransferFunction> void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Align();
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Align();
    transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(LightProbeData)

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

// The baked coefficients pass through a temporary array of StoredProbeCoefficients, which supplies
// the stored field names. Writing fills it before the transfer, and reading copies it back
// afterwards.
template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    using namespace LightProbesCpp;
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Data, "m_Data");
        dynamic_array<StoredProbeCoefficients> coefficients(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReadingAny())
        {
            coefficients.resize(m_BakedCoefficients.size());
            for (size_t i = 0; i < m_BakedCoefficients.size(); ++i)
                coefficients[i].sh = m_BakedCoefficients[i];
        }
        transfer.Transfer(coefficients, "m_BakedCoefficients");
        transfer.Align();
        if constexpr (TransferFunction::IsReadingAny())
        {
            m_BakedCoefficients.resize(coefficients.size());
            for (size_t i = 0; i < coefficients.size(); ++i)
                m_BakedCoefficients[i] = coefficients[i].sh;
        }
        transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
        transfer.Align();
        // The check compares the coefficient and occlusion counts with the probe count, so it can
        // only run once the last array has been read.
        if constexpr (TransferFunction::IsReadingAny())
            RefuseIfDamaged();
    }
    GetGlobalCallbacks().lightProbesChanged.Invoke();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(LightProbes)

void LightProbes::InitializeClass()
{
    // Lets the module that holds the function pointer ask for a probe count without knowing this
    // class. CleanupClass sets it back to null.
    SetLightProbesPositionCountFunction(&LightProbesCpp::PositionCount);
}

void LightProbes::CleanupClass()
{
    SetLightProbesPositionCountFunction(nullptr);
}

// Empties every array together, because a partly emptied asset would break the matching counts
// that GetSceneData relies on. The realtime pointer goes too, as its buffer was sized for the old
// probes. Listeners are not told here; that is left to the callers.
void LightProbes::Clear()
{
    m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
    m_Data.m_Tetrahedralization.m_HullRays.clear();
    m_Data.m_ProbeSets.clear();
    m_Data.m_Positions.clear();
    m_Data.m_NonTetrahedralizedProbeSetIndexMap.clear();
    m_BakedCoefficients.clear();
    m_BakedLightOcclusion.clear();
    m_RealtimeCoefficients = nullptr;
}

// Returns true when the data was damaged and has been dropped. The asset itself survives as a
// valid, empty one, and its name and instance ID still identify it in the error.
bool LightProbes::RefuseIfDamaged()
{
    const char* damage = LightProbesCpp::FindDamage(m_Data, m_BakedCoefficients.size(), m_BakedLightOcclusion.size());
    if (damage == nullptr)
        return false;
    Clear();
    ErrorStringObject(Format("The light probes \"%s\" are refused: %s. The scene is drawn without light probes.",
                             GetName(), damage)
                          .c_str(),
                      GetInstanceID());
    return true;
}

// The new arrays replace the old ones before the check, so a refused call leaves the asset empty
// and does not bring back the earlier probes. Returns true when the data was accepted. Listeners
// are told in both cases, after the check, and so see either complete data or none.
bool LightProbes::SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& coefficients,
                          const dynamic_array<LightProbeOcclusion>& occlusion)
{
    m_Data.m_Tetrahedralization.m_Tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
    m_Data.m_Tetrahedralization.m_HullRays = data.m_Tetrahedralization.m_HullRays;
    m_Data.m_ProbeSets = data.m_ProbeSets;
    m_Data.m_Positions = data.m_Positions;
    m_Data.m_NonTetrahedralizedProbeSetIndexMap = data.m_NonTetrahedralizedProbeSetIndexMap;
    m_BakedCoefficients = coefficients;
    m_BakedLightOcclusion = occlusion;
    m_RealtimeCoefficients = nullptr;
    const bool refused = RefuseIfDamaged();
    GetGlobalCallbacks().lightProbesChanged.Invoke();
    return !refused;
}

LightProbeSceneData LightProbes::GetSceneData() const
{
    // The view exposes the coefficient sets as one flat float array, with probe i starting at
    // float 27 * i, so probe 2 starts at 54. Padding inside the type would shift every probe after
    // the first.
    static_assert(sizeof(SphericalHarmonicsL2) == sizeof(float) * 27, "coefficient sets are 27 packed floats");
    LightProbeSceneData view;
    view.probeCount = GetProbeCount();
    // Element 0 exists whenever there is a probe, because the damage check made the two counts
    // equal.
    view.bakedCoefficients = view.probeCount > 0 ? m_BakedCoefficients[0].m_Coefficients : nullptr;
    view.realtimeCoefficients = m_RealtimeCoefficients != nullptr ? m_RealtimeCoefficients[0].m_Coefficients : nullptr;
    view.occlusion = m_BakedLightOcclusion.empty() ? nullptr : m_BakedLightOcclusion.data();
    view.positions = m_Data.m_Positions.empty() ? nullptr : m_Data.m_Positions.data();
    const auto& tetrahedralization = m_Data.m_Tetrahedralization;
    view.tetrahedronCount = static_cast<int32_t>(tetrahedralization.m_Tetrahedra.size());
    view.tetrahedra = tetrahedralization.m_Tetrahedra.empty() ? nullptr : tetrahedralization.m_Tetrahedra.data();
    view.hullRays = tetrahedralization.m_HullRays.empty() ? nullptr : tetrahedralization.m_HullRays.data();
    return view;
}

// Keeps the pointer without copying, so the caller has to keep the buffer alive until it passes
// another one or null, or the probes are replaced. A buffer whose count differs from the probe
// count is ignored and the previous one stays in use. Null is accepted with any count and switches
// realtime coefficients off.
void LightProbes::SetRealtimeCoefficients(const SphericalHarmonicsL2* buffer, size_t count)
{
    if (buffer != nullptr && count != m_Data.GetProbeCount())
        return;
    // Render jobs of this host run inside the frame that starts them, which is over on the main thread.
    m_RealtimeCoefficients = buffer;
    GetGlobalCallbacks().lightProbesChanged.Invoke();
}

void LightProbes::BuildProbeSetLookup(const LightProbeData& data, ProbeSetLookup& lookup)
{
    lookup.clear();
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        lookup.push_back(ProbeSetLookupEntry{set.m_Hash, set});
    // The stable sort keeps sets with equal hashes in their m_ProbeSets order, and the lower_bound
    // in FindProbeSetOffset lands on the first of them. For a duplicated hash the set listed first
    // is therefore the one found.
    std::stable_sort(lookup.begin(), lookup.end(), [](const ProbeSetLookupEntry& a, const ProbeSetLookupEntry& b) {
        return ProbeSetHashLess()(a.hash, b.hash);
    });
}

// The lookup has to be sorted by ProbeSetHashLess, as BuildProbeSetLookup leaves it. The search
// gives the first entry not less than the hash, so equality is still tested. An offset of 0 is a
// real result; only -1 means the hash is absent.
int32_t LightProbes::FindProbeSetOffset(const ProbeSetLookup& lookup, const Hash128& hash)
{
    auto found = std::lower_bound(lookup.begin(), lookup.end(), hash, [](const ProbeSetLookupEntry& entry, const Hash128& h) {
        return ProbeSetHashLess()(entry.hash, h);
    });
    return found != lookup.end() && found->hash == hash ? found->set.m_Offset : -1;
}

// Resolves the reference in the current lightmap settings on each call. Null means no settings, or
// no LightProbes object behind the reference.
LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    return DynamicObjectCast<LightProbes>(settings->GetLightProbes().Resolve());
}

void CaptureLightProbesForPreparation()
{
    using namespace LightProbesCpp;
    const LightProbes* probes = GetLightProbes();
    // Cleared before the early return, so a scene without usable probes does not keep the view of
    // the previous one. Probes without tetrahedra count as unusable here, since the walk has no
    // cell to start from.
    s_PreparationProbes = nullptr;
    if (probes == nullptr || probes->GetProbeCount() == 0 || probes->GetData().m_Tetrahedralization.m_Tetrahedra.empty())
        return;
    // Copies pointers and counts, not the probes. Changing or destroying the asset after this
    // point leaves the view stale until the next capture.
    s_PreparationProbesData = probes->GetSceneData();
    s_PreparationProbes = &s_PreparationProbesData;
}

const LightProbeSceneData* GetPreparationLightProbes()
{
    return LightProbesCpp::s_PreparationProbes;
}
