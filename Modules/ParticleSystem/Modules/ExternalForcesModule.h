#pragma once
// ExternalForcesModule: the force fields and wind sources acting on the particles, scaled by a
// multiplier over the particle's age and chosen by layer mask, an explicit list of fields, or both.
// One instance in every system's module block; its settings are read by the system's update job
// while no transfer or script writes them. Update reads a list of sources gathered before the job
// (ExternalForceSource), each holding a counted reference to its field's parameter block.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Quarn
{
class Component;
}
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleForceFieldParameters;

enum class ExternalForcesInfluence : int32_t
{
    LayerMask = 0,
    List = 1,
    LayerMaskAndList = 2,
};

// A layer mask stored as "BitField": bit n stands for layer n.
struct ParticleInfluenceMask
{
    static constexpr uint32_t kEveryLayer = 0xFFFFFFFFu;
    uint32_t m_Bits = kEveryLayer;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

// A reference to a force-field component by instance ID (0: none), stored as that component's
// reference; the component itself is provided outside this module.
struct ParticleForceFieldReference
{
    int32_t instanceID = 0;
};

template <> struct TransferValueTraits<ParticleForceFieldReference> : DefaultTransferTraits<ParticleForceFieldReference>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return "PPtr<ParticleSystemForceField>"; }
    template <class TransferFunction> static void Transfer(ParticleForceFieldReference& value, TransferFunction& transfer)
    {
        int32_t instanceID = value.instanceID;
        transfer.TransferReference(instanceID, false);
        if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsRemapping())
            value.instanceID = instanceID;
    }
};

// One gathered source of one update.
struct ExternalForceSource
{
    static constexpr int16_t kWind = -1;
    Matrix4x4f localToWorld;
    int16_t kind = kWind; // kWind, or the field's ParticleForceFieldShape
    int16_t windMode = 0; // 0 directional, 1 spherical
    float windStrength = 0.0f;
    float windRadius = 0.0f;
    ParticleForceFieldParameters* parameters = nullptr; // one counted reference, force fields only
};

enum class ExternalForcesWindMode : int16_t
{
    Directional = 0,
    Spherical = 1,
};

// r^2 > d.d, d the per-axis distance of the centre beyond the box: touching is no intersection.
bool IntersectAABBSphere(const AABB& box, const Vector3f& centre, float radius);
// The wind strength at time: main * (1 + magnitude * (cos a + cos(0.375 a) + cos(0.05 a)) * 0.333),
// a = time * pi * frequency.
float PulsedWindStrength(float main, float magnitude, float frequency, float time);

// The parameter block a force-field component holds, as a slot the gathering may replace (copy on
// write); null for a component that is no force field. Installed by the module that provides the
// component; without it no force field acts.
using ParticleForceFieldParametersSlot = ParticleForceFieldParameters** (*)(Quarn::Component& field);
void SetParticleForceFieldParametersSlot(ParticleForceFieldParametersSlot slot);

class ExternalForcesModule final : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);

    // Disabled, multiplier constant 1, every layer by mask, the list emptied (its storage kept).
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ExternalForcesModule"; }

    // Main thread, before the update job: forceTime (the time since the level loaded) and one source a
    // wind (by mask) and a force field (by mask and by list, each field once) acting on the system,
    // appended in that order; the listed fields in the order of their first entry.
    void GatherSources(dynamic_array<ExternalForceSource>& sources, float& forceTime) const;

    // Every source of the list on [from, to) in list order: winds, and the fields whose cull sphere
    // meets the system's world bounds. Nothing when the multiplier's scalar is at most 0.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                const dynamic_array<ExternalForceSource>& sources, ParticleSystemParticles& particles, size_t from,
                size_t to, const float* deltaTimes) const;
    // Drops every field's reference (the last frees its block) and frees the list.
    static void ReleaseSources(dynamic_array<ExternalForceSource>& sources);

    MinMaxCurve multiplierCurve;
    int32_t influenceFilter = static_cast<int32_t>(ExternalForcesInfluence::LayerMask);
    ParticleInfluenceMask influenceMask;
    dynamic_array<ParticleForceFieldReference> influenceList;
};

template <class TransferFunction> void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    bool oldMultiplier = false;
    if constexpr (TransferFunction::IsSafeReading())
        oldMultiplier = transfer.IsVersionAtMost(1);
    if (oldMultiplier)
    {
        // Data of version 1 kept one constant; its value is taken as it is.
        float multiplier = 1.0f;
        transfer.Transfer(multiplier, "multiplier");
        multiplierCurve.Reset(MinMaxCurveState::Constant, multiplier);
    }
    else
        TransferClamped(transfer, multiplierCurve, "multiplierCurve", MinMaxCurveClamp::NonNegative);
    transfer.Transfer(influenceFilter, "influenceFilter");
    influenceFilter = std::clamp(influenceFilter, 0, static_cast<int32_t>(ExternalForcesInfluence::LayerMaskAndList));
    transfer.Transfer(influenceMask, "influenceMask");
    transfer.Transfer(influenceList, "influenceList");
    transfer.Align();
}
