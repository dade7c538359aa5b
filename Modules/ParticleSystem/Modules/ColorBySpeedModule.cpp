#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"

#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <cmath>

namespace ColorBySpeedModuleCpp
{
constexpr int kVelocityWord = 3;
constexpr int kAnimatedVelocityWord = 6;
constexpr int kSeedWord = 25;
} // namespace ColorBySpeedModuleCpp

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label) : gradient(label)
{
    gradient.Reset(MinMaxGradientState::Color);
    Reset();
}

void ColorBySpeedModule::Reset()
{
    SetEnabled(false);
    range = Vector2f(0.0f, 1.0f);
    gradient.Reset(MinMaxGradientState::Gradient);
}

void ColorBySpeedModule::ClampRange()
{
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors) const
{
    ParticleGradientTime time;
    time.bySpeed = true;
    time.scaleOffset = CalculateInverseLerpParams(range.x, range.y);
    time.randomUse = ColorBySpeedModuleRandom::kBySpeed;
    TintParticleColors(gradient, particles, colors, time);
}

ColorRGBA32 ColorBySpeedModule::ApplyToParticle(const ParticleExplicitRecord& record, ColorRGBA32& color) const
{
    using namespace ColorBySpeedModuleCpp;
    float squared = 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        const float v = record.GetFloat(kVelocityWord + c) + record.GetFloat(kAnimatedVelocityWord + c);
        squared += v * v;
    }
    const float t = MapSpeedToUnit(std::sqrt(squared), CalculateInverseLerpParams(range.x, range.y));
    const ColorRGBA32 g =
        gradient.EvaluateColor32(t, ParticleRandom01(record.words[kSeedWord], ColorBySpeedModuleRandom::kBySpeed));
    color = TintQueriedColor(color, g);
    return g;
}
