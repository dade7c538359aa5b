#pragma once
// The trail geometry of one particle renderer and view: one triangle strip through every particle's
// recorded points (particle trails) or through the particles in age order (ribbons), separate trails
// joined by degenerate triangles, in the line vertex layouts (24 bytes, or 52 with lighting data). The
// main thread fills a record and fixes how many vertices it reserves; the trail job writes exactly
// that many from its own snapshot of the particles.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
class ParticleSystemRenderer;
class TrailModule;
struct ParticleGeometryJobData;

struct ParticleTrailJobData
{
    ParticleGeometrySnapshot snapshot; // empty: the job writes nothing
    Matrix4x4f trailMatrix;            // particle (or world) space to view space, affine
    Matrix4x4f cameraToWorld;          // view space back to world space
    Matrix4x4f systemMatrix;           // the system's transform
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    bool meshMode = false;
    // Particle trails recorded in world space by a system simulating elsewhere: the current
    // positions are taken into world space too.
    bool transformToWorld = false;
    float shadowBias = 0.0f;
    float widthScale = 1.0f; // the ribbons' builder width from the start size
    uint32_t vertexCount = 0; // reserved and written
};

// The vertices a renderer reserves for the trails of particles: ribbons 2m + 2c for c particles and
// m = min(ribbonCount, c) ribbons, 2m more with attached ribbons, doubled with split ribbons;
// particle trails 2h + 4 for each particle of h > 0 points (none without recorded points).
uint32_t CalculateTrailVertexCount(const TrailModule& trails, const ParticleSystemParticles& particles);
// Bytes of one trail vertex.
uint32_t GetTrailVertexStride(const TrailModule& trails);

namespace ParticleSystemGeometryJob
{
// Fills a trail record from the system, its renderer and the renderer's particle record of the view;
// an empty snapshot without a system or renderer.
void SetupTrailJob(ParticleTrailJobData& trail, ParticleSystem* system, const ParticleSystemRenderer* renderer,
                   const ParticleGeometryJobData& job, bool shadowPass);
// Job body of a trail record: its geometry into vertices, then its snapshot reference dropped.
void RunTrailJob(ParticleTrailJobData& trail, uint8_t* vertices);
// Writes the strip: trail.vertexCount vertices at vertices, what no trail wrote zero. Returns the
// vertices the trails themselves wrote.
uint32_t GenerateTrailGeometry(const ParticleTrailJobData& trail, uint8_t* vertices);
} // namespace ParticleSystemGeometryJob
