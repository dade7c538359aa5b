// The collision module against the physics world: particle segments in blocks of four handed to the
// 2D or 3D physics service, the budgeted window of the cached qualities and their result cache.
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/Modules/CollisionParticleValues.h"
#include "Modules/ParticleSystem/ParticlePhysics2D.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Logging/LogAssert.h"

#include <cmath>
#include <cstring>

namespace CollisionModuleWorldCpp
{
using namespace CollisionParticleValues;
// Lanes per segment block: the indexing of the lane steps and the rounding of the block count both
// depend on this matching the block's arrays.
constexpr int kLanes = 4;
// Compared with a squared length, so it corresponds to a move of 1e-15 units. Below it a direction
// can't be had without dividing by almost nothing.
constexpr float kMinSegment2 = 1e-30f;
constexpr float kMinNormal2 = 1e-30f;
// Main thread (PrepareWorld).
bool s_MissingWorldWarned = false;

// True when particles are already simulated in world space, so segments and results need no matrix
// on the way to the physics world and back.
bool IsWorldSpace(const ParticleSystemUpdateData& data)
{
    return data.settings->moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
}

// What the window's query needs of the module and the step.
struct WindowQuery
{
    // First particle of the whole update range. The time steps are indexed relative to it, not to
    // the window's start.
    size_t fromIndex;
    // The window is half open, [windowStart, windowEnd), and lies inside the update range.
    size_t windowStart;
    size_t windowEnd;
    const float* deltaTimes;
    bool cached;
    float rayLength;  // of the cached qualities' segments
    // Half the module's radius scale, since the particle size it multiplies is a diameter: size
    // 0.2 at radius scale 1 gives a radius of 0.1.
    float halfRadiusScale;
};

// The window's blocks, with each block's four lane time steps; lanes past the window's end repeat
// lane 0 under the index windowEnd, which the services pass over.
void BuildBlocks(const ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                 const WindowQuery& query, dynamic_array<ParticleSegmentBlock>& blocks, dynamic_array<float>& laneSteps)
{
    const size_t count = query.windowEnd - query.windowStart;
    // Rounds up, so a partly filled last block still gets a place and lane 0 of every block is a
    // real particle. Six particles make two blocks, the second with two real lanes and two
    // fillers.
    const size_t blockCount = (count + kLanes - 1) / kLanes;
    blocks.resize_uninitialized(blockCount);
    laneSteps.resize_uninitialized(blockCount * kLanes);
    const bool worldSpace = IsWorldSpace(data);
    const Matrix4x4f& toWorld = data.state->localToWorld;
    for (size_t b = 0; b < blockCount; ++b)
    {
        ParticleSegmentBlock& block = blocks[b];
        for (int lane = 0; lane < kLanes; ++lane)
        {
            const size_t i = query.windowStart + b * kLanes + static_cast<size_t>(lane);
            if (i >= query.windowEnd)
            {
                // Copies lane 0, which ascending lane order has already written. The step is
                // copied too, so a filler can't by itself split the last block from a run of equal
                // steps.
                SetFillerLane(block, lane, static_cast<int32_t>(query.windowEnd));
                laneSteps[b * kLanes + lane] = laneSteps[b * kLanes];
                continue;
            }
            const float dt = query.deltaTimes[i - query.fromIndex];
            const Vector3f position = Channel(particles.position, i);
            // The position is the one after the move, so the start is found by stepping back along
            // the moving velocity.
            Vector3f start = position - MovingVelocity(particles, i) * dt;
            Vector3f end = position;
            if (query.cached)
            {
                // Cached qualities keep the direction of the move but stretch it to the fixed ray
                // length, so a surface is found before the particle reaches it. A particle that
                // barely moves gets a segment of no length. The stretch comes before the matrix,
                // so a scaled transform scales the ray too.
                const Vector3f move = position - start;
                const float length2 = SqrMagnitude(move);
                end = length2 > kMinSegment2 ? start + move * (query.rayLength / std::sqrt(length2)) : start;
            }
            if (!worldSpace)
            {
                start = toWorld.MultiplyPoint3(start);
                end = toWorld.MultiplyPoint3(end);
            }
            SetSegmentLane(block, lane, static_cast<int32_t>(i), start, end,
                           CollisionSize(particles, i) * query.halfRadiusScale);
            laneSteps[b * kLanes + lane] = dt;
        }
    }
}

// One service call per run of blocks with the same four lane time steps.
void QueryBlocks(bool twoD, int32_t sceneHandle, const dynamic_array<ParticleSegmentBlock>& blocks,
                 const dynamic_array<float>& laneSteps, int32_t particleCount,
                 const ParticleCollisionSettings& settings, dynamic_array<ParticleCollisionRecord>& records,
                 dynamic_array<ParticleForceRecord>& forces)
{
    size_t first = 0;
    while (first < blocks.size())
    {
        const float* steps = &laneSteps[first * kLanes];
        size_t last = first + 1;
        // Compares the four steps bit by bit. Blocks of particles that all share one step collapse
        // into a single call, while a differing lane starts a new run.
        while (last < blocks.size() && std::memcmp(&laneSteps[last * kLanes], steps, sizeof(float) * kLanes) == 0)
            ++last;
        ParticlePhysics::CollideSegments(twoD, sceneHandle, steps, &blocks[first], last - first, particleCount,
                                         settings, records, forces);
        first = last;
    }
}

Vector3f NormalToSimulation(const Matrix4x4f& toSimulation, const Vector3f& normal)
{
    const Vector3f n = toSimulation.MultiplyVector3(normal);
    // The matrix may scale, so the normal is brought back to unit length for the distance tests
    // and the response. One that collapses to nothing becomes +Z instead of being divided by zero.
    const float length2 = SqrMagnitude(n);
    return length2 > kMinNormal2 ? n / std::sqrt(length2) : Vector3f(0.0f, 0.0f, 1.0f);
}
} // namespace CollisionModuleWorldCpp

void CollisionModule::ResetMissingWorldWarning()
{
    CollisionModuleWorldCpp::s_MissingWorldWarned = false;
}

void CollisionModule::PrepareWorld(ParticleSystemUpdateData& data)
{
    using namespace CollisionModuleWorldCpp;
    const bool twoD = CollidesIn2D();
    ParticleSystem* system = data.system;
    // Cleared first, so a system without a game object keeps no scene from an earlier step and
    // CollectWorldHits returns at once.
    data.collisionSceneHandle = ParticlePhysics::kNoScene;
    if (system != nullptr && system->GetGameObjectPtr() != nullptr)
        data.collisionSceneHandle = ParticlePhysics::GetSceneHandle(twoD, system->GetGameObject());
    if (!twoD && !ParticlePhysics::HasWorld(false) && !s_MissingWorldWarned)
    {
        // A caller relies on these collisions, so their silent absence would be hard to find.
        s_MissingWorldWarned = true;
        WarningStringObject("Particle collision with the 3D world needs the Physics module, which is not present: "
                            "the particles collide with nothing",
                            system != nullptr ? system->GetInstanceID() : 0);
    }
    // Created once and kept when the quality goes back to high, which is why the query checks the
    // quality as well as the cache.
    if (quality != static_cast<int32_t>(ParticleCollisionQuality::High) && !m_Cache)
        m_Cache.emplace(CollisionResultCache::Create());
}

ParticleCollisionSettings CollisionModule::QuerySettings() const
{
    ParticleCollisionSettings settings;
    settings.m_LayerMask = static_cast<int32_t>(collidesWith.bits);
    settings.m_MaxCandidates = maxCollisionShapes;
    settings.m_ColliderForce = colliderForce;
    // Dynamic colliders are asked for at high quality only. The other qualities replay stored
    // contacts in later steps, when a moving collider may be elsewhere.
    settings.m_CollideWithDynamic =
        collidesWithDynamic && quality == static_cast<int32_t>(ParticleCollisionQuality::High);
    settings.m_MultiplyBySize = multiplyColliderForceByParticleSize;
    settings.m_MultiplyBySpeed = multiplyColliderForceByParticleSpeed;
    settings.m_MultiplyByAngle = multiplyColliderForceByCollisionAngle;
    return settings;
}

void CollisionModule::CollectWorldHits(ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                                       size_t fromIndex, size_t toIndex, const float* deltaTimes,
                                       dynamic_array<ParticleCollisionHit>& hits)
{
    using namespace CollisionModuleWorldCpp;
    // An empty range leaves the query start and budget untouched, and the window arithmetic below
    // can rely on at least one particle.
    if (data.collisionSceneHandle == ParticlePhysics::kNoScene || fromIndex >= toIndex)
        return;
    ParticleSystemState& state = *data.state;
    const bool cached = m_Cache.has_value() && quality != static_cast<int32_t>(ParticleCollisionQuality::High);
    const uint64_t budget = state.collisionQueryBudget;
    // Resumes where the previous query stopped if that lies in this range, else begins at the
    // range's first particle.
    const uint64_t start =
        state.collisionQueryStart >= fromIndex && state.collisionQueryStart < toIndex ? state.collisionQueryStart
                                                                                      : fromIndex;
    // The whole range is the default window, which high quality keeps. For a positive voxel size
    // the ray is four voxels long: 2 units at 0.5.
    WindowQuery query{fromIndex, fromIndex, toIndex, deltaTimes, cached, std::max(voxelSize, 4.0f * voxelSize),
                      radiusScale * 0.5f};
    if (cached)
    {
        query.windowStart = static_cast<size_t>(start);
        query.windowEnd = static_cast<size_t>(std::min<uint64_t>(budget + start, toIndex));
    }
    const uint64_t count = query.windowEnd - query.windowStart;
    // With range [0, 1000), start 100 and budget 100, the window is [100, 200), the next start 200
    // and the budget 0. A budget larger than the window leaves its rest rounded up to whole
    // blocks: 10 less 7 leaves 3, kept as 4.
    state.collisionQueryStart = budget + start;
    state.collisionQueryBudget = budget > count ? (budget - count + 3) / 4 * 4 : 0;

    // A spent budget gives an empty window, and the whole range is then answered from the cache.
    if (count > 0)
    {
        dynamic_array<ParticleSegmentBlock> blocks(kMemTempJobAlloc);
        dynamic_array<float> laneSteps(kMemTempJobAlloc);
        BuildBlocks(data, particles, query, blocks, laneSteps);
        dynamic_array<ParticleCollisionRecord> records(kMemTempJobAlloc);
        QueryBlocks(CollidesIn2D(), data.collisionSceneHandle, blocks, laneSteps,
                    static_cast<int32_t>(query.windowEnd), QuerySettings(), records, state.pendingColliderForces);
        const bool worldSpace = IsWorldSpace(data);
        for (ParticleCollisionRecord& record : records)
        {
            if (!worldSpace)
            {
                // Contact and normal are converted before they are stored, so the cache returns
                // them in simulation space. The start and direction it is keyed by stay as the
                // service gave them, and lookups use world space segments to match.
                record.m_Position = state.worldToLocal.MultiplyPoint3(record.m_Position);
                record.m_Normal = NormalToSimulation(state.worldToLocal, record.m_Normal);
            }
            if (cached)
                m_Cache->Store(record.m_Start, record.m_Direction, record.m_Normal, record.m_Position,
                               record.m_Collider, record.m_BodyOrCollider, voxelSize);
            hits.push_back(ParticleCollisionHit{record.m_ParticleIndex, record.m_Start, record.m_Direction,
                                                record.m_Normal, record.m_Position, record.m_Collider,
                                                record.m_BodyOrCollider});
        }
    }
    if (!cached)
        return;
    // The particles before and after the window are looked up once the window's results are
    // stored, so they can use them already. Their hits follow the window's, so the list isn't
    // sorted by particle index.
    if (query.windowStart != fromIndex)
        CollectCachedHits(data, particles, fromIndex, query.windowStart, fromIndex, deltaTimes, hits);
    if (query.windowEnd != toIndex)
        CollectCachedHits(data, particles, query.windowEnd, toIndex, fromIndex, deltaTimes, hits);
    // Needed for the cached qualities alone: their rays and stored contacts can reach beyond the
    // step, while high quality queried the exact move.
    KeepCrossingHits(particles, fromIndex, deltaTimes, hits);
}

void CollisionModule::CollectCachedHits(const ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                                        size_t start, size_t end, size_t base, const float* deltaTimes,
                                        dynamic_array<ParticleCollisionHit>& hits) const
{
    using namespace CollisionModuleWorldCpp;
    if (!m_Cache)
        return;
    const bool worldSpace = IsWorldSpace(data);
    const Matrix4x4f& toWorld = data.state->localToWorld;
    for (size_t i = start; i < end; ++i)
    {
        Vector3f position = Channel(particles.position, i);
        // Rebuilds the step's segment as the query does, but at its real length. Both ends go
        // through the matrix before they are subtracted, so the direction is in world space too.
        Vector3f previous = position - MovingVelocity(particles, i) * deltaTimes[i - base];
        if (!worldSpace)
        {
            position = toWorld.MultiplyPoint3(position);
            previous = toWorld.MultiplyPoint3(previous);
        }
        ParticleCollisionHit hit;
        if (!m_Cache->Lookup(previous, position - previous, voxelSize, hit.normal, hit.contact,
                             hit.colliderInstanceID, hit.secondInstanceID))
            continue;
        hit.particleIndex = static_cast<int32_t>(i);
        hit.position = previous;
        hit.velocity = position - previous;
        hits.push_back(hit);
    }
}

// Measures the particle's centre against the plane through the contact, before and after the step,
// without its radius. With normal (0, 1, 0), contact height 0, position -0.1 and move -0.3, before
// is 0.2 and after is -0.1, so the hit stays.
void CollisionModule::KeepCrossingHits(const ParticleSystemParticles& particles, size_t fromIndex,
                                       const float* deltaTimes, dynamic_array<ParticleCollisionHit>& hits) const
{
    using namespace CollisionModuleWorldCpp;
    size_t kept = 0;
    for (size_t h = 0; h < hits.size(); ++h)
    {
        const ParticleCollisionHit& hit = hits[h];
        const size_t i = static_cast<size_t>(hit.particleIndex);
        const Vector3f position = Channel(particles.position, i);
        const Vector3f move = MovingVelocity(particles, i) * deltaTimes[i - fromIndex];
        const float before = Dot(position - move - hit.contact, hit.normal);
        const float after = Dot(position - hit.contact, hit.normal);
        // The last test drops a particle that slides along the surface with both distances zero.
        // Kept hits are packed to the front in their order; the write index never passes the read
        // index, so no unread hit is overwritten.
        if (before >= 0.0f && after <= 0.0f && Dot(move, hit.normal) < 0.0f)
            hits[kept++] = hit;
    }
    hits.resize_uninitialized(kept);
}
