#pragma once
// ParticleSystem (class ID 198): the particle emitter component. It owns its main settings, its
// run-time state record, its block of 22 modules and its particle buffer; the buffer is shared with
// the jobs still reading it through its reference count, and the last holder frees the buffer and
// the module block. Scripts read and change the modules through their module structures. Main
// thread, except the update job: main-thread code that reads or writes a system's particles or state
// calls SyncJobs first.
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSubEmitterSpawn.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemRenderer;
struct ParticleEmissionBlock;

// Bits of Simulate's flags.
namespace ParticleSystemSimulateFlags
{
constexpr int32_t kFixedStep = 1 << 0;
constexpr int32_t kRestart = 1 << 1;
// Exactly the given time: no start delay taken off before the warm-up split, and a second pass
// over the given time after it.
constexpr int32_t kExactTime = 1 << 2;
} // namespace ParticleSystemSimulateFlags

// The transform an emitter follows.
enum class ParticleSystemTransformSource : int32_t
{
    Own = 0,
    ShapeRenderer = 1, // the shape module's renderer
    Custom = 2,        // the custom simulation space
};

// What the system does when a read makes its culling mode keep it simulating.
enum class ParticleSystemCullingMode : int32_t
{
    Automatic = 0,
    PauseAndCatchup = 1,
    Pause = 2,
    AlwaysSimulate = 3,
};

// What Stop does with the live particles.
enum class ParticleSystemStopBehavior : int32_t
{
    StopEmittingAndClear = 0,
    StopEmitting = 1,
};

// Bits of ParticleSystemUpdateData::flags.
namespace ParticleSystemUpdateFlags
{
constexpr int32_t kFixedStep = 1 << 0;       // the world is not playing: steps of fixed length
constexpr int32_t kProcedural = 1 << 1;      // rebuild the particles from the emission records
constexpr int32_t kNoStepCoarsening = 1 << 2; // large steps are not taken in fewer sub-steps
} // namespace ParticleSystemUpdateFlags

// The script's emit parameters: a particle record, then eleven bytes that say which of its values are set
// (the rest are drawn by the initial module) and whether the shape still applies to a set position.
struct ParticleEmitParams
{
    enum Flag : uint32_t
    {
        kPositionSet = 0,
        kVelocitySet,
        kAxisOfRotationSet,
        kRotationSet,
        kAngularVelocitySet,
        kStartSizeSet,
        kStartColorSet,
        kRandomSeedSet,
        kStartLifetimeSet,
        kMeshIndexSet,
        kApplyShapeToPosition,
        kFlagCount,
    };
    ParticleExplicitRecord particle;
    uint8_t flags[kFlagCount] = {};
};

// One particle's value of a custom data stream (the script's float4).
struct ParticleCustomValue
{
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The script side's hand-over of a user particle job: its job struct (copied by the system), the struct's job
// record and size.
struct ParticleScriptJobData
{
    const void* jobStruct = nullptr;
    const struct JobReflectionData* reflection = nullptr;
    int32_t structSize = 0;
};

// What a user particle job reads as its additional data: the live count and the channel arrays, null for a
// channel that is off (rotation and angular velocity x and y without 3D rotation).
struct ParticleScriptJobArrays
{
    int32_t count = 0;
    float* position[3] = {};
    float* velocity[3] = {};
    float* rotation[3] = {}; // x, y, z
    float* angularVelocity[3] = {};
    float* size[3] = {}; // the current size, else the start size
    ColorRGBA32* color = nullptr;
    float* age = nullptr;
    float* invStartLifetime = nullptr;
    uint32_t* randomSeed = nullptr;
    float* customData[2][4] = {};
};

class ParticleSystem final : public Component
{
    QUARN_DECLARE_OBJECT(ParticleSystem, Component)
    // Version 6: the component's fields, the main settings inline, the state record (nothing), then
    // the 22 modules by class name in their stored order. After a read the state record learns what
    // changed: the emitter transform is worked out again when the simulation space or the scaling
    // mode changed, the system is unculled when the culling mode turned to AlwaysSimulate, and the
    // procedural path stays off until the next restart. Data of version 1 moves the initial module's
    // inherited velocity into the inherit velocity module; data of version 5 and older gets the
    // culling mode its procedural support allows.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);

    // The class's start-up: the "speed" field's new name, the manager, the transform interests and the
    // hierarchy callback, the two player-loop steps and the pass after a scene load integrates its
    // objects. The clean-up undoes them.
    static void InitializeClass();
    static void CleanupClass();

    // --- play state ---
    // Starts or resumes the system (only while its game object is active in the hierarchy). A system
    // that must restart (after construction and every stop, and also while playing) begins its
    // timeline again with a new automatic seed and start delay; its live particles stay.
    // allowPrewarm: whether a prewarmed loop may simulate its warm-up at the restart (Simulate's work).
    void Play(bool allowPrewarm = true);
    // Ends emission; the particles go at once with StopEmittingAndClear, or die on their own.
    void Stop(ParticleSystemStopBehavior behavior);
    // Leaves the live list; the next Play resumes without restart.
    void Pause();
    // Every particle, pending emission and event of the current update gone; a system that stopped
    // emitting is Stopped afterwards.
    void Clear();
    // Plays as a parent's sub-emitter: the parent emits into it, it never emits on its own.
    void StartAsSubEmitter();

    // A culled system answers by whether it could still be alive now (CanBeAliveAt).
    bool IsPlaying() const;
    bool IsEmitting() const;
    bool IsStopped() const;
    bool IsPaused() const;
    // Playing or paused, or still holding particles.
    bool IsAlive() const;
    // No sync: callers sync first.
    size_t GetParticleCount() const { return m_Particles->Count(); }

    // The index in the manager's live list, -1 when not listed.
    int32_t GetLiveIndex() const { return m_LiveIndex; }
    void AddToLiveList();
    // Constant time: the last listed system takes this one's place.
    void RemoveFromLiveList();
    // Follows (or stops following) the transform's moves and its hierarchy's changes.
    void SetInterests(bool on);
    // The transform-change bit the renderer's consumer reads; 0 before the class starts.
    static uint64_t TRSInterestMask();

    // Whether the system could be rebuilt in closed form from its emission records: local space, no
    // stop action, no emission over distance, none of the modules that need each particle's path, a
    // finite start lifetime with constant gravity, a shape that draws each placement afresh, and
    // rotation, velocity and force curves that integrate.
    bool IsProceduralSupported() const;
    // A step's emission of totalCount particles, rateCount of them by rate, kept as up to two records
    // (the burst part, then the rate part) in place of particles; never more than maxNumParticles
    // together unless the buffer is a ring.
    void RecordPendingEmission(uint32_t rateCount, uint32_t totalCount, float time, float emittingTime);
    // Whether an update may take the closed-form path: supported, nothing from outside wrote particles and no
    // user job reads them.
    bool UsesProceduralPath() const;
    // The closed-form rebuild: the particles of every pending record started, placed and moved over their ages
    // (gravity, rotation, velocity and force integrals), the dead dropped, the records consumed.
    static void RegenerateProcedural(ParticleSystemUpdateData& data, ParticleSystemParticles& particles);
    // A new automatic seed and the emission bookkeeping restarted, for the system and its direct
    // sub-emitters.
    void Restart();
    // The start delay drawn with the system's seed.
    void EvaluateStartDelay();
    // The cached emitter transform from the system's transform (or the transform its simulation
    // space follows).
    void UpdateTransform();
    // Which transform the emitter follows; `source` receives it when asked.
    ParticleSystemTransformSource GetSimulationSpaceTransform(Transform** source) const;
    void UpdateTransform(ParticleSystemTransformSource kind, Transform& source, Transform& own);

    // --- synchronous simulation (main thread, after SyncJobs) ---
    // Advances the system by t seconds on the calling thread (ParticleSystemSimulateFlags): with
    // kRestart from a fresh start (prewarmed as the timeline asks), else from where it is. The
    // system is left paused; Play resumes it.
    void Simulate(float t, int32_t flags);
    // A prewarmed loop's warm-up: Simulate with a fixed step and a restart, over no extra time.
    void Prewarm();
    // The seconds to simulate for a timeline at x with its cycle placed as if it had run before;
    // false (the precision error logged) when the values are too large for one fixed step to count.
    bool GetPrewarmTime(float x, float& prewarmTime);
    // The longest chain of start lifetimes through the sub-emitters, from `lifetime`.
    float GetMaxSubEmitterLifetime(float lifetime);
    // A start delay takes its share of `time` first: what is left of the delay, and of the time.
    static void ConsumeDelay(float& delay, float& time);

    // --- the update body (on the job worker, or on the main thread for Simulate) ---
    // One frame of one system: emitter velocity, the sub-steps with their emission, the bounds.
    static void RunUpdate(ParticleSystemUpdateData& data);
    // The sub-step covering `step` seconds in equal parts no longer than the maximum particle step;
    // the fixed step (unscaled when asked) while the world plays with fixed steps.
    static float SubStepLength(bool fixedStep, bool useUnscaledTime, float step);
    // The step the time debt is worked off in: h0, coarser past 5 s and 10 s of debt unless the
    // flags keep the fine steps.
    static float CoarsenSubStep(float accumulated, float h0, float previous, float duration, int32_t flags);
    // Kills particle `index`: its death sub-emitters, then the last particle copied over it.
    static void KillParticle(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t index,
                             size_t& count);
    // --- sub-emitters (ParticleSystemSubEmitters.cpp) ---
    // Parent particle particleIndex and the update data's entry entryIndex of `type`: the probability
    // draw, the count the child's emission owes for the window, the inherited values, and the two spawn
    // requests (distance, then rate and bursts) drawn from `emission`.
    static void SpawnSubEmitter(ParticleSystemEmissionState& emission, ParticleSystemUpdateData& data,
                                const ParticleSystemParticles& particles, ParticleSubEmitterType type,
                                uint64_t entryIndex, size_t particleIndex, const SubEmitterWindow& window);
    // Every sub-emitter of an event type (collision, trigger) for particle i at its current age, each
    // from a fresh emission state seeded from the particle's seed plus the system's.
    static void SpawnEventSubEmitters(ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                                      ParticleSubEmitterType type, size_t particleIndex);
    // The same for a script's particle record into `child`: the first burst at the normalized age, one
    // request without update data.
    static void SpawnSubEmitterFromRecord(ParticleSystemEmissionState& emission, const ParticleExplicitRecord& record,
                                          ParticleSystem& child, int32_t properties, ParticleSystem& parent,
                                          float probability, float normalizedAge, float windowLength);
    // A parent's spawn request emitted into `child` (childData: its update data this frame, or null for
    // a temporary one).
    static void EmitSpawnRequest(ParticleSystem& child, ParticleSystemUpdateData* childData,
                                 const ParticleSpawnRequest& request);
    // The child driven as a sub-emitter this update: its channels, its flags, its shape's sources,
    // then the entry.
    static void PrepareSubEmitterEntry(SubEmitterEntry& entry, ParticleSystem& child, int32_t properties,
                                       float emitProbability);
    // The box of the particles, or for a system that could be rebuilt in closed form the box its settings let new
    // particles reach, with the size margin, into the state.
    static void UpdateBounds(const ParticleSystem& system, ParticleSystemParticles& particles,
                             ParticleSystemState& state, const ParticleSystemReadOnlyState& settings);
    // The bounds as centre and half-extents in world space.
    static void GetWorldBounds(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                               Vector3f& center, Vector3f& extents);

    // --- the frame ---
    // The two player-loop steps ("PreLateUpdate/ParticleSystemBeginUpdateAll" and
    // "PostLateUpdate/ParticleSystemEndUpdateAll"): BeginUpdateAll schedules one update job per live
    // system (a system that may change from frame to frame) on the job workers, a sub-emitter's after
    // its parents'; EndUpdateAll finishes them and stops the systems that died.
    static void BeginUpdateAll();
    // Main thread, after the update: the world collisions' pushes on rigid bodies reach their world.
    void ApplyPendingColliderForces();
    // Main thread, before the update jobs: each system's world collision queries of the frame, as
    // the current quality level's "particleRaycastBudget" shares them out (ShareCollisionBudget); a
    // level's default budget without the quality settings.
    static void UpdateCollisionBudget(const dynamic_array<ParticleSystem*>& systems);
    // High quality queries every particle; the due Medium and Low systems share the level's budget:
    // an equal share each (at most their particle count), then what is left in list order. Low
    // quality is due in every fifth frame, counted from its last change of quality.
    static void ShareCollisionBudget(const dynamic_array<ParticleSystem*>& systems, int32_t levelBudget);
    // Main thread, before each update: while playing with useRigidbodyForVelocity, the velocity and
    // positions of the first 3D rigid body on the game object or its parents, else of the first 2D one
    // (z 0); the record is invalid without either or its physics service. The bodies are looked up
    // again only once a component list or a child list changed anywhere (an added or removed body, a
    // new parent).
    void UpdateRigidbodyVelocity();
    // Main thread, when an update is finished: "OnParticleCollision" both ways for each run of
    // collision events against one object, "OnParticleTrigger" to the system's game object (ages
    // capped afterwards), then the trigger lists emptied; nothing while the game object is destroyed.
    void ProcessCollisionAndTriggerMessages();
    int32_t GetCollisionQueryBudget() const { return m_CollisionQueryBudget; }
    static void EndUpdateAll();
    // Finishes the system's pending update (its messages, the renderer's hand-over) and, when asked,
    // waits for the geometry jobs too.
    void SyncJobs(bool waitForGeometryJobs);
    // SyncJobs of every live system, without the geometry jobs.
    static void SyncAllJobs();
    bool IsJobPending() const { return m_JobPending; }
    // The cached transforms of the systems the renderers draw, before their geometry jobs start.
    static void PrepareGeometryJobs(ParticleSystemRenderer* const* renderers, size_t count);

    // Run after each update body, with that update's data (tools and tests): on the job worker for the frame, on
    // the calling thread for Simulate.
    using UpdateObserver = void (*)(const struct ParticleSystemUpdateData& data);
    static void SetUpdateObserver(UpdateObserver observer);
    static void ObserveUpdate(const ParticleSystemUpdateData& data);

    // --- overrides ---
    // Stopped and emptied, out of the live list, its transform no longer followed.
    void Deactivate(DeactivateOperation operation) override;
    // Loaded with an active game object: the start values forgotten, and, while the world plays,
    // played when playOnAwake is set. Modes 0 and 16 start nothing.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Adds the renderer the system draws with, resets settings and modules and draws a new seed.
    void Reset() override;
    // The main settings' rule, then the emission's against the cycle length.
    void CheckConsistency() override;

    bool GetEmissionEnabled() const { return m_Modules->emissionModule.GetEnabled(); }
    void SetEmissionEnabled(bool enabled) { m_Modules->emissionModule.SetEnabled(enabled); }
    ParticleSystemEmissionData& GetEmission() { return m_Modules->emissionModule.GetData(); }
    const ParticleSystemEmissionData& GetEmission() const { return m_Modules->emissionModule.GetData(); }
    const ParticleSystemReadOnlyState& GetSettings() const { return m_Settings; }
    ParticleSystemReadOnlyState& EditSettings() { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    const ParticleSystemModules& GetModules() const { return *m_Modules; }
    ParticleSystemParticles& GetParticles() { return *m_Particles; }
    // The renderer on the system's game object, or null (none, or no game object); any thread that
    // may read the game object's components.
    const ParticleSystemRenderer* FindRenderer() const;
    // What the lights module reads of the system in its update step.
    static ParticleLightsContext LightsContext(const ParticleSystemUpdateData& data);

    // Set when script code changed a module value: what the system derives from its settings
    // (bounds, whether it can simulate procedurally) is worked out again before its next update.
    bool NeedsSettingsRefresh() const { return m_NeedsSettingsRefresh; }
    void MarkSettingsChanged() { m_NeedsSettingsRefresh = true; }

    // --- what script code calls (main thread, after SyncJobs) ---
    // The traversals: this system, with children the systems below it in order. A system's enabled
    // sub-emitters go with it: Play starts none of them (they follow their parent's transform), Pause and
    // Clear act on them, Stop stops them only with StopEmittingAndClear, Simulate runs them first (over
    // no time with a restart); IsAlive answers true as soon as one is alive.
    void PlayTree(bool withChildren);
    void PauseTree(bool withChildren);
    void StopTree(bool withChildren, ParticleSystemStopBehavior behavior);
    void ClearTree(bool withChildren);
    bool IsAliveTree(bool withChildren);
    void SimulateTree(float t, bool withChildren, bool restart, bool fixedTimeStep);
    // The timeline from 0 advanced by t (wrapped or clamped by the cycle); a time that is no finite
    // number or negative leaves it at 0.
    void SetTime(float t);
    // A fixed seed: the automatic one is switched off.
    void SetRandomSeed(uint32_t seed);
    // count particles as the system's own emission would make them at the end of a step, on a system
    // that plays as a sub-emitter (never emitting on its own); nothing for count <= 0.
    void EmitParticlesExternal(int32_t count);
    // The script's particle records: up to size particles (the array's length for size < 0) from
    // offset, never more than the array holds or past the count. Returns how many were copied.
    size_t GetParticles(ParticleExplicitRecord* records, size_t arrayLength, int32_t size, int32_t offset);
    // The particles from offset (at most the count) become the records; particles past them are
    // dropped, records that have no life left die at once. The closed form is off until a restart.
    void SetParticles(const ParticleExplicitRecord* records, int32_t count, int32_t offset);
    // Particle i as the script's record and back (remaining lifetime, start lifetime, the 3D switches).
    static void ParticleToRecord(const ParticleSystemParticles& particles, size_t i, ParticleExplicitRecord& record);
    static void RecordToParticle(const ParticleExplicitRecord& record, ParticleSystemParticles& particles, size_t i);
    // One particle as the record gives it (its remaining lifetime held to its start lifetime; none without life
    // left), switching on the channels the record uses.
    void EmitParticleExternal(const ParticleExplicitRecord& record);
    // count copies of the parameters' particle (at most what the buffer can take), the values it does not set
    // drawn by the initial module, placed by the shape unless the position is set, given the start speed unless
    // the velocity is set.
    void EmitWithParams(const ParticleEmitParams& params, int32_t count);
    // Custom data stream 0 or 1: the first min(count, length) particles take the values (the stream is switched
    // on); the read gives as many, zeros for a stream that is off, and returns how many.
    static constexpr int32_t kCustomDataStreamCount = 2;
    void SetCustomParticleData(const ParticleCustomValue* values, size_t length, int32_t stream);
    size_t GetCustomParticleData(ParticleCustomValue* values, size_t length, int32_t stream) const;
    // The main settings as scripts set them (after SyncJobs): a multiplier sets the curve's scalar and rebuilds
    // its fast form; the start delay's scalars stay at or above 0 and the delay is drawn again; the speed is held
    // to [0, 100], the simulation space and scaling mode to their values, the particle cap to 0 or more; values
    // that are no number change nothing. Play-on-awake goes to the effect's topmost system and every system
    // below it.
    void SetCurveMultiplier(MinMaxCurve& curve, float value);
    void SetStartDelayMultiplier(float value);
    void SetSimulationSpeed(float value);
    void SetSimulationSpace(int32_t value);
    void SetScalingMode(int32_t value);
    void SetMaxParticles(int32_t value);
    void SetPlayOnAwakeTree(bool value);
    // The texture sheet's tile counts the geometry jobs cut frames by: 1 and 1 without a sheet.
    void GetUVTiles(int32_t& tilesX, int32_t& tilesY) const;
    // Every live particle (or each of the records when given) emits into sub-emitter entry `index`'s child
    // as its bursts say (whatever the entry's type); warns of a disabled sub-emitter module or an index past
    // its entries.
    void TriggerSubEmitter(int32_t index, const ParticleExplicitRecord* records = nullptr, size_t recordCount = 0);
    // A record's visible size (x, y and z; all three the same unless the record's size is 3D) and colour
    // through the size and colour modules, and the mesh it is drawn with among meshCount meshes.
    Vector3f GetParticleCurrentSize3D(const ParticleExplicitRecord& record) const;
    ColorRGBA32 GetParticleCurrentColor(const ParticleExplicitRecord& record) const;
    static int32_t GetParticleMeshIndex(const ParticleExplicitRecord& record, int32_t meshCount);
    // The geometry jobs' need: the axis of rotation kept for every particle.
    void EnsureAxisOfRotation() { m_Particles->EnableAxisOfRotation(); }

    // --- the user particle job (main thread, after SyncJobs) ---
    // Attaches the job: its struct copied into the system's buffer (grown to the struct's size, 16-byte
    // aligned); a hand-over without struct or record clears instead.
    void SetScriptJob(const ParticleScriptJobData& job);
    // Zeroes the buffer and detaches the job.
    void ClearScriptJob();
    // Runs the attached job over the particles (at the end of each update, on the update's thread).
    void ScheduleScriptJob(ParticleSystemParticles& particles);
    bool HasScriptJob() const { return m_ScriptJobData != nullptr; }

    // --- culling (main thread) ---
    // The culling mode with Automatic resolved: a one-shot system always simulates, a loop pauses
    // unseen when it could be rebuilt in closed form and nothing outside changed its particles.
    ParticleSystemCullingMode GetEffectiveCullingMode() const;
    // Stops simulating while the world plays: culled, the time noted, out of the live list.
    void Cull();
    // After an update: culls a system whose registered renderer was not seen in the last culling pass
    // (and was seen by an earlier one, so that its visibility is known), unless it must always simulate.
    void CullIfInvisible();
    // Seen again: a system that would have died meanwhile comes back stopped and empty; PauseAndCatchup
    // first replays the missed time in fixed steps (up to the stop and after it when emission stopped
    // meanwhile); then it plays on.
    void Uncull();
    // Whether particles could still live at `now` (game time) by the cycle, the stop and the start lifetime.
    bool CanBeAliveAt(double now) const;

protected:
    ~ParticleSystem() override;

private:
    void AfterRead(int32_t cullingBefore, int32_t spaceBefore, int32_t scalingBefore);
    // The converting reader's steps for data stored by older versions.
    void ConvertOldVersion(bool versionAtMost1, bool versionAtMost5);
    bool IsInActiveHierarchy() const;
    double GameTime() const;
    float FrameDelta(float delta, float unscaledDelta) const;
    // Before an update's job is scheduled: each enabled module's main-thread preparation.
    void PrepareUpdate(struct ParticleSystemUpdateData& data);
    void FinishUpdate();
    void RunStopAction();
    static void UpdateJob(void* userData);
    // One synchronous update of t seconds with the update flags.
    void SimulateSingle(float t, int32_t updateFlags);

    // The update body's pieces (ParticleSystemUpdate*.cpp).
    // The channels the enabled modules need, switched on before particles are written.
    static void ApplyChannels(const ParticleSystem& system, ParticleSystemParticles& particles);
    // Script emission's pieces: the channels a record uses, and the records written from the block's first
    // index with copies of the first up to the end of the block of four.
    void ApplyExternalChannels(const ParticleExplicitRecord& record);
    void WriteExternalRecords(const ParticleExplicitRecord* records, size_t count, const ParticleEmissionBlock& block);
    // Every pending record grows one step older; records past the longest start lifetime go.
    static void AgePendingEmissions(ParticleSystemState& state, float step, float maxLifetime);
    static void UpdateSubSteps(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, float subStep);
    static void UpdateParticles(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                size_t end, size_t* killCounter, float dt);
    // deltaTimes: one a particle from first, padded to a multiple of 4.
    static void UpdateModules(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                              size_t end, const float* deltaTimes, bool liveStep);
    static void AgeAndIntegrate(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                size_t& end, float dt, size_t* killCounter);
    static void EndOfStepModules(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                                 size_t end, float dt);
    static void SizeModules(const ParticleSystem& system, ParticleSystemParticles& particles, size_t first, size_t end);
    // The box of the particles (and their stretched tails), widening lo and hi.
    // Each recorded particle trail's newest point (particle trails only), widening lo and hi.
    static void TrailBounds(const ParticleSystem& system, const ParticleSystemParticles& particles,
                            const ParticleSystemState& state, bool worldSimulation, Vector3f& lo, Vector3f& hi);
    static void ParticleBounds(const ParticleSystemParticles& particles, const ParticleSystemRenderer* renderer,
                               Vector3f& lo, Vector3f& hi);
    // The box new particles can reach over the longest life from the shape, the start speeds and gravity, into lo
    // and hi; no particle is visited.
    static void ProceduralBounds(const ParticleSystem& system, const ParticleSystemState& state, Vector3f& lo,
                                 Vector3f& hi);
    static bool NeedsSizeEveryStep(const ParticleSystem& system);

    static void EmitStep(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, uint32_t rateCount,
                         uint32_t totalCount, float timeAfterStep, float emittingTime, float extraSubSteps);
    // Returns how many of the block's particles live on.
    static size_t InitializeNewParticles(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                         const ParticleEmissionBlock& block, uint32_t rateCount, float timeAfter,
                                         float timeBefore, float emittingTime, float extraSubSteps,
                                         const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix);
    static void ApplyStartSpeed(const ParticleSystem& system, ParticleSystemParticles& particles, size_t first,
                                size_t end, const Vector3f& emitterVelocity, const float* emissionTimes, bool apply,
                                bool inherit);
    static void SpawnDeathSubEmitters(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t index);
    // The parent's time debt still to simulate, worked off by the child's emitted particles [first,
    // first + emitted) in sub-steps; returns how many of them live on.
    static size_t CatchUp(ParticleSystem& child, ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                          size_t first, size_t emitted, float catchUpTime);
    static void ScheduleUpdateJobs(ParticleSystem& root, struct ParticleSystemUpdateData* rootData,
                                   class JobBatchDispatcher& batch, dynamic_array<JobFence>& physicsFences,
                                   float delta, float unscaledDelta);

    ParticleSystemState m_State;
    ParticleSystemReadOnlyState m_Settings;
    ParticleSystemModules* m_Modules;
    ParticleSystemParticles* m_Particles;
    bool m_NeedsSettingsRefresh = false;
    int32_t m_CollisionQualitySeen = 0;
    int32_t m_CollisionQueryInterval = 0;
    int32_t m_CollisionCountdown = 0;
    int32_t m_CollisionQueryBudget = 0;
    // The bodies on the game object or its parents, as the change counts stood when they were looked up.
    struct CarryingBodies
    {
        uint64_t componentLists = UINT64_MAX; // never looked up
        uint64_t childLists = UINT64_MAX;
        Component* body = nullptr;
        Component* body2D = nullptr;
    };
    const CarryingBodies& FindCarryingBodies(GameObject& gameObject);
    CarryingBodies m_CarryingBodies;
    int32_t m_LiveIndex = -1;
    bool m_JobPending = false;
    JobFence m_JobFence;
    // The user particle job: its hand-over (null while none is attached) and the system's copy of its struct.
    void FreeScriptJob();
    ParticleScriptJobData m_ScriptJob;
    const ParticleScriptJobData* m_ScriptJobData = nullptr;
    void* m_ScriptJobBuffer = nullptr;
    size_t m_ScriptJobBufferSize = 0;
};
