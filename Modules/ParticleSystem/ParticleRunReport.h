#pragma once
// What a run's particle systems hold at its end: every particle system whose game object belongs to a loaded
// scene (those the scenes loaded and those made at run time into the active scene; prefabs and objects made
// outside any scene are left out), taken in the order of their game objects' paths, counted and hashed. The hash is the particle buffers' FNV-1a
// (ParticleSystemParticles::HashChannels) over the systems one after the other, so with no system
// it is FNV-1a's basis and with one it is that system's own hash. Main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

struct ParticleRunReport
{
    size_t systems = 0;
    size_t playing = 0;
    size_t alive = 0; // particles
    uint64_t hash = 0;
};

// Finishes every system's pending update first.
ParticleRunReport MakeParticleRunReport();

// "Particles: S systems (P playing), N alive, hash H", H as 16 hex digits.
core::string FormatParticleRunReport(const ParticleRunReport& report);
