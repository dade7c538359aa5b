// The lights module: its stored form, which new particles get a light, how an instance follows its
// particle (place, direction, colour, intensity, range), the pool and the template's changes, the
// gathering budget, and the lights' way into a frame's light culling.
#include "Modules/ParticleSystem/Modules/LightsModule.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightHooks.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace LightsModuleTestsDetail
{
// A template light on no game object, destroyed with the fixture.
class LightsModuleTest : public testing::Test
{
protected:
    void TearDown() override
    {
        m_Module.Cleanup();
        for (Light* light : m_Lights)
            DestroySingleObject(light);
    }
    Light& MakeTemplate(LightType type)
    {
        Light* light = Object::Produce<Light>();
        light->Reset();
        light->SetType(type);
        light->SetRange(10.0f);
        light->SetIntensity(2.0f);
        light->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        m_Lights.push_back(light);
        return *light;
    }
    // count particles at rest at (i, 0, 0), white at half alpha, half way through their 2 s life.
    void MakeParticles(size_t count)
    {
        m_Particles.Reserve(count + ParticleSystemParticles::kCapacityGranule);
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            m_Particles.age[i] = 50.0f;
            m_Particles.invStartLifetime[i] = 0.5f;
            m_Particles.randomSeed[i] = static_cast<uint32_t>(7 * i + 3);
            m_Particles.color[i] = ColorRGBA32(255, 255, 255, 128);
            m_Particles.startSize[0][i] = 1.0f;
            for (int c = 0; c < 3; ++c)
            {
                m_Particles.position[c][i] = c == 0 ? static_cast<float>(i) : 0.0f;
                m_Particles.velocity[c][i] = 0.0f;
                m_Particles.animatedVelocity[c][i] = 0.0f;
            }
        }
    }
    void Use(Light& light, float ratio = 1.0f)
    {
        m_Module.SetEnabled(true);
        m_Module.light = &light;
        m_Module.ratio = ratio;
        m_Module.PrepareUpdate();
    }
    // Every particle lit, then one update over all of them.
    void LightAllAndUpdate(const ParticleLightsContext& context = {})
    {
        m_Module.AssignToNewParticles(m_Particles, 0, m_Particles.Count());
        m_Module.Update(context, m_Particles, 0, m_Particles.Count());
    }
    const SharedLightData& Instance(size_t k) const
    {
        const ParticleLight* node = m_Module.GetFirstInUse();
        for (size_t i = 0; i < k; ++i)
            node = node->next;
        return *node->data;
    }
    size_t LitCount() const
    {
        size_t lit = 0;
        for (size_t i = 0; i < m_Particles.Count(); ++i)
            lit += m_Particles.lightFlags.Get(i) ? 1 : 0;
        return lit;
    }

    LightsModule m_Module{kMemParticles};
    ParticleSystemParticles m_Particles;
    std::vector<Light*> m_Lights;
};
} // namespace LightsModuleTestsDetail

using namespace LightsModuleTestsDetail;

TEST_F(LightsModuleTest, StoredFormClampsAndKeepsTheTemplate)
{
    Light& light = MakeTemplate(LightType::kPoint);
    LightsModule written(kMemParticles);
    written.SetEnabled(true);
    written.light = &light;
    written.ratio = 1.5f;
    written.maxLights = -3;
    written.color = false;
    written.rangeCurve.Reset(MinMaxCurveState::Constant, -2.0f);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    LightsModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.light.GetInstanceID(), light.GetInstanceID());
    EXPECT_EQ(read.ratio, 1.0f);
    EXPECT_EQ(read.maxLights, 0);
    EXPECT_FALSE(read.color);
    EXPECT_TRUE(read.range);
    EXPECT_EQ(read.rangeCurve.GetScalar(), 0.0f);
    // Reset leaves the template light where it was.
    read.Reset();
    EXPECT_EQ(read.light.GetInstanceID(), light.GetInstanceID());
    EXPECT_EQ(read.maxLights, 20);
}

TEST_F(LightsModuleTest, RatioChoosesTheLitParticlesAtBirth)
{
    struct Case
    {
        bool random;
        float ratio;
        size_t lit;
    };
    const Case cases[] = {{true, 0.0f, 0}, {true, 1.0f, 16}, {false, 0.0f, 0}, {false, 1.0f, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "random " << c.random << ", ratio " << c.ratio);
        MakeParticles(16);
        m_Module.Reset();
        m_Module.randomDistribution = c.random;
        m_Module.ratio = c.ratio;
        m_Module.AssignToNewParticles(m_Particles, 0, 16);
        EXPECT_EQ(LitCount(), c.lit);
    }

    // Even at a quarter: every fourth new particle, the remainder carried from one batch to the next.
    MakeParticles(0);
    m_Module.Reset();
    m_Module.randomDistribution = false;
    m_Module.ratio = 0.25f;
    std::vector<bool> lit;
    for (size_t batch : {3u, 2u, 6u, 1u})
    {
        const size_t from = m_Particles.Count();
        m_Particles.Resize(from + batch);
        m_Module.AssignToNewParticles(m_Particles, from, batch);
        for (size_t i = from; i < from + batch; ++i)
            lit.push_back(m_Particles.lightFlags.Get(i));
    }
    const std::vector<bool> expected = {false, false, false, true, false, false, false, true,
                                        false, false, false, true};
    EXPECT_EQ(lit, expected);

    // The random draws follow the seed: two seeded alike choose alike.
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 1234;
    LightsModule a(kMemParticles), b(kMemParticles);
    a.ratio = b.ratio = 0.5f;
    a.Seed(settings);
    b.Seed(settings);
    MakeParticles(64);
    a.AssignToNewParticles(m_Particles, 0, 64);
    std::vector<bool> first;
    for (size_t i = 0; i < 64; ++i)
        first.push_back(m_Particles.lightFlags.Get(i));
    b.AssignToNewParticles(m_Particles, 0, 64);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(m_Particles.lightFlags.Get(i), first[i]);
    EXPECT_GT(LitCount(), 16u);
    EXPECT_LT(LitCount(), 48u);
}

TEST_F(LightsModuleTest, AnInstanceFollowsItsParticle)
{
    Light& spot = MakeTemplate(LightType::kSpot);
    Use(spot);
    MakeParticles(2);
    m_Particles.velocity[1][1] = 3.0f; // particle 1 rises
    // The emitter turned a quarter about y: its x axis points along world -z.
    ParticleLightsContext local;
    local.localToWorld.SetTR(Vector3f(0.0f, 5.0f, 0.0f), Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    LightAllAndUpdate(local);
    ASSERT_EQ(m_Module.GetInUseCount(), 2u);
    const SharedLightData& atRest = Instance(0);
    const Vector3f forward = atRest.GetForward();
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, -1.0f, 1e-5f);
    EXPECT_NEAR(atRest.GetPosition().y, 5.0f, 1e-5f);
    EXPECT_NEAR(Instance(1).GetForward().y, 1.0f, 1e-5f);
    EXPECT_NEAR(Instance(1).GetPosition().z, -1.0f, 1e-5f); // particle 1 sits at local x 1

    // Simulated in world space the emitter's matrix is left out: at rest the light looks along world x.
    ParticleLightsContext world = local;
    world.simulationInWorld = true;
    m_Module.Update(world, m_Particles, 0, 2);
    EXPECT_NEAR(Instance(0).GetForward().x, 1.0f, 1e-5f);
    EXPECT_NEAR(Instance(1).GetPosition().x, 1.0f, 1e-5f);
}

TEST_F(LightsModuleTest, ColourIntensityAndRangeComeFromTheParticle)
{
    Light& point = MakeTemplate(LightType::kPoint);
    Use(point);
    MakeParticles(1);
    m_Particles.color[0] = ColorRGBA32(255, 0, 51, 128);

    // Colour off, intensity on: the template's colour, faded with the particle's alpha.
    m_Module.color = false;
    LightAllAndUpdate();
    EXPECT_EQ(Instance(0).m_Color, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(Instance(0).m_Intensity, 2.0f * 128.0f / 255.0f);
    // Colour on, intensity off: the particle's colour at the template's intensity.
    m_Module.color = true;
    m_Module.intensity = false;
    m_Module.intensityCurve.Reset(MinMaxCurveState::Constant, 3.0f);
    m_Module.Update({}, m_Particles, 0, 1);
    EXPECT_FLOAT_EQ(Instance(0).m_Color.r, 1.0f);
    EXPECT_FLOAT_EQ(Instance(0).m_Color.b, 0.2f);
    EXPECT_FLOAT_EQ(Instance(0).m_Intensity, 6.0f);

    // Range by size: three-axis sizes (2, 4, 8) scale by sqrt(8) for billboards, cbrt(64) for meshes.
    m_Particles.EnableSize3D();
    const float sizes[3] = {2.0f, 4.0f, 8.0f};
    for (int c = 0; c < 3; ++c)
        m_Particles.startSize[c][0] = sizes[c];
    m_Module.rangeCurve.Reset(MinMaxCurveState::Constant, 0.5f);
    ParticleLightsContext context;
    context.emitterScale = Vector3f(2.0f, 2.0f, 2.0f);
    m_Module.Update(context, m_Particles, 0, 1);
    EXPECT_FLOAT_EQ(Instance(0).m_Range, 2.0f * 0.5f * 10.0f * std::sqrt(8.0f));
    context.meshParticles = true;
    m_Module.Update(context, m_Particles, 0, 1);
    EXPECT_FLOAT_EQ(Instance(0).m_Range, 2.0f * 0.5f * 10.0f * 4.0f);
    m_Module.range = false;
    m_Module.Update(context, m_Particles, 0, 1);
    EXPECT_FLOAT_EQ(Instance(0).m_Range, 2.0f * 0.5f * 10.0f);
}

TEST_F(LightsModuleTest, InstancesArePooledAndATemplateChangeDropsThem)
{
    Light& first = MakeTemplate(LightType::kSpot);
    Use(first);
    MakeParticles(3);
    LightAllAndUpdate();
    ASSERT_EQ(m_Module.GetInUseCount(), 3u);
    const SharedLightData* held = &Instance(0);
    held->AddRef(); // the render side still draws it
    m_Module.Update({}, m_Particles, 0, 1);
    // The held one stays out of the pool, another serves the particle, the third waits in the pool.
    EXPECT_EQ(m_Module.GetInUseCount(), 2u);
    EXPECT_EQ(m_Module.GetPoolCount(), 1u);
    EXPECT_EQ(&Instance(0), held);
    held->Release();
    m_Module.RecycleLights();
    EXPECT_EQ(m_Module.GetInUseCount(), 0u);
    EXPECT_EQ(m_Module.GetPoolCount(), 3u);

    // A setting of the same template reaches the instances at the next update.
    first.SetSpotAngle(50.0f);
    m_Module.PrepareUpdate();
    m_Module.Update({}, m_Particles, 0, 3);
    EXPECT_EQ(m_Module.GetPoolCount(), 0u);
    EXPECT_EQ(Instance(2).m_SpotAngle, 50.0f);
    // Another template light drops every instance.
    Light& second = MakeTemplate(LightType::kPoint);
    m_Module.light = &second;
    m_Module.PrepareUpdate();
    EXPECT_EQ(m_Module.GetInUseCount(), 0u);
    EXPECT_EQ(m_Module.GetPoolCount(), 0u);
    m_Module.Update({}, m_Particles, 0, 3);
    EXPECT_EQ(Instance(0).m_Type, static_cast<int32_t>(LightType::kPoint));
    // Without a template light nothing is placed.
    m_Module.light = PPtr<Light>();
    m_Module.PrepareUpdate();
    m_Module.Update({}, m_Particles, 0, 3);
    EXPECT_EQ(m_Module.GetInUseCount(), 0u);
}

TEST_F(LightsModuleTest, GatheringExaminesAtMostMaxLights)
{
    Light& point = MakeTemplate(LightType::kPoint);
    Use(point);
    MakeParticles(30);
    m_Particles.color[4] = ColorRGBA32(255, 255, 255, 0); // no intensity: examined, not offered
    LightAllAndUpdate();
    dynamic_array<const SharedLightData*> offered(kMemTempAlloc);
    EXPECT_EQ(m_Module.GatherVisibleLights(~0u, offered), 20u);
    EXPECT_EQ(offered.size(), 19u);
    for (const SharedLightData* light : offered)
    {
        EXPECT_EQ(light->GetRefCount(), 2);
        light->Release();
    }
    offered.clear();
    // A mask the template does not share, or a budget of 0: nothing.
    point.SetCullingMask(1u << 3);
    m_Module.PrepareUpdate();
    EXPECT_EQ(m_Module.GatherVisibleLights(1u << 4, offered), 0u);
    m_Module.maxLights = 0;
    EXPECT_EQ(m_Module.GatherVisibleLights(~0u, offered), 0u);
    EXPECT_TRUE(offered.empty());
}

namespace LightsModuleTestsDetail
{
// A camera at the origin looking down -z.
void MakeView(CullResults& results)
{
    SceneCullingParameters& parameters = results.parameters;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    parameters.worldToClipMatrix = projection;
    Vector4f planes[6];
    ExtractProjectionPlanes(projection, planes);
    for (int p = 0; p < 6; ++p)
        parameters.cullingPlanes[p] = planes[p];
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~0u;
    parameters.sceneCullingMask = ~0ull;
    parameters.position = Vector3f(0.0f, 0.0f, 0.0f);
}

bool Lists(const ActiveLights& lights, const SharedLightData* light)
{
    for (const ActiveLight& record : lights.lights)
        if (record.light == light)
            return true;
    return false;
}
} // namespace LightsModuleTestsDetail

TEST_F(ParticleSystemObjectTest, ParticleLightsReachTheLightCullingWhenInView)
{
    Light* light = Object::Produce<Light>();
    light->Reset();
    light->SetType(LightType::kPoint);
    light->SetRange(1.0f);
    LightsModule& lights = m_System->GetModules().lightsModule;
    lights.SetEnabled(true);
    lights.light = light;
    lights.ratio = 1.0f;
    m_System->GetModules().shapeModule.SetEnabled(false);
    m_System->GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 0.0f);
    m_System->Play(false);
    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep);
    m_System->AddToLiveList(); // as a playing world lists it
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    ASSERT_GT(lights.GetInUseCount(), 0u);
    EXPECT_TRUE(IsParticleLightSourceRegistered());
    const SharedLightData* instance = lights.GetFirstInUse()->data;

    // The particles sit at the emitter: 10 units in front of the camera, then behind it.
    for (float z : {-10.0f, 10.0f})
    {
        SCOPED_TRACE(z);
        Matrix4x4f& toWorld = m_System->GetState().localToWorld;
        toWorld.SetTranslate(Vector3f(0.0f, 0.0f, z));
        lights.Update(ParticleSystem::LightsContext(ParticleSystemUpdateData(m_System, &m_System->GetSettings(),
                                                                             &m_System->GetState(), 0.0f, 0)),
                      m_System->GetParticles(), 0, m_System->GetParticleCount());
        CullResults results;
        MakeView(results);
        LightHooks::CullLights(results);
        SyncFence(results.activeLightsFence);
        EXPECT_EQ(Lists(results.activeLights, instance), z < 0.0f);
    }
    m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    lights.Cleanup();
    DestroySingleObject(light);
}
