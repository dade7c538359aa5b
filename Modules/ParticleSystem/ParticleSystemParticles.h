#pragma once
// ParticleSystemParticles: the live particles of one system as a structure of arrays, one array per
// channel, all of one length. Some channels always exist; the others are switched on when a module,
// the renderer or script code needs them, and stay on (3D size and rotation may be switched off
// again, keeping their arrays). Capacities are multiples of 32 and new blocks start at multiples of
// 4, so four-wide passes never read past an array. Owned by its system (shared with jobs through the
// reference count); written by the system's update job, or by the main thread once it is done.
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleTrails.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

struct ParticleSystemEmissionData;

// One bit per particle, growing with the buffer; new bits are 0.
class ParticleBitChannel
{
public:
    explicit ParticleBitChannel(MemLabelId label);
    ~ParticleBitChannel();
    ParticleBitChannel(const ParticleBitChannel&) = delete;
    ParticleBitChannel& operator=(const ParticleBitChannel&) = delete;

    bool IsAllocated() const { return m_Bits != nullptr; }
    // Makes the set (count bits, all 0), or frees it.
    void Allocate(size_t count);
    void Free();
    void Resize(size_t count);
    void Reserve(size_t count);
    void ClearAll();
    size_t Size() const;
    bool Get(size_t index) const;
    void Set(size_t index, bool value);

private:
    struct Bits;
    MemLabelId m_Label;
    Bits* m_Bits = nullptr;
};

// What a particle hit, gathered during one update for the collision events of that update; scripts
// read the records with this layout.
struct ParticleCollisionEvent
{
    Vector3f intersection{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f};
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    int32_t colliderInstanceID = 0;
    int32_t secondInstanceID = 0; // the hit collider's rigid body when it has one, else the collider
};
static_assert(sizeof(ParticleCollisionEvent) == 44, "collision events are 44-byte records");

// Ascending by the second instance ID, so events against one object are consecutive; the order of
// equal IDs is not kept.
void SortCollisionEvents(dynamic_array<ParticleCollisionEvent>& events);

// The trigger module's four lists of particle indices.
enum class ParticleTriggerEventType : int32_t
{
    Inside = 0,
    Outside = 1,
    Enter = 2,
    Exit = 3,
};
inline constexpr int kParticleTriggerEventTypeCount = 4;

struct ParticleSystemParticles
{
    static constexpr size_t kCapacityGranule = 32; // capacities are multiples of this
    static constexpr size_t kBlockGranule = 4;     // new blocks start at multiples of this
    static constexpr float kDefaultVelocityScale = 1.0f;
    static constexpr int32_t kNoMeshIndex = -1;

    explicit ParticleSystemParticles(MemLabelId label = kMemParticles);
    ParticleSystemParticles(const ParticleSystemParticles&) = delete;
    ParticleSystemParticles& operator=(const ParticleSystemParticles&) = delete;

    size_t Count() const { return position[0].size(); }
    // The position x array's capacity stands for the whole buffer.
    size_t Capacity() const { return position[0].capacity(); }

    // Grows every present channel's capacity to count.
    void Reserve(size_t count);
    // Every present channel's length becomes count; new values are left unset.
    void Resize(size_t count);
    void CopyParticle(size_t dst, size_t src);

    // Switches: each reserves its channel to the capacity, gives it the current length and writes
    // its default. Switching a channel on again changes nothing.
    void EnableRotation3D();
    void DisableRotation3D() { usesRotation3D = false; }
    void EnableSize3D();
    void DisableSize3D() { usesSize3D = false; }
    void EnableAngularVelocity();
    void EnableCurrentSize();
    void EnableInitialVelocity();
    void EnableAxisOfRotation();
    void EnableNoise0();
    void EnableNoise1();
    void EnableVelocityScale();
    void EnableTrails();
    void DisableTrails() { usesTrails = false; }
    void EnableLights();
    void EnableCustomData(int stream);
    void EnableTrailData();
    void EnableMeshIndex();
    // Grows emitAccumulatorCount to n (at most 2); never shrinks.
    void SetEmitAccumulatorCount(int n);
    // Allocates the trigger-inside bits (count bits, all 0), or frees them.
    void SetTriggerInside(bool on);
    // What script access to particles needs: axis of rotation, two emit accumulators.
    void PrepareForScript();

    // Empties the particles and the event lists of the current update.
    void Clear();
    // FNV-1a (64 bits) over the bits of every present channel, channel by channel in index order:
    // equal buffers give equal hashes (the determinism checks of tests and the player). A hash given
    // goes on from there, so that several buffers hash as one run of bytes.
    static constexpr uint64_t kHashBasis = 14695981039346656037ull;
    uint64_t HashChannels(uint64_t hash = kHashBasis) const;
    // Collision events are recorded only while this is on; switching it off empties the list.
    void SetCollisionEventRecording(bool on);
    bool RecordsCollisionEvents() const { return m_RecordsCollisionEvents; }

    // The channels. Rotation, angular velocity and both sizes use component 0 only (z for rotation,
    // x for sizes) unless the 3D switch is on.
    dynamic_array<float> position[3];
    dynamic_array<float> velocity[3];
    dynamic_array<float> animatedVelocity[3];
    dynamic_array<float> initialVelocity[3];
    dynamic_array<float> axisOfRotation[3];
    dynamic_array<float> rotation[3]; // [0] z, [1] x, [2] y
    dynamic_array<float> angularVelocity[3];
    dynamic_array<float> startSize[3];
    dynamic_array<float> currentSize[3];
    dynamic_array<float> velocityScale;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> age; // percent of lifetime: 0 at birth, above 100 dead
    dynamic_array<float> invStartLifetime;
    dynamic_array<float> emitAccumulator[2];
    dynamic_array<float> noise0[3];
    dynamic_array<float> noise1[3];
    dynamic_array<uint32_t> trailData;
    dynamic_array<float> customData[2][4];
    dynamic_array<int32_t> meshIndex;
    ParticleBitChannel lightFlags;
    ParticleBitChannel triggerInside;
    ParticleTrails trails;

    dynamic_array<ParticleCollisionEvent> collisionEvents;
    dynamic_array<uint32_t> triggerEvents[kParticleTriggerEventTypeCount];
    // Held by the system and by each job still reading the buffer; the last release frees it.
    std::atomic<int32_t> refCount{1};

    bool usesRotation3D = false;
    bool usesSize3D = false;
    bool usesAngularVelocity = false;
    bool usesCurrentSize = false;
    bool usesInitialVelocity = false;
    bool usesAxisOfRotation = false;
    bool usesNoise0 = false;
    bool usesNoise1 = false;
    bool usesVelocityScale = false;
    bool usesTrails = false;
    bool usesLights = false;
    bool usesTrigger = false;
    bool usesCustomData[2] = {false, false};
    bool usesTrailData = false;
    bool usesMeshIndex = false;
    int emitAccumulatorCount = 0;

private:
    template <class Visit> void ForEachPresentArray(Visit visit);
    int RotationComponents() const { return usesRotation3D ? 3 : 1; }
    int SizeComponents() const { return usesSize3D ? 3 : 1; }
    MemLabelId m_Label;
    bool m_RecordsCollisionEvents = false;
};

// Rounds up to a multiple of granule.
constexpr size_t RoundUpParticles(size_t count, size_t granule)
{
    return (count + granule - 1) / granule * granule;
}

// The cap a system's buffer is reserved to at most, whatever its settings promise.
inline constexpr size_t kMaxReservedParticles = 50000;

// The particle count a system may reach at once: ceil(lifetime max x (rate over time max + rate over
// distance max)) plus the largest sum of burst counts whose times lie within one lifetime of the
// window's first burst.
size_t EstimateMaxParticles(float maxStartLifetime, const ParticleSystemEmissionData& emission);
// The estimate, capped at 50,000 and, without a ring buffer, at maxParticles; rounded up to 32.
size_t ReservedParticleCount(size_t estimate, size_t maxParticles, ParticleSystemRingBufferMode ringBuffer);

// Where an emission of `requested` particles goes: the request clamped to the cap (without a ring
// buffer), the buffer grown so that the block starts at a multiple of 4.
struct ParticleEmissionBlock
{
    size_t firstIndex = 0; // the old count rounded up to 4
    size_t oldCount = 0;
    size_t count = 0; // particles that may be written from firstIndex
};
ParticleEmissionBlock ReserveForEmission(ParticleSystemParticles& particles, size_t requested, size_t maxParticles,
                                         ParticleSystemRingBufferMode ringBuffer);

// After `emitted` particles were written from block.firstIndex: closes the gap before them and, past
// the cap, applies the ring buffer (ringBufferIndex is the state's). `replaced` runs on every
// particle a paused ring buffer overwrites or drops, before it goes (its death sub-emitters).
void PlaceEmittedParticles(ParticleSystemParticles& particles, const ParticleEmissionBlock& block, size_t emitted,
                           size_t maxParticles, ParticleSystemRingBufferMode ringBuffer, int32_t& ringBufferIndex,
                           const std::function<void(size_t)>& replaced);
