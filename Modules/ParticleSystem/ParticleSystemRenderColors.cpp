/*
 * Fills the per-particle colours and frame values used for rendering. PrepareRenderColors copies
 * the stored colours, lets the colour modules change the copy, then converts it from sRGB to
 * linear through a table if asked; the particles' own colours stay as they are.
 */
#include "Modules/ParticleSystem/ParticleSystemRenderColors.h"

#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ParticleSystemRenderColorsCpp
{
// The exact transfer function on every byte once: the geometry jobs convert many particles a frame.
std::array<uint8_t, 256> BuildLinearTable()
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        const double c = i / 255.0;
        // Bytes 0 to 10 fall on the straight part, the rest on the power curve. Byte 128 gives c =
        // 0.502 and linear = 0.216, and 55.04 + 0.5 truncates to 55.
        const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        table[i] = static_cast<uint8_t>(std::clamp(linear, 0.0, 1.0) * 255.0 + 0.5);
    }
    return table;
}
} // namespace ParticleSystemRenderColorsCpp

uint8_t SrgbByteToLinearByte(uint8_t value)
{
    // Built on the first call; the language runs this initialisation once even when several
    // threads arrive together.
    static const std::array<uint8_t, 256> s_Table = ParticleSystemRenderColorsCpp::BuildLinearTable();
    return s_Table[value];
}

void PrepareRenderColors(const ParticleSystemModules& modules, const ParticleSystemParticles& particles,
                         ColorRGBA32* output, bool linear)
{
    const size_t count = particles.Count();
    if (count == 0)
        return;
    // The caller's output must have room for count colours.
    std::memcpy(output, particles.color.data(), count * sizeof(ColorRGBA32));
    if (modules.colorModule.GetEnabled())
        modules.colorModule.ApplyToColors(particles, output);
    if (modules.colorBySpeedModule.GetEnabled())
        modules.colorBySpeedModule.Update(particles, output);
    if (!linear)
        return;
    // Conversion comes last, so the modules work on unconverted bytes. Alpha is not sRGB-coded and
    // stays.
    for (size_t i = 0; i < count; ++i)
    {
        output[i].r = SrgbByteToLinearByte(output[i].r);
        output[i].g = SrgbByteToLinearByte(output[i].g);
        output[i].b = SrgbByteToLinearByte(output[i].b);
    }
}

void PrepareRenderFrames(const ParticleSystemModules& modules, const ParticleSystemParticles& particles,
                         float* frameOutput, uint32_t meshCount)
{
    // When either test fails, frameOutput is left unwritten.
    if (frameOutput != nullptr && modules.uVModule.WantsFrameOutput())
        modules.uVModule.Update(particles, frameOutput, meshCount);
}
