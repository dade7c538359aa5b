#pragma once
// LightProbes (class ID 258): the scene's baked light probes, referenced by the lightmap settings:
// positions, one set of spherical-harmonics coefficients and one occlusion record per probe, the
// tetrahedralization (with hull rays for the cells outside the hull) and the baked probe sets.
// Moving renderers are lit by the probes blended at their position (LightProbeInterpolation.h). An
// asset whose arrays disagree (counts, cells naming probes or neighbours that do not exist, values
// that are not finite) is refused as it loads: one error, and it holds no probes. Every transfer
// and a taken realtime buffer invoke the global "lightProbesChanged" callbacks.
// Threads: loaded and changed on the main thread; read by node preparation and render jobs.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/LightProbes/LightProbeInterpolation.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

// Two unsigned 64-bit halves, the first (bytes 0 to 7) deciding.
struct ProbeSetHashLess
{
    bool operator()(const Hash128& a, const Hash128& b) const
    {
        return a.halves[0] != b.halves[0] ? a.halves[0] < b.halves[0] : a.halves[1] < b.halves[1];
    }
};

// One baked probe set: its hash and its range of probes.
struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;
    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<LightProbeTetrahedron> m_Tetrahedra{kMemRenderer};
    dynamic_array<Vector3f> m_HullRays{kMemRenderer};
    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets{kMemRenderer};
    dynamic_array<Vector3f> m_Positions{kMemRenderer};
    std::map<Hash128, int32_t, ProbeSetHashLess> m_NonTetrahedralizedProbeSetIndexMap;
    size_t GetProbeCount() const { return m_Positions.size(); }
    static const char* GetTypeString() { return "LightProbeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The probe-set lookup: entries sorted by hash.
struct ProbeSetLookupEntry
{
    Hash128 hash;
    ProbeSetIndex set;
};
using ProbeSetLookup = dynamic_array<ProbeSetLookupEntry>;

class LightProbes : public NamedObject
{
    QUARN_DECLARE_OBJECT(LightProbes, NamedObject)
    // NamedObject's fields, then "m_Data" ("LightProbeData"), "m_BakedCoefficients" (vector of
    // "SphericalHarmonicsL2", "sh[ 0]" to "sh[26]"), "m_BakedLightOcclusion" (vector of
    // "LightProbeOcclusion").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    LightProbes(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    const LightProbeData& GetData() const { return m_Data; }
    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Data.GetProbeCount()); }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    const dynamic_array<LightProbeOcclusion>& GetBakedLightOcclusion() const { return m_BakedLightOcclusion; }
    // The view the walk and the render loops read; valid until the asset changes.
    LightProbeSceneData GetSceneData() const;

    // Replaces every array (the bake's and the tests' way in); false, logging one error and leaving the
    // asset without probes, when they disagree as a refused load does.
    bool SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& coefficients,
                 const dynamic_array<LightProbeOcclusion>& occlusion);

    // A buffer of GetProbeCount() coefficient sets owned by the caller, who detaches it (null) before
    // freeing it; a buffer of another length is ignored. Waits for the device's render jobs first.
    void SetRealtimeCoefficients(const SphericalHarmonicsL2* buffer, size_t count);
    const SphericalHarmonicsL2* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    static void BuildProbeSetLookup(const LightProbeData& data, ProbeSetLookup& lookup);
    // The set's offset, or -1.
    static int32_t FindProbeSetOffset(const ProbeSetLookup& lookup, const Hash128& hash);

protected:
    ~LightProbes() override = default;

private:
    // Empties the asset with one error when its arrays disagree (true then).
    bool RefuseIfDamaged();
    void Clear();

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients{kMemRenderer};
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion{kMemRenderer};
    const SphericalHarmonicsL2* m_RealtimeCoefficients = nullptr;
};

// The current lightmap settings' light probes, or null (no settings, no asset, or another class).
// Main thread.
LightProbes* GetLightProbes();

// The probes node preparation samples: captured on the main thread as a preparation begins (null
// without probes holding tetrahedra), read by its jobs.
void CaptureLightProbesForPreparation();
const LightProbeSceneData* GetPreparationLightProbes();
