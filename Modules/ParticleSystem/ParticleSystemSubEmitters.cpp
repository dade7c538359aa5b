// Sub-emitter spawning: one parent particle and one child at a time, from the probability draw
// through the count the child's emission owes and the inherited values to the child's new particles,
// and the conversions between simulation space and a module's space.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/QuaternionRotation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <utility>

namespace ParticleSystemSubEmittersCpp
{
// Fed with the parent particle's seed to the probability draw. Nothing else enters the draw, so
// one particle keeps the same result however often a child is tried for it, and for each of its
// children.
constexpr uint32_t kProbabilityRandom = 0x5AA47F98u;
// Below this speed SpawnMatrix treats the parent as having no direction of travel, which also
// keeps the division by the length away from zero.
constexpr float kMinDirectionLength = 1e-5f;
// Window length given to each request that TriggerSubEmitter makes, since a trigger has no elapsed
// window of its own.
constexpr float kTriggerWindowLength = 1e-4f;
// CatchUp does nothing for steps this short. A step of zero would never use up the time left in
// its loop.
constexpr float kMinCatchUpStep = 1e-4f;

namespace Word = ParticleRecordWord;

// The three components lie in consecutive words, so the word passed in must be that of x.
Vector3f RecordVector(const ParticleExplicitRecord& record, int word)
{
    return Vector3f(record.GetFloat(word), record.GetFloat(word + 1), record.GetFloat(word + 2));
}

// The parent's values the child may take over, from its properties mask.
SubEmitterInheritedValues Inherit(ParticleSystem& parent, const ParticleExplicitRecord& record, int32_t properties,
                                  float durationValue)
{
    const ParticleSystemModules& modules = parent.GetModules();
    // Values whose bit is missing from the mask keep the defaults set here, and OverridesFrom
    // later copies them without looking at the mask.
    SubEmitterInheritedValues values;
    // Taken whatever the mask says, because OverridesFrom makes the ribbon group from it.
    values.randomSeed = record.words[Word::kRandomSeed];
    if ((properties & SubEmitterInherit::kColor) != 0)
    {
        // The record stores the colour as a raw 32-bit word. It is handed to the parent's modules
        // afterwards, so the child inherits the tinted colour and not the bare start colour.
        values.color = std::bit_cast<ColorRGBA32>(record.words[Word::kColor]);
        modules.TintParticleColor(record, values.color);
    }
    if ((properties & SubEmitterInherit::kSize) != 0)
    {
        const bool threeAxes = parent.GetParticles().usesSize3D;
        float size[3] = {record.GetFloat(Word::kStartSize), record.GetFloat(Word::kStartSize + 1),
                         record.GetFloat(Word::kStartSize + 2)};
        modules.ScaleParticleSize(record, threeAxes, size);
        // Without separate axes the x size stands for all three, and the y and z read from the
        // record are dropped.
        values.size = threeAxes ? Vector3f(size[0], size[1], size[2]) : Vector3f(size[0], size[0], size[0]);
    }
    if ((properties & SubEmitterInherit::kRotation) != 0)
    {
        values.rotation = RecordVector(record, Word::kRotation);
        values.axisOfRotation = RecordVector(record, Word::kAxisOfRotation);
    }
    // This is the remaining lifetime in seconds, not the start lifetime, and it ends up as the
    // child's lifetime multiplier.
    if ((properties & SubEmitterInherit::kLifetime) != 0)
        values.lifetime = record.GetFloat(Word::kRemainingLifetime);
    if ((properties & SubEmitterInherit::kDuration) != 0)
        values.duration = durationValue;
    return values;
}

// The probability test and the parent's world position and velocity (given in its simulation space);
// false when the child gets nothing.
bool PassesAndPlace(ParticleSystem& parent, uint32_t seed, const Vector3f& position, const Vector3f& velocity,
                    float probability, ParticleSpawnRequest& request)
{
    // Zero needs its own test: a draw of exactly 0 is not greater than a probability of 0 and
    // would pass the comparison below.
    if (probability == 0.0f)
        return false;
    // The child is refused when the draw lies above the probability: at 0.25 a draw of 0.3 fails,
    // while 0.2 or exactly 0.25 passes.
    if (probability < ParticleRandom01(seed, kProbabilityRandom))
        return false;
    request.position = position;
    request.velocity = velocity;
    const ParticleSystemReadOnlyState& settings = parent.GetSettings();
    // Local and custom simulation both convert here, since UpdateTransform stores the custom
    // transform's matrix in localToWorld. The velocity is converted as a vector, so the
    // translation does not leak into it.
    if (settings.moveWithTransform != static_cast<int32_t>(ParticleSystemSimulationSpace::World))
    {
        const Matrix4x4f& localToWorld = parent.GetState().localToWorld;
        request.position = localToWorld.MultiplyPoint3(position);
        request.velocity = localToWorld.MultiplyVector3(velocity);
    }
    return true;
}

// A one-off event's count: the child's first burst at the parent's normalized time.
uint32_t FirstBurstCount(const ParticleSystem& child, ParticleSystemEmissionState& emission, float durationValue)
{
    const ParticleSystemEmissionData& data = child.GetEmission();
    // Later bursts are ignored for one-off events. A child without bursts gives 0, on which both
    // callers leave without spawning.
    return data.burstCount > 0 ? data.bursts[0].Evaluate(emission, durationValue) : 0u;
}

// The child's emitter frame at the parent particle: looking along its velocity, turned by the child's
// own local rotation, placed at its position, in the child's simulation space and scaled.
Matrix4x4f SpawnMatrix(ParticleSystem& child, const Vector3f& position, Vector3f& velocity)
{
    const ParticleSystemState& state = child.GetState();
    const float length = Magnitude(velocity);
    // A nearly still parent gives a zero direction, and if no look rotation can be built from it
    // the identity below takes over.
    const Vector3f d = length > kMinDirectionLength ? velocity / length : Vector3f(0.0f, 0.0f, 0.0f);
    // The up vector swings away from the direction of travel so that the two do not become
    // parallel. Moving along y gives alongZ = 0 and up = (0, 0, 1); moving along z gives alongZ =
    // 1 and up = (0, 1, 0). A fixed y axis would fail for a parent moving straight up.
    const float alongZ = std::fabs(d.z);
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * alongZ + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - alongZ);
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(d, up, &rotation))
        rotation.SetIdentity();
    // Multiplied on the right, so the child's own rotation acts first, inside the frame that looks
    // along the velocity.
    rotation *= state.localRotationMatrix;
    Matrix4x4f matrix;
    matrix.FromMatrix3x3(rotation);
    matrix.SetColumn(3, Vector4f(position.x, position.y, position.z, 1.0f));
    // Up to here the matrix is in world space. A child that does not simulate there needs it in
    // its own space, and the velocity is rewritten through the reference so that the caller passes
    // on both in the same space.
    if (child.GetSettings().moveWithTransform != static_cast<int32_t>(ParticleSystemSimulationSpace::World))
    {
        Matrix4x4f local = state.worldToLocal;
        local *= matrix;
        matrix = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    // Column c is scaled by component c, which equals multiplying by a scale matrix on the right.
    // Column 3 is left out, so the spawn position does not move.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            matrix.Get(r, c) *= state.emitterScale[c];
    return matrix;
}

InitialModuleEmissionOverrides OverridesFrom(const SubEmitterInheritedValues& values)
{
    // Copies the values without any mask test: whatever Inherit left out still holds its default.
    InitialModuleEmissionOverrides overrides;
    overrides.tint = values.color;
    overrides.sizeMultiplier = values.size;
    overrides.rotationOffset = values.rotation;
    overrides.axis = values.axisOfRotation;
    overrides.lifetimeMultiplier = values.lifetime;
    overrides.fixedEmissionTime = values.duration;
    // One ribbon group per parent particle: split ribbons break where the parent changes.
    overrides.ribbonGroup = static_cast<int32_t>(values.randomSeed);
    return overrides;
}
} // namespace ParticleSystemSubEmittersCpp

// Reads the dying particle at the index, so it must run while that slot still holds the particle's
// data. EmitSpawnRequest also passes it as the callback for placing new particles.
void ParticleSystem::SpawnDeathSubEmitters(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                           size_t index)
{
    const int death = static_cast<int>(ParticleSubEmitterType::Death);
    for (uint64_t j = 0; j < data.countByType[death]; ++j)
    {
        // Each child gets a fresh state with the same seed, so the draws for one child do not
        // shift those for the next.
        ParticleSystemEmissionState emission;
        emission.random.SetSeed(static_cast<int32_t>(data.state->emissionState.random.x + particles.randomSeed[index]));
        // Death counts as the end of life, hence 1 where SpawnEventSubEmitters passes the
        // normalized age.
        SpawnSubEmitter(emission, data, particles, ParticleSubEmitterType::Death, j, index,
                        SubEmitterWindow{0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    }
}

void ParticleSystem::SpawnEventSubEmitters(ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                                           ParticleSubEmitterType type, size_t particleIndex)
{
    const uint64_t children = data.countByType[static_cast<int>(type)];
    if (children == 0)
        return;
    // Age is stored as a percentage of the lifetime, so 25 becomes 0.25. The clamp keeps a
    // particle slightly past its end at 1.
    const float normAge = std::clamp(particles.age[particleIndex] * 0.01f, 0.0f, 1.0f);
    // Dividing by the inverse lifetime multiplies by the lifetime: 0.25 with an inverse of 0.5 (a
    // life of 2 seconds) gives 0.5 seconds.
    const float ageSeconds = normAge / particles.invStartLifetime[particleIndex];
    for (uint64_t j = 0; j < children; ++j)
    {
        ParticleSystemEmissionState emission;
        // Built from the particle's seed and the system's seed setting, not from the running
        // random state as for deaths, so the same particle in the same system starts from the same
        // seed at each event.
        emission.random.SetSeed(static_cast<int32_t>(particles.randomSeed[particleIndex] + data.settings->randomSeed));
        SpawnSubEmitter(emission, data, particles, type, j, particleIndex,
                        SubEmitterWindow{0.0f, ageSeconds, normAge, normAge, 0.0f});
    }
}

// Works out two counts, distance and time (or burst), and sends them as two requests that share
// placement and inherited values. The emission state belongs to the caller and is advanced by the
// counting here and by the spawning in EmitSpawnRequest, so a caller that keeps it between calls
// carries on where it stopped.
void ParticleSystem::SpawnSubEmitter(ParticleSystemEmissionState& emission, ParticleSystemUpdateData& data,
                                     const ParticleSystemParticles& particles, ParticleSubEmitterType type,
                                     uint64_t entryIndex, size_t particleIndex, const SubEmitterWindow& window)
{
    using namespace ParticleSystemSubEmittersCpp;
    const int t = static_cast<int>(type);
    if (entryIndex >= data.countByType[t])
        return;
    const SubEmitterEntry& entry = data.entriesByType[t][entryIndex];
    // A system feeding itself would grow the buffer its own update is walking.
    if (entry.system == nullptr || entry.system == data.system)
        return;
    const size_t i = particleIndex;
    const Vector3f position(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
    // Animated velocity is kept apart from the particle's own, and the child must follow the sum,
    // which is how the parent really moves.
    const Vector3f velocity(particles.velocity[0][i] + particles.animatedVelocity[0][i],
                            particles.velocity[1][i] + particles.animatedVelocity[1][i],
                            particles.velocity[2][i] + particles.animatedVelocity[2][i]);
    ParticleSpawnRequest request;
    // Tested before any counting, so a refused particle leaves the emission state untouched.
    if (!PassesAndPlace(*data.system, particles.randomSeed[i], position, velocity, entry.emitProbability, request))
        return;

    ParticleSystem& child = *entry.system;
    const ParticleSystemEmissionData& childEmission = child.GetEmission();
    const float windowLength = window.end - window.start;
    uint32_t distanceCount = 0;
    uint32_t total = 0;
    uint32_t rateCount = 0;
    ParticleSystemEmissionState distanceEmission;
    if (type == ParticleSubEmitterType::Birth)
    {
        // The velocity is already in world space here, as PassesAndPlace filled the request with
        // it.
        distanceCount =
            childEmission.EmitOverDistance(emission, request.velocity, window.end, windowLength, window.length);
        // Copied between the two counts: the distance particles are laid out with the state as it
        // was before EmitOverTime moved it on.
        distanceEmission = emission;
        total = childEmission.EmitOverTime(emission, rateCount, window.start, window.end, window.length);
    }
    else
    {
        // Distance plays no part in one-off events. distanceCount stays 0, and the first request
        // below returns at once.
        distanceEmission = emission;
        total = FirstBurstCount(child, emission, window.durationValue);
    }
    if (distanceCount == 0 && total == 0 && rateCount == 0)
        return;

    // The particle is turned into a record because Inherit reads records, which lets live
    // particles and those handed in by scripts share it. It waits until something is known to
    // spawn.
    ParticleExplicitRecord record;
    ParticleToRecord(particles, particleIndex, record);
    request.inherited = Inherit(*data.system, record, entry.properties, window.durationValue);
    request.windowLength = windowLength;
    request.eventTime = window.eventTime;
    request.durationValue = window.durationValue;
    // The time the parent still has to work off. The child's new particles are advanced by it in
    // CatchUp, so they do not lag behind the parent.
    request.catchUpTime = data.state->accumulatedTime;
    request.emission = &distanceEmission;
    // All distance particles count as rate particles, so both counts are the same.
    request.count = distanceCount;
    request.rateCount = distanceCount;
    EmitSpawnRequest(child, entry.updateData, request);
    // The second request uses the caller's state itself and not the copy, so what spawning changes
    // in it is kept.
    request.emission = &emission;
    request.count = total;
    request.rateCount = rateCount;
    EmitSpawnRequest(child, entry.updateData, request);
}

// The path for a particle given as a record, used by TriggerSubEmitter. There is no prepared entry
// here, so the count comes from the first burst alone and EmitSpawnRequest gets no update data.
void ParticleSystem::SpawnSubEmitterFromRecord(ParticleSystemEmissionState& emission,
                                               const ParticleExplicitRecord& record, ParticleSystem& child,
                                               int32_t properties, ParticleSystem& parent, float probability,
                                               float normalizedAge, float windowLength)
{
    using namespace ParticleSystemSubEmittersCpp;
    ParticleSpawnRequest request;
    const Vector3f velocity = RecordVector(record, Word::kVelocity) + RecordVector(record, Word::kAnimatedVelocity);
    const Vector3f position = RecordVector(record, Word::kPosition);
    // The self test comes first, as emitting into the parent would change the particles being
    // walked.
    if (&child == &parent ||
        !PassesAndPlace(parent, record.words[Word::kRandomSeed], position, velocity, probability, request))
        return;
    request.count = FirstBurstCount(child, emission, normalizedAge);
    if (request.count == 0)
        return;
    request.inherited = Inherit(parent, record, properties, normalizedAge);
    request.emission = &emission;
    request.windowLength = windowLength;
    request.eventTime = normalizedAge;
    request.durationValue = normalizedAge;
    request.catchUpTime = parent.m_State.accumulatedTime;
    EmitSpawnRequest(child, nullptr, request);
}

void ParticleSystem::EmitSpawnRequest(ParticleSystem& child, ParticleSystemUpdateData* childData,
                                      const ParticleSpawnRequest& request)
{
    using namespace ParticleSystemSubEmittersCpp;
    if (request.count == 0)
        return;
    // This is the child's live module, not a copy, which is why the overrides set on it below must
    // be taken off again.
    InitialModule& initial = child.m_Modules->initialModule;
    // A parent far behind would spawn particles that died long ago.
    if (::IsPlaying() && request.catchUpTime >= initial.startLifetime.GetScalar())
        return;
    // Stands in when the caller has no update data for the child, and lives no longer than this
    // call.
    ParticleSystemUpdateData temporary(&child, &child.m_Settings, &child.m_State, request.windowLength, 0);
    ParticleSystemUpdateData& data = childData != nullptr ? *childData : temporary;
    ParticleSystemParticles& particles = *child.m_Particles;
    // Must come before the block is reserved, so that the channels the child's modules need exist
    // when the new particles are written.
    ApplyChannels(child, *child.m_Particles);

    // A copy, because SpawnMatrix rewrites it into the child's simulation space while the request
    // stays const.
    Vector3f velocity = request.velocity;
    const Matrix4x4f matrix = SpawnMatrix(child, request.position, velocity);
    // Kept so that this parent's colour, size and the rest do not leak into particles the child
    // gets later from another source.
    const InitialModuleEmissionOverrides saved = initial.GetEmissionOverrides();
    initial.SetEmissionOverrides(OverridesFrom(request.inherited));
    const auto ringBuffer = static_cast<ParticleSystemRingBufferMode>(child.m_Settings.ringBufferMode);
    const size_t maxParticles = static_cast<size_t>(std::max(initial.maxNumParticles, 0));
    // The block may hold fewer particles than asked for, down to none when the child is full, so
    // the code below goes by the block and not by the request.
    const ParticleEmissionBlock block = ReserveForEmission(particles, request.count, maxParticles, ringBuffer);
    size_t emitted = 0;
    if (block.count > 0)
    {
        // The new particles are spread over the window by the request's own emission bookkeeping.
        std::swap(child.m_State.emissionState, *request.emission);
        emitted = InitializeNewParticles(data, particles, block, request.rateCount, request.durationValue,
                                         request.eventTime, request.windowLength, 0.0f, velocity, matrix);
        // The second swap gives the child its own bookkeeping back and leaves the advanced state
        // with the request's owner. Leaving out either swap would mix the two.
        std::swap(child.m_State.emissionState, *request.emission);
    }
    initial.SetEmissionOverrides(saved);
    // Particles can die while catching up, so the count is taken anew before they are placed.
    emitted = CatchUp(child, data, particles, block.firstIndex, emitted, request.catchUpTime);
    // Comes last because CatchUp relies on the new particles standing at the end of the arrays.
    // The callback lets placement fire the child's own death sub-emitters for a particle it names.
    PlaceEmittedParticles(particles, block, emitted, maxParticles, ringBuffer, child.m_State.ringBufferIndex,
                          [&data, &particles](size_t index) { SpawnDeathSubEmitters(data, particles, index); });
}

size_t ParticleSystem::CatchUp(ParticleSystem& child, ParticleSystemUpdateData& data,
                               ParticleSystemParticles& particles, size_t first, size_t emitted, float catchUpTime)
{
    using namespace ParticleSystemSubEmittersCpp;
    const bool fixedStep = (data.flags & ParticleSystemUpdateFlags::kFixedStep) != 0;
    float step = SubStepLength(fixedStep, child.m_Settings.useUnscaledTime, catchUpTime);
    // The step is coarsened once and then kept. With a debt of 12 seconds, a step of 0.02, a cycle
    // of 5 seconds and coarsening allowed it becomes 1, so 12 steps run instead of 600.
    step = CoarsenSubStep(catchUpTime, step, step, child.m_Settings.lengthInSec, data.flags);
    // Written as a negation so that a step that is not a number leaves here too.
    if (!(step > kMinCatchUpStep) || emitted == 0)
        return emitted;
    // Only the new particles take part: the unused end of their block goes first.
    particles.Resize(first + emitted);
    // A rest shorter than one step is dropped: 0.05 seconds at a step of 0.02 runs two steps and
    // leaves 0.01 unsimulated.
    for (float left = catchUpTime; left >= step && emitted > 0; left -= step)
    {
        UpdateParticles(data, particles, first, first + emitted, nullptr, step);
        // The update may have removed dead particles, so the number left is read back from the
        // arrays. Particles before the first index are not updated.
        emitted = particles.Count() - first;
    }
    // Size depends on the final age here, so one pass after the loop does, unless the child needs
    // its size at each step.
    if (!NeedsSizeEveryStep(child))
        SizeModules(child, particles, first, first + emitted);
    return emitted;
}

void ParticleSystem::PrepareSubEmitterEntry(SubEmitterEntry& entry, ParticleSystem& child, int32_t properties,
                                            float emitProbability)
{
    ApplyChannels(child, *child.m_Particles);
    ParticleSystemState& state = child.m_State;
    // Stops the child from emitting on its own clock, as UpdateSubSteps tests this flag. Its
    // particles then come from the parent's requests.
    state.stopEmitting = true;
    // Makes UpdateBounds measure the actual particles: bounds worked out from the child's settings
    // would miss those born along a parent's path.
    state.externallyModified = true;
    state.isSubEmitter = true;
    // The parent's update emits into the child: the child's shape pass lasts until the parent's update ends.
    ShapeModule& shape = child.m_Modules->shapeModule;
    if (shape.GetEnabled())
        shape.PrepareSources(child, state.worldToLocal);
    // Constructs the entry in storage supplied by the caller. The update data starts as null, and
    // while it stays so EmitSpawnRequest builds a temporary one.
    new (&entry) SubEmitterEntry{properties, emitProbability, &child, nullptr};
}

// With null records the system's live particles are used and recordCount is ignored. Otherwise the
// given records are read and the live particles are not.
void ParticleSystem::TriggerSubEmitter(int32_t index, const ParticleExplicitRecord* records, size_t recordCount)
{
    using namespace ParticleSystemSubEmittersCpp;
    const SubModule& subModule = m_Modules->subModule;
    QUARN_WARN_RETURN_VOID_IF(
        !subModule.GetEnabled(),
        "Calling TriggerSubEmitter on a Particle System that does not have its SubEmitter module enabled",
        GetInstanceID());
    QUARN_WARN_RETURN_VOID_IF(index < 0 || static_cast<size_t>(index) >= subModule.GetSubEmittersCount(),
                              "Invalid subEmitterIndex passed to TriggerSubEmitter script method", GetInstanceID());
    const SubEmitterData& entry = subModule.subEmitters[static_cast<size_t>(index)];
    ParticleSystem* child = entry.emitter;
    if (child == nullptr || child == this)
        return;
    // The child's jobs must be finished before its modules and particle arrays are changed from
    // here.
    child->SyncJobs(true);
    ShapeModule& shape = child->m_Modules->shapeModule;
    // Prepared once for the whole loop, since each spawn below may sample the shape, and released
    // after it.
    if (shape.GetEnabled())
        shape.PrepareSources(*child, child->m_State.worldToLocal);
    const ParticleSystemParticles& particles = *m_Particles;
    // Can be fixed before the loop because the child is a different system, so spawning into it
    // does not lengthen this array.
    const size_t count = records != nullptr ? recordCount : particles.Count();
    for (size_t i = 0; i < count; ++i)
    {
        ParticleExplicitRecord record;
        if (records != nullptr)
            record = records[i];
        else
            ParticleToRecord(particles, i, record);
        const float startLifetime = record.GetFloat(Word::kStartLifetime);
        const float remaining = record.GetFloat(Word::kRemainingLifetime);
        // A start lifetime of 4 with 1 remaining gives 0.75. A zero start lifetime would divide by
        // zero and counts as age 0, and the clamp catches script records whose remaining time
        // exceeds the start lifetime.
        const float age =
            startLifetime != 0.0f ? std::clamp((startLifetime - remaining) / startLifetime, 0.0f, 1.0f) : 0.0f;
        ParticleSystemEmissionState emission;
        emission.random.SetSeed(static_cast<int32_t>(m_State.emissionState.random.x + record.words[Word::kRandomSeed]));
        SpawnSubEmitterFromRecord(emission, record, *child, entry.properties, *this, entry.emitProbability, age,
                                  kTriggerWindowLength);
    }
    shape.ReleaseSources();
}

// The matrices a and b must be inverses of each other, such as local-to-world and world-to-local.
// The flags tell whether each side is in the space a starts from: first true and second false
// yields a, the reverse yields b. Equal flags yield identities and false, so a caller can skip the
// conversion.
bool GetSpaceConversionPair(Matrix3x3f& out, Matrix3x3f& outInverse, bool first, bool second, const Matrix4x4f& a,
                            const Matrix4x4f& b)
{
    if (first == second)
    {
        out.SetIdentity();
        outInverse.SetIdentity();
        return false;
    }
    out.FromMatrix4x4(first ? a : b);
    outInverse.FromMatrix4x4(first ? b : a);
    return true;
}

// Same selection as above but with full matrices, for positions. The 3x3 form suits directions,
// which must not pick up the translation.
bool GetSpaceConversionPairWithTranslation(Matrix4x4f& out, Matrix4x4f& outInverse, bool first, bool second,
                                           const Matrix4x4f& a, const Matrix4x4f& b)
{
    if (first == second)
    {
        out.SetIdentity();
        outInverse.SetIdentity();
        return false;
    }
    out = first ? a : b;
    outInverse = first ? b : a;
    return true;
}
