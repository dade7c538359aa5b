#pragma once
// The mesh particle writers: one instance per mesh choice (one mesh, or each particle picking one of
// two to four) and alignment kind, each placing a copy of a mesh at every particle in draw order.
// Without instancing they write the copies' vertices and their triangle lists (offset to each copy's
// first vertex) and stop before the copy that would reach the index format's vertex limit or pass the
// renderer's reserved totals; with instancing they write one instance record per particle, the
// records of each mesh together. Any thread, inside a geometry job.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshCopy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

enum class ParticleMeshChoice
{
    SingleMesh,
    MultiMesh,
};
enum class ParticleMeshAlignment
{
    AlignView,
    AlignWorld,
    AlignLocal,
    AlignFacing,
    AlignVelocity,
};

// Random flip draws of a mesh copy: three outputs of the particle generator under this constant.
inline constexpr uint32_t kMeshFlipConstant = 0xEE4F2BC1u;

// What every particle's transform of one call shares.
struct MeshTransformCall
{
    Vector3f pivotOffset{0.0f, 0.0f, 0.0f}; // in mesh units, z negated
    Vector3f flip{0.0f, 0.0f, 0.0f};
    Vector3f basis[3];                     // A; built per particle for facing and velocity copies
    Matrix4x4f particleToWorld;            // Mp
    Vector3f scale{1.0f, 1.0f, 1.0f};      // m
    float roll = 0.0f;
    bool alignToDirection = false;
    Vector3f cameraUp{0.0f, 1.0f, 0.0f};
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    const dynamic_array<float>* sizes = nullptr; // the three size arrays read
};

MeshParticleTransform ComputeMeshParticleTransform(size_t particle, const MeshTransformCall& call,
                                                   const ParticleSystemParticles& particles);
MeshParticleTransform ComputeFacingMeshParticleTransform(size_t particle, const MeshTransformCall& call,
                                                         const ParticleSystemParticles& particles);
MeshParticleTransform ComputeVelocityMeshParticleTransform(size_t particle, const MeshTransformCall& call,
                                                           const ParticleSystemParticles& particles);

// output: the job's vertex (or instance) bytes; indices: its index bytes in the table's output format.
// Returns the number of copies written.
using ParticleMeshWriter = uint32_t (*)(const ParticleMeshTable& meshes, const ParticleGeometryJobData& job,
                                        const ParticleSystemParticles& particles, const ParticleJobScratch& scratch,
                                        uint8_t* output, uint8_t* indices);

template <ParticleMeshChoice Choice, ParticleMeshAlignment Alignment>
uint32_t WriteParticleMeshes(const ParticleMeshTable& meshes, const ParticleGeometryJobData& job,
                             const ParticleSystemParticles& particles, const ParticleJobScratch& scratch,
                             uint8_t* output, uint8_t* indices);

// The dispatcher's choice: the mesh choice by mesh count (at least 1), the alignment by the settings
// (Facing in a shadow-caster pass draws as View, unknown values as View).
ParticleMeshWriter GetParticleMeshWriter(const ParticleGeometryJobData& job);

// Bytes of one instance record for a stream list: 48 for the 3x4 transform, 4 for the colour, 4 a float
// for every other stream but normal, tangent and the UV sets.
uint32_t ParticleMeshInstanceBytes(const uint8_t* streams);
