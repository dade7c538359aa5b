#pragma once
// LightsModule: real scene lights carried by a share of a system's particles. The module keeps a pool
// of light records copied from a template Light, hands one to every particle chosen at its birth each
// update, places it at the particle with the particle's colour, alpha and size, and offers at most
// maxLights of them to the frame's light culling. One instance in every system's module block.
//
// Threads: PrepareUpdate and GatherVisibleLights on the main thread, Update on the system's update
// job; the lists are not locked (the job and the main thread never overlap on one system), the
// records' counts change atomically because the render side releases what culling took.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemModules;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;

namespace LightsModuleRandom
{
constexpr uint32_t kRange = 0xAAA0982Au;
constexpr uint32_t kIntensity = 0x5B5B290Au;
} // namespace LightsModuleRandom

// One light instance: its own counted record (the module's reference and any the render side took)
// and the link of the list it is in.
struct ParticleLight
{
    SharedLightData* data = nullptr;
    ParticleLight* previous = nullptr;
    ParticleLight* next = nullptr;
};

// What Update needs of the system besides the particles.
struct ParticleLightsContext
{
    bool simulationInWorld = false;
    Matrix4x4f localToWorld = Matrix4x4f::Identity;
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    bool meshParticles = false;                     // the renderer draws meshes (3D sizes use the cube root)
    const ParticleSystemModules* modules = nullptr; // the colour modules tint the light colour; none: untinted
};

class LightsModule final : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label);
    ~LightsModule() override;
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;

    // Disabled, ratio 0, random distribution, colour, range and intensity on, both curves constant 1,
    // 20 lights; the template reference and every instance released; the template light is kept.
    void Reset() override;

    // Version 1: "enabled", "ratio", "light", the four bools, "rangeCurve", "intensityCurve",
    // "maxLights". Ratio in [0, 1], curve constants and maxLights at least 0.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LightsModule"; }

    // What the bounds' size margin is scaled by: the template's range times the largest range
    // multiplier, at least 1 (1 without a template).
    float BoundsSizeFactor() const;
    // Whether the per-step size pass is needed (the range follows each particle's size).
    bool NeedsSizeEveryStep() const { return GetEnabled() && range; }

    // The birth generator from the system's random seed; the even distribution's remainder to 0.
    void Seed(const ParticleSystemReadOnlyState& settings);
    // Main thread, once per update: the template's record taken afresh; a different template light
    // drops every instance.
    void PrepareUpdate();
    // Sets each new particle's light bit, from fromIndex to the particle count (newCount of them were
    // born in this batch).
    void AssignToNewParticles(ParticleSystemParticles& particles, size_t fromIndex, size_t newCount);
    // Recycles unreferenced instances, then places one instance at every lit particle of [fromIndex,
    // toIndex).
    void Update(const ParticleLightsContext& context, const ParticleSystemParticles& particles, size_t fromIndex,
                size_t toIndex);
    // Offers the first maxLights instances that pass the culling mask and have a range and intensity
    // to out (one reference each). Returns how many instances were examined.
    size_t GatherVisibleLights(uint32_t cullingMask, dynamic_array<const SharedLightData*>& out);
    // Instances nobody but the module holds go back to the pool.
    void RecycleLights();
    // The template reference and every instance released.
    void Cleanup();

    size_t GetInUseCount() const { return CountList(m_InUse); }
    size_t GetPoolCount() const { return CountList(m_Pool); }
    const ParticleLight* GetFirstInUse() const { return m_InUse.first; }
    bool HasTemplate() const { return m_Template != nullptr; }

    PPtr<Light> light;
    float ratio = 0.0f;
    bool randomDistribution = true;
    bool color = true;
    bool range = true;
    bool intensity = true;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights = 20;

private:
    struct List
    {
        ParticleLight* first = nullptr;
        ParticleLight* last = nullptr;
    };
    static void Unlink(List& list, ParticleLight* node);
    static void Append(List& list, ParticleLight* node);
    static size_t CountList(const List& list);
    void ReleaseList(List& list);
    void ReleaseAllInstances();
    ParticleLight* TakeInstance();
    float NextRandom();

    MemLabelId m_Label;
    uint32_t m_Random[4] = {0, 1, 1812433254u, 1900727103u};
    float m_BirthAccumulator = 0.0f;
    List m_InUse;
    List m_Pool;
    const SharedLightData* m_Template = nullptr;
    int32_t m_TemplateID = 0;
};

template <class TransferFunction> void LightsModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferUnitInterval(transfer, ratio, "ratio");
    transfer.Transfer(light, "light");
    transfer.Transfer(randomDistribution, "randomDistribution");
    transfer.Transfer(color, "color");
    transfer.Transfer(range, "range");
    transfer.Transfer(intensity, "intensity");
    TransferClamped(transfer, rangeCurve, "rangeCurve", MinMaxCurveClamp::NonNegative);
    TransferClamped(transfer, intensityCurve, "intensityCurve", MinMaxCurveClamp::NonNegative);
    TransferNonNegative(transfer, maxLights, "maxLights");
}
