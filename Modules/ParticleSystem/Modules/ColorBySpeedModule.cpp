/*
 * Tints colours by particle speed, either for a whole system into a caller's array or for one
 * queried particle. Both routes map speed through the same range and draw with the same random
 * use, then differ in the last step: the batch goes through the kernels shared with ColorModule,
 * which round, while the single query truncates.
 */
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"

#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>

namespace ColorBySpeedModuleCpp
{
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
    const float t = MapSpeedToUnit(record.Speed(), CalculateInverseLerpParams(range.x, range.y));
    const ColorRGBA32 g =
        gradient.EvaluateColor32(t, ParticleRandom01(record.words[kSeedWord], ColorBySpeedModuleRandom::kBySpeed));
    // A channel of 200 under a gradient channel of 127 gives 200 * 128 / 256 = 100.
    color = TintQueriedColor(color, g);
    return g;
}
