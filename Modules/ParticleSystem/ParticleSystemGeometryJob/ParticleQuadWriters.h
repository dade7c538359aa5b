#pragma once
// The billboard quad writers: one instance per quad kind, rotation kind and pivot choice, each turning
// every particle of a system into four vertices (c0, c1, c2, c3; drawn as c0 c1 c2 and c0 c2 c3), four
// particles at a time, in draw order. They write no indices. Any thread, inside a geometry job.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"

#include <cstdint>

enum class ParticleQuadKind
{
    Axes,       // from the view, the world or the system
    Facing,     // towards the camera position
    Velocity,   // along the particle's velocity
    Stretched,  // stretched billboards
    Horizontal, // horizontal billboards
    Vertical,   // vertical billboards
};
enum class ParticleRotationKind
{
    RotationZ,
    Rotation3D,
};
enum class ParticlePivotKind
{
    Pivot,
    NoPivot, // equal to Pivot with a zero pivot, without its arithmetic
};

// output advances past every vertex written: 4 x (count rounded up to four) vertices of the job's
// vertex stride.
using ParticleQuadWriter = void (*)(uint8_t*& output, const ParticleGeometryJobData& job,
                                    const ParticleSystemModules& modules, const ParticleSystemParticles& particles,
                                    const ParticleJobScratch& scratch);

template <ParticleQuadKind Kind, ParticleRotationKind Rotation, ParticlePivotKind Pivot>
void WriteParticleQuads(uint8_t*& output, const ParticleGeometryJobData& job, const ParticleSystemModules& modules,
                        const ParticleSystemParticles& particles, const ParticleJobScratch& scratch);

struct ParticleQuadWriterChoice
{
    ParticleQuadKind kind = ParticleQuadKind::Axes;
    ParticleRotationKind rotation = ParticleRotationKind::RotationZ;
    ParticlePivotKind pivot = ParticlePivotKind::NoPivot;
};
// The dispatcher's rules for a renderer without meshes: the pivot variant when the pivot is longer
// than sqrt(1e-5), sizes are per axis, or the sheet is in sprite mode; the kind by render mode and,
// for billboards, by alignment (Facing in a shadow-caster pass draws as Axes); 3D rotation for the
// billboard kinds when the particles carry it.
ParticleQuadWriterChoice ChooseParticleQuadWriter(const ParticleGeometryJobData& job,
                                                  const ParticleSystemParticles& particles);
// The instance for a choice.
ParticleQuadWriter GetParticleQuadWriter(const ParticleQuadWriterChoice& choice);
