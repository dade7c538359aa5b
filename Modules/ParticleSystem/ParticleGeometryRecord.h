#pragma once
// The record a particle geometry job starts from, and what it takes from its particle system. The
// particle system component is not built: ParticleSystemGeometrySource is the view of it the
// geometry code reads (its state, its identifier field, its particle data). Any thread.
#include <cstdint>

struct ParticleSystemGeometrySource
{
    const void* state = nullptr;
    uint32_t identifier = 0;
    const void* particleData = nullptr;
};

struct ParticleGeometryRecord
{
    const void* state = nullptr;
    uint32_t systemIndex = 0; // the low 12 bits of the system's identifier
    const void* particleData = nullptr;
    int32_t counter = 0;
};

constexpr uint32_t kParticleGeometryIndexMask = 0xFFF;

// With a system: its state, index and particle data; without one: a null state. The counter is
// reset in both cases.
void PrepareGeometryRecord(ParticleGeometryRecord& record, const ParticleSystemGeometrySource* system);
