#pragma once
// The run-time state of one particle system: play state, cycle time and loops, start delay, cached
// emitter transform, bounds, and the emission bookkeeping. Owned by the component beside its main
// settings and never stored: every load starts from these defaults. Main thread, and the system's
// update job while it runs.
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

enum class ParticleSystemPlayState : int32_t
{
    Stopped = 0,
    Playing = 1,
    Paused = 2,
};

// One step's emission kept for the closed-form rebuild instead of its particles (32 bytes each in the
// state's pendingEmissions).
struct ParticlePendingEmission
{
    float time = 0.0f;    // playback time at the end of the emitting step
    float elapsed = 0.0f; // since the step's emission; every later step adds its length
    uint32_t carry = 0;   // the emission state's carry, its bits
    float spacing = 0.0f; // the emission's inverse amount times the emitting time
    int32_t count = 0;
    int32_t first = 0; // the index of the record's first particle within its step's emission
    uint32_t reserved[2] = {0, 0};
};
static_assert(sizeof(ParticlePendingEmission) == 32);

struct ParticleSystemState
{
    explicit ParticleSystemState(MemLabelId label = kMemParticles);

    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    ParticleSystemPlayState playState = ParticleSystemPlayState::Stopped;
    bool needRestart = true;
    bool stopEmitting = false;
    uint64_t collisionQueryBudget = 0; // world collision queries this update may still make
    uint64_t collisionQueryStart = 0;  // where the next window of queried particles starts
    bool isSubEmitter = false;
    bool proceduralSupported = true;  // until the support test runs
    bool externallyModified = false;
    bool forceTransformUpdate = false;
    bool keep3DRotation = false;
    bool keep3DSize = false;
    bool culled = false;
    bool firstUpdate = true;
    double cullTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;  // completed cycles of a looping system
    Matrix4x4f localToWorld = Matrix4x4f::Identity;
    Quaternionf emitterRotation = Quaternionf::Identity();
    Matrix4x4f simulationMatrix = Matrix4x4f::Identity;
    Matrix4x4f worldToLocal = Matrix4x4f::Identity;
    Matrix3x3f localRotationMatrix;
    Vector3f previousEmitterPosition{0.0f, 0.0f, 0.0f};
    Vector3f emitterVelocity{0.0f, 0.0f, 0.0f};
    Vector3f shapeScale{1.0f, 1.0f, 1.0f};
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    bool hasRigidbodyVelocity = false; // the emitter moves with a rigid body: its velocity is the emitter's
    Vector3f rigidbodyVelocity{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyPreviousPosition{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyPosition{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyAngularVelocity{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyCenterOfMass{0.0f, 0.0f, 0.0f};
    Vector3f boundsMin{0.0f, 0.0f, 0.0f};
    Vector3f boundsMax{0.0f, 0.0f, 0.0f};
    float maxExternalSize = 0.0f;
    float time = 0.0f;
    int32_t ringBufferIndex = 0;
    dynamic_array<uint8_t> pendingEmissions; // ParticlePendingEmission records
    ParticleSystemEmissionState emissionState;
    dynamic_array<uint8_t> collisionQueryData;
    // Pushes the update's world collisions give rigid bodies, applied on the main thread after it.
    dynamic_array<ParticleForceRecord> pendingColliderForces;

    // time += dt; a looping system wraps by whole cycles and counts them, another stops at the end.
    void AdvanceTime(const ParticleSystemReadOnlyState& settings, float dt);

    size_t PendingEmissionCount() const { return pendingEmissions.size() / sizeof(ParticlePendingEmission); }
    ParticlePendingEmission GetPendingEmission(size_t index) const;
    void AppendPendingEmission(const ParticlePendingEmission& record);
    // The particles all records hold.
    int64_t PendingParticleCount() const;

    // Never stored: every backend passes over it.
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

class ParticleSystem;

// The parameters of one force field, shared by the update data of every system it acts on; each
// entry that points at it holds one reference, and the last release frees it with its label. Update
// jobs on other threads release their references, so the count is atomic.
struct ParticleForceFieldParameters
{
    // A sphere of range [0, 1] whose forces are all 0.
    ParticleForceFieldParameters();
    static ParticleForceFieldParameters* Create(MemLabelId label);
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; frees the block when it was the last.
    static void Release(ParticleForceFieldParameters* parameters);
    // Copy on write: the block itself when the caller holds the only reference, else a copy under the
    // same label, the caller's reference to the shared block dropped. Only a unique block is written.
    static ParticleForceFieldParameters* MakeUnique(ParticleForceFieldParameters* parameters);

    MemLabelId label;
    std::atomic<int32_t> refCount{1};

    // The field's settings, read by the update jobs of every system it acts on. Field space: the
    // field's local space; the range is a shell between two distances from its centre.
    int32_t shape = 0; // ParticleForceFieldShape
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f; // 0 disables the field
    float cylinderLength = 2.0f;
    float gravityPivot = 0.0f;
    float randomTilt[2] = {0.0f, 0.0f}; // about the local x and z axes, in turns
    MinMaxCurve directionX{kMemParticles};
    MinMaxCurve directionY{kMemParticles};
    MinMaxCurve directionZ{kMemParticles};
    MinMaxCurve gravityStrength{kMemParticles};
    MinMaxCurve orbitSpeed{kMemParticles};
    MinMaxCurve orbitPull{kMemParticles};
    MinMaxCurve drag{kMemParticles};
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    int32_t vectorField = 0; // instance ID of a Texture3D
    MinMaxCurve vectorFieldSpeed{kMemParticles};
    MinMaxCurve vectorFieldPull{kMemParticles};
    // The pixels of mip 0 of the texture cachedVectorFieldId names, x fastest, then y, then z.
    int32_t cachedVectorFieldId = 0;
    dynamic_array<ColorRGBAf> vectorFieldSamples{kMemParticles};
    int32_t vectorFieldWidth = 0;
    int32_t vectorFieldHeight = 0;
    int32_t vectorFieldDepth = 0;

    // Every setting and the cached samples of other; the label and count stay.
    void CopySettingsFrom(const ParticleForceFieldParameters& other);
};

enum class ParticleForceFieldShape : int32_t
{
    Sphere = 0,
    Hemisphere = 1,
    Cylinder = 2,
    Box = 3,
};

struct ParticleForceFieldEntry
{
    static constexpr int16_t kUnusedId = -1;
    int16_t id = kUnusedId;  // an unused entry holds no reference
    ParticleForceFieldParameters* parameters = nullptr;
};

// The kinds of sub-emitters, the order of the update data's entry lists.
enum class ParticleSubEmitterType : int32_t
{
    Birth = 0,
    Collision = 1,
    Death = 2,
    Trigger = 3,
    Manual = 4,
};
inline constexpr int kParticleSubEmitterTypeCount = 5;

struct SubEmitterEntry
{
    int32_t properties = 0;  // what the sub-emitter inherits, as the sub-emitter list stores it
    float emitProbability = 1.0f;
    ParticleSystem* system = nullptr;
    struct ParticleSystemUpdateData* updateData = nullptr;  // that system's own, once scheduled
};

// What one update job of one system gets for one frame. The job destroys it when it has run; the
// destructor frees the sub-emitter entries and the collision scratch block (temporary-job label) and
// releases the force fields the entries reference.
struct ParticleSystemUpdateData
{
    ParticleSystemUpdateData(ParticleSystem* system, const ParticleSystemReadOnlyState* settings,
                             ParticleSystemState* state, float step, int32_t flags);
    ~ParticleSystemUpdateData();
    ParticleSystemUpdateData(const ParticleSystemUpdateData&) = delete;
    ParticleSystemUpdateData& operator=(const ParticleSystemUpdateData&) = delete;

    ParticleSystem* system;
    const ParticleSystemReadOnlyState* settings;
    ParticleSystemState* state;
    float step;
    int32_t flags;
    SubEmitterEntry* subEmitterEntries = nullptr;
    uint64_t subEmitterCount = 0;
    SubEmitterEntry* entriesByType[kParticleSubEmitterTypeCount] = {};
    uint64_t countByType[kParticleSubEmitterTypeCount] = {};
    dynamic_array<ParticleForceFieldEntry> forceFieldEntries{kMemTempJobAlloc};
    // The external forces' sources of this update, gathered before the job; released with the data.
    dynamic_array<ExternalForceSource> forceSources{kMemTempJobAlloc};
    float forceTime = 0.0f;
    int32_t reserved = 0;
    void* collisionScratch = nullptr;
    size_t collisionScratchCount = 0;
    // The physics scene world collision queries, chosen on the main thread; -1 without the service.
    int32_t collisionSceneHandle = -1;
    // The trigger module's colliders, resolved on the main thread: the 3D ones, then the 2D ones.
    Quarn::Component* triggerColliders[6] = {};
    uint8_t triggerColliderCount3D = 0;
    uint8_t triggerColliderCount2D = 0;
};
