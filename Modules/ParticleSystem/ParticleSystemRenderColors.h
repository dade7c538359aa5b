#pragma once
// The colours the geometry jobs draw particles with: each particle's own colour, tinted by colour over
// lifetime and colour by speed, optionally taken from sRGB to linear. Any thread, once the update jobs
// of the system have finished.
#include "Runtime/Math/ColorRGBA32.h"

#include <cstdint>

struct ParticleSystemModules;
struct ParticleSystemParticles;

// One sRGB-encoded byte as linear light, rounded to a byte (value x 255 + 0.5, truncated).
uint8_t SrgbByteToLinearByte(uint8_t value);

// output[i] for every particle; with `linear` red, green and blue are converted (alpha stays).
void PrepareRenderColors(const ParticleSystemModules& modules, const ParticleSystemParticles& particles,
                         ColorRGBA32* output, bool linear);

// frameOutput[i] = the texture-sheet frame of particle i (slots padded to four) when the renderer asks
// for frame values (the module enabled with more than one frame); meshCount the meshes particles are
// drawn with, 0 for quads.
void PrepareRenderFrames(const ParticleSystemModules& modules, const ParticleSystemParticles& particles,
                         float* frameOutput, uint32_t meshCount);
