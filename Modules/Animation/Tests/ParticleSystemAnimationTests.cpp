// Clips animating particle systems by attribute name: the binding cache resolves the names through the particle
// systems' custom binding 27 (unknown names and object-reference curves stay unbound), and an animator playing a
// rate curve makes the system emit what the curve's integral gives, frame by frame and the same on every run.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Tests/AnimatorTestFixture.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ParticleSystemAnimationTests
{
constexpr float kStep = 1.0f / 60.0f;
constexpr int kFrames = 150;
constexpr float kRampSeconds = 2.0f;
constexpr float kRampRate = 40.0f;

class ParticleSystemAnimationTest : public AnimatorTestFixtures::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        ASSERT_NE(ParticleSystemPropertyBindings::Get(), nullptr) << "registered once the animation module exists";
        m_Object = &MakeGameObject("Arrival");
        m_System = static_cast<::ParticleSystem*>(AddComponent(*m_Object, ::ParticleSystem::GetTypeStatic()));
        ASSERT_NE(m_System, nullptr);
    }

    // A loop of long-lived particles from the emitter's centre, emitting nothing until animated.
    void PrepareEffect()
    {
        ParticleSystemReadOnlyState& settings = m_System->EditSettings();
        settings.lengthInSec = 10.0f;
        settings.looping = true;
        settings.prewarm = false;
        settings.startDelay.Reset(MinMaxCurveState::Constant, 0.0f);
        ParticleSystemModules& modules = m_System->GetModules();
        modules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 20.0f);
        modules.initialModule.maxNumParticles = 100000;
        modules.shapeModule.SetEnabled(false);
        m_System->GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
        m_System->GetEmission().burstCount = 0;
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    }

    GameObject* m_Object = nullptr;
    ::ParticleSystem* m_System = nullptr;
};

TEST_F(ParticleSystemAnimationTest, TheCacheResolvesParticleAttributesThroughBinding27)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    const TypeRecord* type = ::ParticleSystem::GetTypeStatic();
    struct Case
    {
        const char* attribute;
        bool reference;
        bool binds;
    };
    const Case cases[] = {
        {"ColorBySpeedModule.enabled", false, true},
        {"EmissionModule.rateOverTime.scalar", false, true},
        {"looping", false, true},
        {"EmissionModule.rateOverTime", false, false},
        {"EmissionModule.rateOverTime.scalar", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding binding;
        cache->GenerateBinding("", type, PPtr<Object>(), c.attribute, c.reference, binding);
        BoundCurve bound;
        const char* valueType = cache->BindGeneric(binding, *m_Object->QueryTransform(), bound);
        if (!c.binds)
        {
            EXPECT_EQ(binding.customType, 0);
            EXPECT_EQ(binding.attribute, ComputeCRC32(c.attribute, std::strlen(c.attribute)))
                << "an unknown name keeps its CRC-32";
            EXPECT_EQ(valueType, nullptr);
            continue;
        }
        EXPECT_EQ(binding.customType, ParticleSystemPropertyBinding::kBindingKind);
        ASSERT_NE(valueType, nullptr);
        EXPECT_EQ(bound.customBinding, ParticleSystemPropertyBindings::Get());
        EXPECT_EQ(bound.targetObject, m_System);
    }

    GenericBinding binding;
    cache->GenerateBinding("", type, PPtr<Object>(), "NoiseModule.octaveScale", false, binding);
    BoundCurve bound;
    ASSERT_NE(cache->BindGeneric(binding, *m_Object->QueryTransform(), bound), nullptr);
    SetBoundFloatValue(bound, 9.0f);
    EXPECT_EQ(m_System->GetModules().noiseModule.octaveScale, 4.0f) << "written through the setting's clamp";
    EXPECT_EQ(GetBoundFloatValue(bound), 4.0f);
}

// The rate rises from 0 to 40 a second over 2 s, then holds: 10 t^2 particles by time t within the ramp.
float EmittedByTime(float t)
{
    const float slope = kRampRate / kRampSeconds;
    if (t <= kRampSeconds)
        return 0.5f * slope * t * t;
    return 0.5f * slope * kRampSeconds * kRampSeconds + kRampRate * (t - kRampSeconds);
}

TEST_F(ParticleSystemAnimationTest, AnAnimatedRateMakesTheSystemEmitTheCurvesIntegral)
{
    PrepareEffect();
    AnimationCurveTpl<float> ramp(kMemAnimation);
    KeyframeTpl<float> first(0.0f, 0.0f), last(kRampSeconds, kRampRate);
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = kRampRate / kRampSeconds;
    ramp.m_Curve.push_back(first);
    ramp.m_Curve.push_back(last);
    AnimationClip& clip = Make<AnimationClip>("ArrivalRamp");
    clip.AddFloatCurve(ramp, "", ::ParticleSystem::GetTypeStatic(), "EmissionModule.rateOverTime.scalar");
    EnsureClipBuilt(clip);
    AnimatorController& controller = Make<AnimatorController>("Arrival");
    const int32_t layer = controller.AddLayer("Base");
    AnimatorStateSettings state;
    state.clip = &clip;
    controller.AddState(layer, "Ramp", state);
    ::Animator& animator = *static_cast<::Animator*>(AddComponent(*m_Object, ::Animator::GetTypeStatic()));
    animator.SetRuntimeAnimatorController(&controller);

    // The frame's animation slot: the director's two animation stages over one step.
    DirectorManager& director = GetDirectorManager();
    auto animate = [&](float delta) {
        director.ProcessCommands();
        DirectorFrameTimes times;
        times.m_ScaledDelta = delta;
        times.m_UnscaledDelta = delta;
        times.m_FixedDelta = delta;
        director.SampleTime(times);
        director.RunPhase(DirectorPhase::kUpdateAnimationBegin);
        director.RunPhase(DirectorPhase::kUpdateAnimationEnd);
    };
    auto run = [&] {
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        // A time reset an earlier test left pending would skip the first delta of one run only.
        GetGlobalCallbacks().afterTimeReset.Invoke();
        animator.Play(AnimatorTestFixtures::Hash("Ramp"), 0, 0.0f);
        animate(0.0f);
        m_System->Simulate(0.0f, ParticleSystemSimulateFlags::kRestart);
        std::vector<size_t> counts;
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            // The frame's rate is the curve at the frame's start, held over the step.
            m_System->Simulate(kStep, 0);
            animate(kStep);
            counts.push_back(m_System->GetParticleCount());
        }
        return counts;
    };
    const std::vector<size_t> counts = run();
    ASSERT_EQ(counts.size(), static_cast<size_t>(kFrames));
    // Holding each frame's rate over its step lags the integral by half a step of the rate's rise, at most
    // 1/3 of a particle by the ramp's end; the count is whole particles, the fraction carried (and float
    // rounding a thousandth).
    const float lag = 0.5f * (kRampRate / kRampSeconds) * kStep * kRampSeconds + 1e-3f;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        SCOPED_TRACE(frame);
        const float expected = EmittedByTime(static_cast<float>(frame) * kStep);
        EXPECT_NEAR(static_cast<float>(counts[frame - 1]), expected, 1.0f + lag);
    }
    EXPECT_NEAR(m_System->GetEmission().rateOverTime.GetScalar(), kRampRate, 1e-3f);
    EXPECT_EQ(run(), counts) << "the same on every run";
}
} // namespace ParticleSystemAnimationTests
