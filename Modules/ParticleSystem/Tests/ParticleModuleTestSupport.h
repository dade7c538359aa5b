#pragma once
// Buffers and settings for the per-module update tests: a buffer of random live particles, and one
// curve setting for each four-particle kernel.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Logging/LogSink.h"

#include <random>
#include <string>
#include <vector>

namespace ParticleModuleTestSupport
{
using ParticleCurveTestSupport::Key;

// The messages logged while it lives, in order (Messages, emptied when one is made).
struct LogCapture
{
    LogCapture() : previous(GetLogSink())
    {
        Messages().clear();
        SetLogSink([](const LogEntry& entry) { Messages().emplace_back(entry.message); });
    }
    ~LogCapture() { SetLogSink(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    LogSinkFunction previous;
};

inline void SetKeys(AnimationCurve& curve, std::vector<Keyframe> keys)
{
    curve.Assign(keys.data(), keys.size());
}

// A setting evaluated by the given kernel; the curves dip below zero so that clamps show.
inline void MakeCurveFor(MinMaxCurveKernel kernel, MinMaxCurve& value)
{
    switch (kernel)
    {
    case MinMaxCurveKernel::Constant:
        value.Reset(MinMaxCurveState::Constant, 1.75f);
        break;
    case MinMaxCurveKernel::TwoConstants:
        value.Reset(MinMaxCurveState::TwoConstants, 2.5f);
        value.SetMinScalar(-0.5f);
        break;
    case MinMaxCurveKernel::Curve:
    case MinMaxCurveKernel::TwoCurves:
        value.Reset(kernel == MinMaxCurveKernel::Curve ? MinMaxCurveState::Curve : MinMaxCurveState::TwoCurves, 2.0f);
        SetKeys(value.EditMaxCurve(), {Key(0.0f, 1.0f, 0.0f, -3.0f), Key(1.0f, -0.25f, 1.0f, 0.0f)});
        if (kernel == MinMaxCurveKernel::TwoCurves)
            SetKeys(value.EditMinCurve(), {Key(0.0f, -0.5f), Key(0.4f, 0.5f), Key(1.0f, 0.1f)});
        value.SetPolynomialValid(value.RebuildOptimizedCurves());
        break;
    case MinMaxCurveKernel::KeyframeCurves:
        value.Reset(MinMaxCurveState::TwoCurves, 1.5f);
        SetKeys(value.EditMaxCurve(),
                {Key(0.0f, 0.0f), Key(0.2f, 1.0f), Key(0.4f, -1.0f), Key(0.6f, 1.0f), Key(0.8f, -1.0f), Key(1.0f, 0.5f)});
        SetKeys(value.EditMinCurve(), {Key(0.0f, -1.0f), Key(1.0f, 1.0f)});
        value.SetPolynomialValid(value.RebuildOptimizedCurves());
        break;
    }
}

inline constexpr MinMaxCurveKernel kAllKernels[] = {MinMaxCurveKernel::Constant, MinMaxCurveKernel::TwoConstants,
                                                    MinMaxCurveKernel::Curve, MinMaxCurveKernel::TwoCurves,
                                                    MinMaxCurveKernel::KeyframeCurves};

// count live particles of random age, seed, position, velocity and start size, in a buffer with three-axis
// sizes and current sizes.
inline void FillRandomParticles(ParticleSystemParticles& particles, size_t count, uint32_t seed)
{
    particles.Reserve(count + ParticleSystemParticles::kCapacityGranule);
    particles.Resize(count);
    particles.EnableSize3D();
    particles.EnableCurrentSize();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> signedUnit(-3.0f, 3.0f);
    for (size_t i = 0; i < count; ++i)
    {
        particles.age[i] = 100.0f * unit(random);
        particles.invStartLifetime[i] = 1.0f / (0.5f + unit(random));
        particles.randomSeed[i] = static_cast<uint32_t>(random());
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = signedUnit(random);
            particles.velocity[c][i] = signedUnit(random);
            particles.animatedVelocity[c][i] = 0.25f * signedUnit(random);
            particles.startSize[c][i] = 0.1f + unit(random);
            particles.currentSize[c][i] = 0.1f + unit(random);
        }
    }
}
} // namespace ParticleModuleTestSupport
