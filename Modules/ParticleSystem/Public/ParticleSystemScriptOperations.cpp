// What script code does to systems: the traversals over a system's hierarchy and sub-emitters, the
// timeline and seed setters, emission of a count, and the copies of particles to and from the script's
// particle record.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ParticleSystemScriptOperationsCpp
{
namespace Word = ParticleRecordWord;
// ParticleToRecord builds a record's flags word from these bits. SetParticles reads them to decide
// which optional arrays the container must have.
constexpr uint32_t kFlagSize3D = ParticleRecordFlags::kSize3D;
constexpr uint32_t kFlagRotation3D = ParticleRecordFlags::kRotation3D;
constexpr uint32_t kFlagMeshIndex = ParticleRecordFlags::kMeshIndex;

// The age of a particle that is to die at the next step.
constexpr float kDeadAge = 100.00001f;

// The systems already handled by one traversal (a sub-emitter is handled with its parent).
using Visited = dynamic_array<ParticleSystem*>;

// A linear search over the sub-emitters met so far. An entry may appear twice, which does no harm
// here.
bool Contains(const Visited& visited, const ParticleSystem* system)
{
    return std::find(visited.begin(), visited.end(), system) != visited.end();
}

// The traversal: the system on the transform (only an active one when asked), its sub-emitters first
// (Sub on each, returning true to end the walk), then itself unless a parent already took it (Own,
// also told whether it was visited), then the children in order.
template <class Own, class Sub>
bool Visit(Transform& transform, bool withChildren, bool activeOnly, Visited& visited, Own own, Sub sub)
{
    // Stays null when the transform has no game object or no system, or when the object is
    // inactive and activeOnly is set. The walk still goes on to the children, so a system below an
    // inactive or plain object is judged by its own object.
    ParticleSystem* system = nullptr;
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        if (!activeOnly || gameObject->IsActive())
            system = gameObject->QueryComponent<ParticleSystem>();
    if (system != nullptr)
    {
        // With the sub module disabled nothing is recorded in visited, so its sub-emitters count
        // as ordinary systems when the walk meets them in the hierarchy.
        SubModule& subModule = system->GetModules().subModule;
        if (subModule.GetEnabled())
        {
            dynamic_array<ParticleSystem*> subs(kMemTempAlloc);
            // The array is first made as long as the sub-emitter list, the upper bound
            // GetSubEmitters may fill, and is then cut to the count it returns. The slots hold no
            // valid pointers until that call.
            subs.resize_uninitialized(subModule.subEmitters.size());
            size_t typeCounts[SubModule::kTypeCount];
            subs.resize_uninitialized(subModule.GetSubEmitters(subs.data(), nullptr, nullptr, typeCounts));
            // Only direct sub-emitters get sub. A sub-emitter's own sub-emitters are reached when
            // the walk comes to its transform, so those of one outside the hierarchy are not
            // handled.
            for (ParticleSystem* child : subs)
            {
                // Recorded before the test, so a system listed as its own sub-emitter is skipped
                // by sub but reported to own as visited. The mark works forwards only: a
                // sub-emitter that stands before its parent in the walk gets own as unvisited
                // first, and sub later.
                visited.push_back(child);
                if (child != system && sub(*child))
                    return true;
            }
        }
        // Runs after the sub-emitters, an order SimulateTree depends on. Returning true ends the
        // whole walk, not just this branch.
        if (own(*system, Contains(visited, system)))
            return true;
    }
    // Depth first, with the same visited list passed down by reference, so a mark made at one
    // level holds for every later transform.
    if (withChildren)
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            if (Visit(transform.GetChild(i), true, activeOnly, visited, own, sub))
                return true;
    return false;
}

// The entry to Visit. The result is true when a callback ended the walk early, which only
// IsAliveTree makes use of. Without a transform just the root's own runs: its sub-emitters are not
// walked and activeOnly is not tested.
template <class Own, class Sub>
bool Traverse(ParticleSystem& root, bool withChildren, bool activeOnly, Own own, Sub sub)
{
    // One list serves the whole walk and lives in temporary memory. Reserving 32 entries spares
    // small trees a reallocation.
    Visited visited(kMemTempAlloc);
    visited.reserve(32);
    Transform* transform = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return own(root, false);
    return Visit(*transform, withChildren, activeOnly, visited, own, sub);
}

// For a traversal that leaves sub-emitters alone when met through their parent. Visit still
// records them, so own can tell them apart later.
constexpr auto kNoSubAction = [](ParticleSystem&) { return false; };

float FloatOf(uint32_t word)
{
    return std::bit_cast<float>(word);
}
} // namespace ParticleSystemScriptOperationsCpp

// --- traversals ---

void ParticleSystem::PlayTree(bool withChildren)
{
    using namespace ParticleSystemScriptOperationsCpp;
    // The one traversal that asks for active systems only. Pausing, stopping, clearing and
    // simulating also reach systems on inactive objects.
    Traverse(*this, withChildren, true,
             [](ParticleSystem& system, bool visited) {
                 // A sub-emitter starts with its parent: it only follows its transform.
                 if (visited)
                 {
                     system.UpdateTransform();
                     system.SetInterests(true);
                 }
                 else
                     system.Play(true);
                 // False keeps the walk going to the remaining systems.
                 return false;
             },
             kNoSubAction);
}

// Sub-emitters are paused when their parent is met, even those outside the hierarchy. When the
// walk later comes to one by its transform, visited is true and it is not paused again.
void ParticleSystem::PauseTree(bool withChildren)
{
    using namespace ParticleSystemScriptOperationsCpp;
    auto pause = [](ParticleSystem& system) {
        system.Pause();
        return false;
    };
    // The lambda holds pause by reference, which is valid because the walk is over before this
    // method returns.
    Traverse(*this, withChildren, false,
             [&](ParticleSystem& system, bool visited) { return visited ? false : pause(system); }, pause);
}

// Sub-emitters are stopped only when particles are to be cleared as well. With any other behavior
// a visited sub-emitter is left as it is by both callbacks, so particles it has already emitted
// can live on after the parent stops.
void ParticleSystem::StopTree(bool withChildren, ParticleSystemStopBehavior behavior)
{
    using namespace ParticleSystemScriptOperationsCpp;
    Traverse(
        *this, withChildren, false,
        [behavior](ParticleSystem& system, bool visited) {
            if (!visited)
                system.Stop(behavior);
            return false;
        },
        [behavior](ParticleSystem& sub) {
            if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
                sub.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
            return false;
        });
}

// Works like PauseTree: a sub-emitter is cleared through its parent, and the visited test keeps
// the walk from clearing it a second time.
void ParticleSystem::ClearTree(bool withChildren)
{
    using namespace ParticleSystemScriptOperationsCpp;
    auto clear = [](ParticleSystem& system) {
        system.Clear();
        return false;
    };
    Traverse(*this, withChildren, false,
             [&](ParticleSystem& system, bool visited) { return visited ? false : clear(system); }, clear);
}

// The first living system ends the walk with true; false means that none was found. The visited
// mark is ignored because asking twice changes nothing. Sub-emitters count even when withChildren
// is false.
bool ParticleSystem::IsAliveTree(bool withChildren)
{
    using namespace ParticleSystemScriptOperationsCpp;
    auto alive = [](ParticleSystem& system) { return system.IsAlive(); };
    return Traverse(*this, withChildren, false, [&](ParticleSystem& system, bool) { return alive(system); }, alive);
}

void ParticleSystem::SimulateTree(float t, bool withChildren, bool restart, bool fixedTimeStep)
{
    using namespace ParticleSystemScriptOperationsCpp;
    using namespace ParticleSystemSimulateFlags;
    // Exact time is always on, so after a restart Simulate runs the warm-up and the time t as two
    // separate updates.
    const int32_t flags = kExactTime | (restart ? kRestart : 0) | (fixedTimeStep ? kFixedStep : 0);
    Traverse(
        *this, withChildren, false,
        [=](ParticleSystem& system, bool visited) {
            if (!visited)
                system.Simulate(t, flags);
            return false;
        },
        [=](ParticleSystem& sub) {
            // On a restart a sub-emitter is only reset, with no time of its own: for t = 2 it gets
            // 0 and its parent gets 2, while without a restart both get 2. It must come before the
            // parent, since the Clear in its restart would drop particles the parent's run had
            // already put there.
            sub.Simulate(restart ? 0.0f : t, flags);
            return false;
        });
}

// --- the timeline and the seed ---

void ParticleSystem::SetTime(float t)
{
    // The time is counted from 0 through AdvanceTime, so the settings apply to it as they do in a
    // normal advance. A negative t gives 0, and NaN or infinity leaves the time at 0.
    m_State.time = 0.0f;
    if (std::isfinite(t))
        m_State.AdvanceTime(m_Settings, std::max(t, 0.0f));
}

void ParticleSystem::SetRandomSeed(uint32_t seed)
{
    // An explicit seed also turns the automatic one off. Only the settings change here; the
    // running state is not touched.
    m_Settings.autoRandomSeed = false;
    m_Settings.randomSeed = seed;
}

// --- emission from script ---

void ParticleSystem::EmitParticlesExternal(int32_t count)
{
    // Also protects the cast to unsigned below, where -1 would become 4294967295 particles.
    if (count <= 0)
        return;
    StartAsSubEmitter();
    ParticleSystemState& state = m_State;
    // UpdateTransform overwrites these five values. They are saved so that the emission uses the
    // present transform while the state afterwards holds what the last regular update left.
    // Whatever StartAsSubEmitter changed in them is already included and is kept.
    const Matrix4x4f localToWorld = state.localToWorld;
    const Matrix4x4f worldToLocal = state.worldToLocal;
    const Matrix3x3f localRotation = state.localRotationMatrix;
    const Vector3f shapeScale = state.shapeScale;
    const Vector3f emitterScale = state.emitterScale;
    UpdateTransform();
    // A delta time of 0: particles are emitted without moving the simulation on.
    ParticleSystemUpdateData data(this, &m_Settings, &m_State, 0.0f, 0);
    PrepareUpdate(data);
    // Marks where the new particles begin, so that the sizes of the old ones are not worked out
    // again.
    const size_t before = m_Particles->Count();
    EmitStep(data, *m_Particles, 0, static_cast<uint32_t>(count), state.time, 0.0f, 0.0f);
    // With 10 particles before and 15 after, only 10 to 14 are sized. The min keeps the range
    // valid should the count be lower than before.
    if (!NeedsSizeEveryStep(*this))
        SizeModules(*this, *m_Particles, std::min(before, m_Particles->Count()), m_Particles->Count());
    // All five go back together; the matrices would not agree with each other if only some were
    // restored.
    state.localToWorld = localToWorld;
    state.worldToLocal = worldToLocal;
    state.localRotationMatrix = localRotation;
    state.shapeScale = shapeScale;
    state.emitterScale = emitterScale;
    // The end of an update: the shape's sources the preparation took are given back.
    m_Modules->shapeModule.ReleaseSources();
}

// --- particles to and from the script's records ---

void ParticleSystem::ParticleToRecord(const ParticleSystemParticles& particles, size_t i, ParticleExplicitRecord& record)
{
    using namespace ParticleSystemScriptOperationsCpp;
    // Starting from a default record gives the fields that are not written below, such as the
    // angular velocity of a system without that array, a defined value.
    record = ParticleExplicitRecord();
    for (int c = 0; c < 3; ++c)
    {
        // The container keeps one array per component and the record keeps consecutive words, so
        // component c of particle i goes to word c of its group.
        record.SetFloat(Word::kPosition + c, particles.position[c][i]);
        record.SetFloat(Word::kVelocity + c, particles.velocity[c][i]);
        record.SetFloat(Word::kAnimatedVelocity + c, particles.animatedVelocity[c][i]);
        record.SetFloat(Word::kInitialVelocity + c, particles.usesInitialVelocity ? particles.initialVelocity[c][i] : 0.0f);
        // Without a stored axis the record gets (0, 0, 1), the z axis.
        record.SetFloat(Word::kAxisOfRotation + c,
                        particles.usesAxisOfRotation ? particles.axisOfRotation[c][i] : (c == 2 ? 1.0f : 0.0f));
    }
    // Rotation and angular velocity: component 0 is z, then x and y with 3D rotation.
    const int zxy[3] = {2, 0, 1};
    // Without 3D rotation only k = 0 runs: the angle goes to z, and x and y keep the default
    // record's values.
    for (int k = 0; k < (particles.usesRotation3D ? 3 : 1); ++k)
    {
        record.SetFloat(Word::kRotation + zxy[k], particles.rotation[k][i]);
        if (particles.usesAngularVelocity)
            record.SetFloat(Word::kAngularVelocity + zxy[k], particles.angularVelocity[k][i]);
    }
    // A uniform size is held in array 0 only and is repeated on all three axes.
    for (int c = 0; c < 3; ++c)
        record.SetFloat(Word::kStartSize + c, particles.startSize[particles.usesSize3D ? c : 0][i]);
    // Color and mesh index are copied bit for bit; a numeric conversion to the word would change
    // them.
    record.words[Word::kColor] = std::bit_cast<uint32_t>(particles.color[i]);
    record.words[Word::kRandomSeed] = particles.randomSeed[i];
    // Age is a percentage of the lifetime. An inverse of 0.25 and an age of 75 give a start
    // lifetime of 4 and a remaining one of 1. An inverse of 0 stands for an infinite lifetime.
    const float startLifetime = 1.0f / particles.invStartLifetime[i];
    record.SetFloat(Word::kRemainingLifetime, (1.0f - particles.age[i] / 100.0f) * startLifetime);
    record.SetFloat(Word::kStartLifetime, startLifetime);
    record.words[Word::kMeshIndex] = std::bit_cast<uint32_t>(
        particles.usesMeshIndex ? particles.meshIndex[i] : ParticleSystemParticles::kNoMeshIndex);
    for (int a = 0; a < 2; ++a)
        record.SetFloat(Word::kEmitAccumulator + a, a < particles.emitAccumulatorCount ? particles.emitAccumulator[a][i] : 0.0f);
    // The flags tell a reader which fields come from real arrays, and let SetParticles switch the
    // same arrays on when the record is written back.
    record.words[Word::kFlags] = (particles.usesSize3D ? kFlagSize3D : 0u) |
                                 (particles.usesRotation3D ? kFlagRotation3D : 0u) |
                                 (particles.usesMeshIndex ? kFlagMeshIndex : 0u);
}

// The reverse of ParticleToRecord. The container's arrays, not the record's flags, decide what is
// stored, so a field without an array is dropped. SetParticles therefore enables the arrays first.
// Slot i must already exist.
void ParticleSystem::RecordToParticle(const ParticleExplicitRecord& record, ParticleSystemParticles& particles, size_t i)
{
    using namespace ParticleSystemScriptOperationsCpp;
    for (int c = 0; c < 3; ++c)
    {
        particles.position[c][i] = record.GetFloat(Word::kPosition + c);
        particles.velocity[c][i] = record.GetFloat(Word::kVelocity + c);
        particles.animatedVelocity[c][i] = record.GetFloat(Word::kAnimatedVelocity + c);
        if (particles.usesInitialVelocity)
            particles.initialVelocity[c][i] = record.GetFloat(Word::kInitialVelocity + c);
        if (particles.usesAxisOfRotation)
            particles.axisOfRotation[c][i] = record.GetFloat(Word::kAxisOfRotation + c);
    }
    const int zxy[3] = {2, 0, 1};
    for (int k = 0; k < (particles.usesRotation3D ? 3 : 1); ++k)
    {
        particles.rotation[k][i] = record.GetFloat(Word::kRotation + zxy[k]);
        if (particles.usesAngularVelocity)
            particles.angularVelocity[k][i] = record.GetFloat(Word::kAngularVelocity + zxy[k]);
    }
    // With a uniform size only the first component is kept.
    for (int c = 0; c < (particles.usesSize3D ? 3 : 1); ++c)
        particles.startSize[c][i] = record.GetFloat(Word::kStartSize + c);
    particles.color[i] = std::bit_cast<ColorRGBA32>(record.words[Word::kColor]);
    particles.randomSeed[i] = record.words[Word::kRandomSeed];
    // A start lifetime of 4 with 1 remaining gives an inverse of 0.25 and an age of 75. The cases
    // below are tested in order: 0 and infinity come before the spent test, so a start lifetime of
    // 0 with nothing remaining gets age 0, and infinity never reaches the division, which would
    // give NaN.
    const float startLifetime = record.GetFloat(Word::kStartLifetime);
    const float remaining = record.GetFloat(Word::kRemainingLifetime);
    particles.invStartLifetime[i] = std::isnan(startLifetime) ? 0.0f : 1.0f / startLifetime;
    // A lifetime of 0 or an infinite one starts at age 0; a spent one, or one that is no number, dies
    // at the next step.
    if (std::isnan(startLifetime))
        particles.age[i] = kDeadAge;
    else if (startLifetime == 0.0f || std::isinf(startLifetime))
        particles.age[i] = 0.0f;
    else if (!(remaining > 0.0f))
        particles.age[i] = kDeadAge;
    else
        particles.age[i] = (startLifetime - remaining) / startLifetime * 100.0f;
    if (particles.usesMeshIndex)
        particles.meshIndex[i] = std::bit_cast<int32_t>(record.words[Word::kMeshIndex]);
    for (int a = 0; a < particles.emitAccumulatorCount; ++a)
        particles.emitAccumulator[a][i] = record.GetFloat(Word::kEmitAccumulator + a);
    // The slot may still carry the flag of the particle that was there before, so the new one
    // starts as outside.
    if (particles.triggerInside.IsAllocated())
        particles.triggerInside.Set(i, false);
}

// Returns how many records were written, which is never more than arrayLength.
size_t ParticleSystem::GetParticles(ParticleExplicitRecord* records, size_t arrayLength, int32_t size, int32_t offset)
{
    const size_t count = m_Particles->Count();
    const size_t start = static_cast<size_t>(std::max(offset, 0));
    // Also covers an empty system, and keeps count - start below from wrapping around.
    if (start >= count)
        return 0;
    // A negative size asks for as many as the array holds. With 10 particles, offset 4, size 20
    // and an array of 8, the result is min(20, 6, 8) = 6.
    size_t n = size < 0 ? arrayLength : static_cast<size_t>(size);
    n = std::min({n, count - start, arrayLength});
    m_Particles->PrepareForScript();
    for (size_t i = 0; i < n; ++i)
        ParticleToRecord(*m_Particles, start + i, records[i]);
    return n;
}

// Writes the records from offset on and makes the last one the end of the system. With 10
// particles, offset 2 and count 3, particles 0 and 1 stay, three are written and the rest are
// dropped. A count of 0 at offset 0 empties the system.
void ParticleSystem::SetParticles(const ParticleExplicitRecord* records, int32_t count, int32_t offset)
{
    using namespace ParticleSystemScriptOperationsCpp;
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // Clamped to the particle count so that no unwritten gap arises: offset 50 on 10 particles
    // appends at 10.
    const size_t start = std::min(static_cast<size_t>(std::max(offset, 0)), m_Particles->Count());
    ParticleSystemParticles& particles = *m_Particles;
    m_State.externallyModified = true;
    // A first pass over all records, because one flagged record switches an array on for the whole
    // container, and this must happen before any particle is written. Flags only switch arrays on
    // here, never off.
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t flags = records[i].words[Word::kFlags];
        // The maximum only grows here, and it takes all three components whatever the record's
        // flags say.
        for (int c = 0; c < 3; ++c)
            m_State.maxExternalSize = std::max(m_State.maxExternalSize, records[i].GetFloat(Word::kStartSize + c));
        if ((flags & kFlagRotation3D) != 0)
        {
            particles.EnableRotation3D();
            m_State.keep3DRotation = true;
        }
        if ((flags & kFlagSize3D) != 0)
        {
            particles.EnableSize3D();
            m_State.keep3DSize = true;
        }
        if ((flags & kFlagMeshIndex) != 0)
            particles.EnableMeshIndex();
    }
    particles.PrepareForScript();
    const size_t end = start + n;
    // Rounded up to whole granules: for a granule of G, an end of G + 1 reserves 2G.
    particles.Reserve((end + ParticleSystemParticles::kCapacityGranule - 1) / ParticleSystemParticles::kCapacityGranule *
                      ParticleSystemParticles::kCapacityGranule);
    // Sets the count to exactly end, which creates the slots written below and cuts off particles
    // after them.
    particles.Resize(end);
    for (size_t i = 0; i < n; ++i)
    {
        ParticleExplicitRecord record = records[i];
        // The remaining lifetime never exceeds the start lifetime.
        const float startLifetime = record.GetFloat(Word::kStartLifetime);
        // A remaining lifetime of 9 with a start lifetime of 4 becomes 4 and so age 0; unclamped
        // it would give an age of -125. The clamp works on a copy because the caller's records are
        // const.
        record.SetFloat(Word::kRemainingLifetime, std::min(record.GetFloat(Word::kRemainingLifetime), startLifetime));
        RecordToParticle(record, particles, start + i);
    }
    ParticleSystemUpdateData data(this, &m_Settings, &m_State, 0.0f, 0);
    size_t live = particles.Count();
    // Starts at the beginning of the block that holds start, so a few older particles before start
    // may be checked too.
    for (size_t i = start / ParticleSystemParticles::kBlockGranule * ParticleSystemParticles::kBlockGranule; i < live;)
    {
        // Removes the records that RecordToParticle marked with kDeadAge; an age of exactly 100
        // stays. After a kill i does not move, since the slot may now hold another particle, and
        // the loop ends because KillParticle lowers live.
        if (particles.age[i] > 100.0f)
            KillParticle(data, particles, i, live);
        else
            ++i;
    }
    // Sizes and then bounds come after the removal, so that both see only the survivors. Kills can
    // bring live below start, hence the min.
    SizeModules(*this, particles, std::min(start, live), live);
    UpdateBounds(*this, particles, m_State, m_Settings);
}

Vector3f ParticleSystem::GetParticleCurrentSize3D(const ParticleExplicitRecord& record) const
{
    using namespace ParticleSystemScriptOperationsCpp;
    const bool threeAxes = (record.words[Word::kFlags] & kFlagSize3D) != 0;
    float size[3] = {record.GetFloat(Word::kStartSize), record.GetFloat(Word::kStartSize + 1),
                     record.GetFloat(Word::kStartSize + 2)};
    // Changes size in place. Without the 3D flag only the first component of the result is used,
    // for all axes.
    m_Modules->ScaleParticleSize(record, threeAxes, size);
    return threeAxes ? Vector3f(size[0], size[1], size[2]) : Vector3f(size[0], size[0], size[0]);
}

ColorRGBA32 ParticleSystem::GetParticleCurrentColor(const ParticleExplicitRecord& record) const
{
    using namespace ParticleSystemScriptOperationsCpp;
    ColorRGBA32 color = std::bit_cast<ColorRGBA32>(record.words[Word::kColor]);
    // Tints the local copy in place; the record keeps its start color.
    m_Modules->TintParticleColor(record, color);
    return color;
}

int32_t ParticleSystem::GetParticleMeshIndex(const ParticleExplicitRecord& record, int32_t meshCount)
{
    using namespace ParticleSystemScriptOperationsCpp;
    // Keeps a negative count from turning into a huge unsigned one below.
    if (meshCount <= 0)
        return 0;
    // The flag says whether the record's own index counts. The seed is passed as well, so the same
    // record gives the same choice on every call.
    return static_cast<int32_t>(SelectMeshIndex(static_cast<uint32_t>(meshCount),
                                                (record.words[Word::kFlags] & kFlagMeshIndex) != 0,
                                                std::bit_cast<int32_t>(record.words[Word::kMeshIndex]),
                                                record.words[Word::kRandomSeed]));
}
