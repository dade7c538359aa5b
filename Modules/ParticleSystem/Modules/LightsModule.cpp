/*
 * Turns flagged particles into real lights copied from one template light. Seed starts the random
 * sequence, AssignToNewParticles flags which newborn particles are lit, PrepareUpdate takes hold
 * of the template's data, Update gives each flagged particle in its range an instance, and
 * GatherVisibleLights hands instances out by reference. PrepareUpdate has to come before the other
 * two per-frame steps, which do nothing useful without a template. Instances move between an
 * in-use list and a pool, and their reference count decides when one may be reused.
 */
#include "Modules/ParticleSystem/Modules/LightsModule.h"

#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/QuaternionRotation.h"

#include <bit>
#include <cmath>

namespace LightsModuleCpp
{
constexpr float kMinEmitterScale = 1e-5f;
constexpr float kMinDirection = 1e-5f;
constexpr float kMinOffered = 1e-6f;

bool IsAreaLight(int32_t type)
{
    return type == static_cast<int32_t>(LightType::kRectangle) || type == static_cast<int32_t>(LightType::kDisc);
}

// m_Range, or the area range of an area light.
float RangeValue(const SharedLightData& light)
{
    return IsAreaLight(light.m_Type) ? light.m_AreaRange : light.m_Range;
}

bool LinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}

// The settings a template change reaches every instance with at the next update.
void CopyTemplateSettings(const SharedLightData& from, SharedLightData& to)
{
    // Colour, intensity, range and matrices are absent because Update works them out per particle.
    // Pooled instances are not copied from the template again, so a setting missing from this list
    // would keep its old value in them.
    to.m_Type = from.m_Type;
    to.m_CullingMask = from.m_CullingMask;
    to.m_SpotAngle = from.m_SpotAngle;
    to.m_CotanHalfSpotAngle = from.m_CotanHalfSpotAngle;
    to.m_InvCosHalfSpotAngle = from.m_InvCosHalfSpotAngle;
    to.m_Shadows = from.m_Shadows;
    to.m_Cookie = from.m_Cookie;
    to.m_HasCookie = from.m_HasCookie;
    to.m_CookieRecord = from.m_CookieRecord;
    to.m_DrawHalo = from.m_DrawHalo;
    to.m_ColorTemperature = from.m_ColorTemperature;
    to.m_UseColorTemperature = from.m_UseColorTemperature;
    to.m_BounceIntensity = from.m_BounceIntensity;
}
} // namespace LightsModuleCpp

LightsModule::LightsModule(MemLabelId label) : rangeCurve(label), intensityCurve(label), m_Label(label)
{
    Reset();
}

LightsModule::~LightsModule()
{
    Cleanup();
}

void LightsModule::Reset()
{
    SetEnabled(false);
    ratio = 0.0f;
    randomDistribution = true;
    color = true;
    range = true;
    intensity = true;
    rangeCurve.Reset(MinMaxCurveState::Constant, 1.0f);
    intensityCurve.Reset(MinMaxCurveState::Constant, 1.0f);
    maxLights = 20;
    m_BirthAccumulator = 0.0f;
    Cleanup();
}

void LightsModule::Cleanup()
{
    if (m_Template != nullptr)
        m_Template->Release();
    m_Template = nullptr;
    m_TemplateID = 0;
    ReleaseAllInstances();
}

// Never below 1, also without a template. A template range of 10 with a curve maximum of 2 gives
// 20; with a maximum of 0.05 the product 0.5 is raised to 1.
float LightsModule::BoundsSizeFactor() const
{
    if (m_Template == nullptr)
        return 1.0f;
    return std::max(LightsModuleCpp::RangeValue(*m_Template) * MaxCurveValue(rangeCurve), 1.0f);
}

void LightsModule::Seed(const ParticleSystemReadOnlyState& settings)
{
    m_Random[0] = settings.randomSeed;
    // Each word follows from the one before with unsigned wrap-around. The + 1 means a seed of 0
    // still yields a nonzero second word; an all-zero state would make NextRandom return 0 for
    // ever.
    for (int k = 1; k < 4; ++k)
        m_Random[k] = m_Random[k - 1] * 1812433253u + 1u;
    m_BirthAccumulator = 0.0f;
}

// A four-word xorshift step whose low 23 bits are scaled to a float. Both ends are reachable:
// 0x7FFFFF times the scale rounds to exactly 1.
float LightsModule::NextRandom()
{
    static constexpr float kScale = std::bit_cast<float>(0x34000001u);
    const uint32_t t = m_Random[0] ^ (m_Random[0] << 11);
    m_Random[0] = m_Random[1];
    m_Random[1] = m_Random[2];
    m_Random[2] = m_Random[3];
    m_Random[3] = m_Random[3] ^ (m_Random[3] >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(m_Random[3] & 0x7FFFFFu) * kScale;
}

void LightsModule::PrepareUpdate()
{
    if (m_Template != nullptr)
        m_Template->Release();
    m_Template = nullptr;
    const Light* source = light.Resolve();
    // The instances and m_TemplateID stay, so the same light coming back finds its pool again.
    if (source == nullptr)
        return;
    const SharedLightData& data = source->GetLightData();
    data.AddRef();
    m_Template = &data;
    // Instances are copies of the light they were made from, so a different light discards them
    // all. Edits to the same light keep them and arrive through CopyTemplateSettings.
    if (source->GetInstanceID() != m_TemplateID)
    {
        ReleaseAllInstances();
        m_TemplateID = source->GetInstanceID();
    }
}

void LightsModule::AssignToNewParticles(ParticleSystemParticles& particles, size_t fromIndex, size_t newCount)
{
    particles.EnableLights();
    const size_t count = particles.Count();
    for (size_t i = fromIndex; i < count; ++i)
    {
        bool lit = false;
        // NextRandom can return 0, so without the first test a ratio of 0 could still light a
        // particle. At ratio 0 no number is drawn.
        if (randomDistribution)
            lit = ratio != 0.0f && NextRandom() <= ratio;
        else if (i - fromIndex < newCount)
        {
            // Spreads lights evenly over births: at ratio 0.4 the sum runs 0.4, 0.8, 1.2, so the
            // third particle is lit and 0.2 carries over, also into the next call.
            m_BirthAccumulator += ratio;
            if (m_BirthAccumulator >= 1.0f)
            {
                lit = true;
                m_BirthAccumulator -= 1.0f;
            }
        }
        particles.lightFlags.Set(i, lit);
    }
}

// A node without a neighbour is at an end of the list, so the list's own pointer moves instead.
// The list passed must be the one holding the node.
void LightsModule::Unlink(List& list, ParticleLight* node)
{
    (node->previous != nullptr ? node->previous->next : list.first) = node->next;
    (node->next != nullptr ? node->next->previous : list.last) = node->previous;
    node->previous = node->next = nullptr;
}

void LightsModule::Append(List& list, ParticleLight* node)
{
    node->previous = list.last;
    node->next = nullptr;
    (list.last != nullptr ? list.last->next : list.first) = node;
    list.last = node;
}

size_t LightsModule::CountList(const List& list)
{
    size_t n = 0;
    for (const ParticleLight* node = list.first; node != nullptr; node = node->next)
        ++n;
    return n;
}

void LightsModule::ReleaseList(List& list)
{
    while (ParticleLight* node = list.first)
    {
        Unlink(list, node);
        // The render side may still hold the record: the last release frees it.
        node->data->Release();
        QUARN_DELETE(node, m_Label);
    }
}

void LightsModule::ReleaseAllInstances()
{
    ReleaseList(m_InUse);
    ReleaseList(m_Pool);
}

void LightsModule::RecycleLights()
{
    for (ParticleLight* node = m_InUse.first; node != nullptr;)
    {
        // Read before the move, because Append clears the node's next pointer.
        ParticleLight* next = node->next;
        // A count of 1 is the node's own reference. Records that GatherVisibleLights handed out
        // and that are still held stay in use, so their values are not overwritten under the
        // holder.
        if (node->data->GetRefCount() == 1)
        {
            Unlink(m_InUse, node);
            Append(m_Pool, node);
        }
        node = next;
    }
}

// A pooled node still carries its last particle's values, so the caller must set every
// per-particle field. The template is needed only when the pool is empty.
ParticleLight* LightsModule::TakeInstance()
{
    ParticleLight* node = m_Pool.first;
    if (node != nullptr)
        Unlink(m_Pool, node);
    else
    {
        node = QUARN_NEW(ParticleLight, m_Label);
        node->data = SharedLightData::CreateCopy(*m_Template, m_Label);
        node->data->m_OwnerID = TakeNextRuntimeInstanceID();
    }
    Append(m_InUse, node);
    return node;
}

void LightsModule::Update(const ParticleLightsContext& context, const ParticleSystemParticles& particles,
                          size_t fromIndex, size_t toIndex)
{
    using namespace LightsModuleCpp;
    RecycleLights();
    if (m_Template == nullptr || !particles.lightFlags.IsAllocated())
        return;
    toIndex = std::min({toIndex, particles.Count(), particles.lightFlags.Size()});
    const SharedLightData& source = *m_Template;
    const Matrix4x4f& m = context.simulationInWorld ? Matrix4x4f::Identity : context.localToWorld;
    const Vector3f& s = context.emitterScale;
    // The geometric mean of the axes: scales 2, 4 and 1 give 2. The absolute value covers mirrored
    // emitters, and the floor keeps a flattened one above 0.
    const float scale = std::max(kMinEmitterScale, std::cbrt(std::fabs(s.x * s.y * s.z)));
    const float* sizes[3];
    GetParticleSizeArrays(particles, sizes);

    // The visible colours of the range, through the colour modules.
    dynamic_array<ColorRGBA32> colors(kMemTempJobAlloc);
    if ((color || intensity) && fromIndex < toIndex)
    {
        // The whole array is copied, not just the range, so that particle indices address it
        // directly.
        colors.assign(particles.color.begin(), particles.color.end());
        if (context.modules != nullptr)
            context.modules->TintColors(particles, colors.data());
    }

    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        if (!particles.lightFlags.Get(i))
            continue;
        SharedLightData& target = *TakeInstance()->data;
        const Vector3f p = m.MultiplyPoint3(
            Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]));
        Matrix4x4f lightToWorld;
        if (source.m_Type == static_cast<int32_t>(LightType::kPoint))
            lightToWorld.SetTranslate(p);
        else
        {
            Vector3f d(particles.velocity[0][i] + particles.animatedVelocity[0][i],
                       particles.velocity[1][i] + particles.animatedVelocity[1][i],
                       particles.velocity[2][i] + particles.animatedVelocity[2][i]);
            const float length = Magnitude(d);
            // A particle almost at rest has no usable direction and points along x.
            d = length > kMinDirection ? d / length : Vector3f(1.0f, 0.0f, 0.0f);
            const Vector3f w = m.MultiplyVector3(d);
            Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
            // The look rotation can fail with y as the up vector, as for a vertical direction; x
            // then serves instead.
            if (!LookRotationToQuaternion(w, Vector3f(0.0f, 1.0f, 0.0f), &rotation))
                LookRotationToQuaternion(w, Vector3f(1.0f, 0.0f, 0.0f), &rotation);
            lightToWorld.SetTR(p, rotation);
        }
        Matrix4x4f worldToLight;
        InvertAffineMatrix(lightToWorld, &worldToLight);
        target.UpdateMatrices(lightToWorld, worldToLight);

        const float startLifetime = 1.0f / particles.invStartLifetime[i];
        // An inverse lifetime of 0 gives infinity here, and such a particle reads the curves at
        // age 0. Otherwise a stored age of 50 becomes 0.5.
        const float age = std::isfinite(startLifetime) && startLifetime != 0.0f ? particles.age[i] * 0.01f : 0.0f;
        const uint32_t seed = particles.randomSeed[i];
        const float rangeValue = rangeCurve.Evaluate(age, ParticleRandom01(seed, LightsModuleRandom::kRange));
        const float intensityValue =
            intensityCurve.Evaluate(age, ParticleRandom01(seed, LightsModuleRandom::kIntensity));

        target.m_Color = source.m_Color;
        // Template intensity 2, curve value 0.5 and alpha 51 give 2 * 0.5 * 0.2 = 0.2.
        target.m_Intensity = intensityValue * source.m_Intensity;
        if (color || intensity)
        {
            const ColorRGBA32 c = colors[i];
            if (color)
                target.m_Color = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            if (intensity)
                target.m_Intensity *= c.a / 255.0f;
        }

        float base = RangeValue(source);
        if (range)
            base *= CombinedParticleSize(sizes, i, particles.usesSize3D, context.meshParticles);
        // With scale 2, curve value 0.5, template range 10 and particle size 0.3 the range is 3.
        target.m_Range = scale * rangeValue * base;
        CopyTemplateSettings(source, target);
    }
}

// Returns how many instances were examined, not how many were appended. Each appended record
// carries an extra reference that keeps it out of the pool until released.
size_t LightsModule::GatherVisibleLights(uint32_t cullingMask, dynamic_array<const SharedLightData*>& out)
{
    using namespace LightsModuleCpp;
    if (m_Template == nullptr || !LightCulling::IsLightCullable(*m_Template, cullingMask))
        return 0;
    const bool linear = LinearIntensity();
    size_t examined = 0;
    for (ParticleLight* node = m_InUse.first; node != nullptr; node = node->next)
    {
        // Instances skipped below as too dim or too small also count towards maxLights.
        if (static_cast<int32_t>(examined) >= maxLights)
            break;
        ++examined;
        SharedLightData& instance = *node->data;
        if (instance.m_Range < kMinOffered || instance.m_Intensity < kMinOffered)
            continue;
        // The record's derived values (final colour, GPU record, area range) from what Update set.
        instance.Precalc(linear);
        instance.AddRef();
        out.push_back(&instance);
    }
    return examined;
}
