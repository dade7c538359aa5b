#pragma once
// The steps every quad writer shares for a group of four particles: fetching them in draw order,
// the flip, the texture-sheet UVs, the normals and the store of their sixteen vertices in the default
// or the custom-stream layout. Used by the quad writers inside one geometry job; any thread.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"

#include <cstddef>
#include <cstdint>

namespace ParticleQuadGroupDetail
{
// v normalised, or the fallback when its squared length is at most 1e-30.
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback);
} // namespace ParticleQuadGroupDetail

// One particle of a group: what the fetch reads, then what the quad kind builds.
struct QuadLane
{
    uint32_t index = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    Vector3f velocity{0.0f, 0.0f, 0.0f}; // velocity + animated velocity, times the speed modifier
    float sizeX = 0.0f, sizeY = 0.0f;
    float age = 0.0f;
    uint32_t seed = 0;
    float frame = 0.0f;

    Vector3f center{0.0f, 0.0f, 0.0f}; // Pw
    Vector3f corners[4];
    Vector3f normalAxis0{0.0f, 0.0f, 0.0f};
    Vector3f normalAxis1{0.0f, 0.0f, 0.0f};
};

// What a quad kind reads of each particle beyond position, rotation about z, size, age and seed.
struct QuadGroupReads
{
    bool rotation3D = false;
    bool velocity = false; // also read whenever the renderer has custom streams
};

class QuadGroupWriter
{
public:
    QuadGroupWriter(const ParticleGeometryJobData& job, const ParticleSystemParticles& particles,
                    const ParticleJobScratch& scratch, const QuadGroupReads& reads);
    ~QuadGroupWriter();
    QuadGroupWriter(const QuadGroupWriter&) = delete;
    QuadGroupWriter& operator=(const QuadGroupWriter&) = delete;

    // With custom streams: the staging rows, in the stack buffer when they fit, else on the heap
    // ("TempAlloc"), filled for every particle.
    void AllocateStaging(uint8_t* stackBuffer, size_t stackBytes);
    // The particles at draw positions first..first+3 (positions past the count repeat the last one).
    void Fetch(size_t first, QuadLane lanes[4]) const;
    // The sixteen vertices of a built group, lane by lane, corners c0 to c3.
    void Write(const QuadLane lanes[4], uint8_t*& cursor);

private:
    struct RowSpan
    {
        uint32_t offset, bytes;
    };

    const ParticleGeometryJobData& m_Job;
    const ParticleSystemParticles& m_Particles;
    const ParticleJobScratch& m_Scratch;
    bool m_Rotation3D;
    bool m_Custom;
    bool m_ReadsVelocity;
    ParticleStreamPlan m_Plan;
    uint8_t* m_Staging = nullptr;
    bool m_StagingOnHeap = false;
    // The row bytes that are copied into each vertex (UV3 and UV4 are left unwritten).
    RowSpan m_Spans[kParticleStreamListBytes];
    int m_SpanCount = 0;
    Matrix3x3f m_Mp3;
};

// The parts of the job's preparation the quad writers read: the camera velocity in view coordinates,
// the horizontal and vertical quad axes, and the normal blend.
void CompleteQuadRenderParams(ParticleRenderParams& params, const ParticleRendererSettingsCopy& settings);
