#pragma once
// The draw order of a sorted particle renderer: keys by distance to the camera or by remaining life,
// sorted by introsort on the keys' bits as unsigned integers. Runs inside the geometry job; any thread.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"

#include <cstdint>

// Fills scratch.drawOrder for every particle and sorts it; positions past the count up to the next
// multiple of four repeat the last pair. Only for modes other than None.
void SortParticles(const ParticleRenderParams& params, const ParticleSystemParticles& particles, ParticleSortMode mode,
                   ParticleJobScratch& scratch);

// Key descending (largest first), resp. ascending, comparing the key bits as unsigned 32-bit integers.
// budget: the depth budget, normally the element count.
void SortDescending(ParticleDrawPair* first, ParticleDrawPair* end, int64_t budget);
void SortAscending(ParticleDrawPair* first, ParticleDrawPair* end, int64_t budget);

// A trail ribbon's record: the low word of value holds the key bits, the high word the sub-emitter group.
struct ParticleRibbonRecord
{
    uint32_t index = 0;
    uint32_t padding = 0;
    uint64_t value = 0;
};
static_assert(sizeof(ParticleRibbonRecord) == 16, "ribbon records are 16 bytes");
// value descending, as unsigned 64-bit integers.
void SortRibbonRecords(ParticleRibbonRecord* first, ParticleRibbonRecord* end, int64_t budget);
