#pragma once
// The vertex copy of one mesh particle: every vertex of the particle's mesh mapped by its transform
// (positions by L and T, normals and tangents by the inverse transpose of L), the mesh colours times
// the particle colour, the texture-coordinate sets (remapped by the texture sheet when it is active),
// appended in the default or the custom-stream layout. The index list is the mesh writers'. Pure
// functions over the job's buffers; any thread.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

// Where a particle's copy of its mesh lands: L's columns are the mesh's axes in world space with size,
// flip and scale applied, T is where the mesh origin goes, B the rotation alone (it orients Velocity).
struct MeshParticleTransform
{
    Vector3f linear[3];
    Vector3f translation{0.0f, 0.0f, 0.0f};
    Vector3f basis[3];
};

// One vertex channel as the copies read it: step bytes a vertex, 0 for one fixed value.
struct ParticleMeshChannel
{
    const uint8_t* data = nullptr;
    uint32_t step = 0;
};

// What the copies of one writer call resolve once rather than a particle at a time: the copy variant of
// the stream list and the channels of the last mesh copied (read again only when the mesh changes).
struct ParticleMeshCopyCache
{
    const VertexData* mesh = nullptr;
    ParticleMeshChannel position, normal, tangent, color;
    ParticleMeshChannel uv[4];
    uint32_t uvSets = 0;
    uint32_t vertexCount = 0;
    int variant = -1;
};

// What the copies of one writer call share. record is the particle's custom-stream record (the custom
// stream bytes of the settings, laid out by plan), null without custom streams. cache is the call's own.
struct ParticleMeshCopyArgs
{
    const ParticleRendererSettingsCopy& settings;
    const ParticleStreamPlan* plan = nullptr;
    const ParticleSystemParticles& particles;
    ParticleMeshCopyCache& cache;
};

// The texture sheet the sheet copier remaps by: the job's render parameters, its frame values and the
// sheet's sprite table.
struct ParticleMeshSheetArgs
{
    const ParticleRenderParams& params;
    const float* frameValues = nullptr;
    const ParticleTextureSheetView& sheet;
};

// Appends the copy's vertices at cursor and advances it past them.
void CopyParticleMesh(const ParticleMeshEntry& mesh, size_t particle, ColorRGBA32 color, const ParticleMeshCopyArgs& args,
                      const MeshParticleTransform& transform, uint8_t* record, uint8_t*& cursor);
// The same with the sets of the sheet's UV channel mask showing the particle's frame (sets after the
// first show the next frame).
void CopyParticleMeshWithTextureSheet(const ParticleMeshEntry& mesh, size_t particle, ColorRGBA32 color,
                                      const ParticleMeshCopyArgs& args, const ParticleMeshSheetArgs& sheet,
                                      const MeshParticleTransform& transform, uint8_t* record, uint8_t*& cursor);

// The bytes one copied vertex takes in the default layout of a stream list with uvSets sets (set 1 takes
// four floats), or position, the listed direct streams and recordBytes with custom streams.
uint32_t ParticleMeshVertexBytes(const uint8_t* streams, uint32_t uvSets, bool customStreams, uint32_t recordBytes);
