/*
 * Tests the path of every particle in a range over the step against the trigger colliders and
 * applies the inside, outside, enter and exit actions. PrepareShapes has to fill the collider
 * array in the update data before Update runs. Update packs the paths into blocks of four, lets
 * the 3D and 2D physics tests mark them, and reduces each particle to one entry for ApplyActions.
 * The triggerInside bits remember the previous result, which is what tells entering from staying
 * inside. Killed particles keep their slot, so the indices stay valid throughout the pass.
 */
#include "Modules/ParticleSystem/Modules/TriggerModule.h"

#include "Modules/ParticleSystem/Modules/CollisionParticleValues.h"
#include "Modules/ParticleSystem/ParticlePhysics2D.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace TriggerModuleCpp
{
using namespace CollisionParticleValues;
constexpr int kLanes = 4;
constexpr float kKilledAge = 100.0f; // dead at the next age advance, which removes ages above 100
constexpr int32_t kActionMax = static_cast<int32_t>(TriggerAction::Callback);

// The first component of the game object that is of the type.
Quarn::Component* FirstOfType(const GameObject& gameObject, const TypeRecord* type)
{
    // A null type matches nothing, so PrepareShapes passes its lookup results on without testing
    // them.
    if (type == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Quarn::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(type))
            return component;
    }
    return nullptr;
}

// Only the age changes; nothing is removed here, because the entries and event lists still refer
// to particles by index.
void Kill(ParticleSystemParticles& particles, size_t i)
{
    particles.age[i] = kKilledAge;
}

// Bit 0 of an entry is the test result and the bits above it are the particle index.
bool IsInside(uint32_t entry)
{
    return (entry & 1u) != 0;
}
} // namespace TriggerModuleCpp

TriggerModule::TriggerModule(MemLabelId)
{
    Reset();
}

void TriggerModule::Reset()
{
    SetEnabled(false);
    inside = static_cast<int32_t>(TriggerAction::Kill);
    outside = static_cast<int32_t>(TriggerAction::Ignore);
    enter = static_cast<int32_t>(TriggerAction::Ignore);
    exit = static_cast<int32_t>(TriggerAction::Ignore);
    radiusScale = 1.0f;
}

void TriggerModule::ClampSettings()
{
    using TriggerModuleCpp::kActionMax;
    for (int32_t* action : {&inside, &outside, &enter, &exit})
        *action = std::clamp(*action, 0, kActionMax);
    radiusScale = std::max(radiusScale, kMinPositiveSetting);
}

// Enter with Kill needs no history: ApplyActions then kills whatever is inside, and a particle
// that has just entered is inside. Callback on enter, and any action on exit, need the previous
// state.
bool TriggerModule::NeedsInsideBits() const
{
    return Is(enter, TriggerAction::Callback) || Is(exit, TriggerAction::Kill) || Is(exit, TriggerAction::Callback);
}

// Turns the shape references into collider pointers for the update. A reference only leads to its
// game object: the collider used is the first one found there, which may be another component than
// the one referenced. A 3D collider wins over a 2D one on the same object, so a shape adds at most
// one collider.
void TriggerModule::PrepareShapes(ParticleSystemUpdateData& data) const
{
    using namespace TriggerModuleCpp;
    const TypeManager& types = GetTypeManager();
    const TypeRecord* collider3D = types.FindTypeByName("Collider");
    const TypeRecord* collider2D = types.FindTypeByName("Collider2D");
    Quarn::Component* found3D[kShapeCount];
    Quarn::Component* found2D[kShapeCount];
    size_t count3D = 0;
    size_t count2D = 0;
    for (const PPtr<Quarn::Component>& shape : collisionShapes)
    {
        Object* object = shape.GetInstanceID() != 0 ? FindLiveObject(shape.GetInstanceID()) : nullptr;
        Quarn::Component* component = object != nullptr && object->Is<Quarn::Component>()
                                          ? static_cast<Quarn::Component*>(object)
                                          : nullptr;
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            continue;
        const GameObject& gameObject = component->GetGameObject();
        if (Quarn::Component* collider = FirstOfType(gameObject, collider3D))
            found3D[count3D++] = collider;
        else if (Quarn::Component* collider2 = FirstOfType(gameObject, collider2D))
            found2D[count2D++] = collider2;
    }
    // All 3D colliders come first and the 2D ones follow, whatever order the shapes had, since
    // each physics test takes one contiguous run. Two 3D and one 2D collider fill slots 0, 1 and
    // 2, with the 2D run starting at triggerColliderCount3D.
    for (size_t i = 0; i < count3D; ++i)
        data.triggerColliders[i] = found3D[i];
    for (size_t i = 0; i < count2D; ++i)
        data.triggerColliders[count3D + i] = found2D[i];
    data.triggerColliderCount3D = static_cast<uint8_t>(count3D);
    data.triggerColliderCount2D = static_cast<uint8_t>(count2D);
}

// Kills pass a null list: the Trigger sub-emitters start, but no event is listed.
void TriggerModule::RecordTriggerParticle(dynamic_array<uint32_t>* list, size_t i, ParticleSystemUpdateData& data,
                                          const ParticleSystemParticles& particles)
{
    if (list != nullptr)
        list->push_back(static_cast<uint32_t>(i));
    ParticleSystem::SpawnEventSubEmitters(data, particles, ParticleSubEmitterType::Trigger, i);
}

// With no collider left, each particle marked inside has left. Without allocated bits no exit
// action is set that could need them.
void TriggerModule::ExitAll(ParticleSystemParticles& particles, size_t toIndex) const
{
    using namespace TriggerModuleCpp;
    if (!particles.triggerInside.IsAllocated())
        return;
    dynamic_array<uint32_t>& exits = particles.triggerEvents[static_cast<int>(ParticleTriggerEventType::Exit)];
    for (size_t k = 0; k < toIndex; ++k)
    {
        if (!particles.triggerInside.Get(k))
            continue;
        if (Is(exit, TriggerAction::Kill))
            Kill(particles, k);
        else if (Is(exit, TriggerAction::Callback))
            exits.push_back(static_cast<uint32_t>(k));
    }
    // Cleared last, so the same exit is not found again on the next pass.
    particles.triggerInside.ClearAll();
}

void TriggerModule::Update(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex,
                           size_t toIndex, const float* deltaTimes) const
{
    using namespace TriggerModuleCpp;
    auto& lists = particles.triggerEvents;
    // Emptied before the early return below, so entries from an earlier step do not linger when
    // there is nothing to test.
    lists[static_cast<int>(ParticleTriggerEventType::Inside)].clear();
    lists[static_cast<int>(ParticleTriggerEventType::Outside)].clear();
    const bool anyAction = !Is(inside, TriggerAction::Ignore) || !Is(outside, TriggerAction::Ignore) ||
                           !Is(enter, TriggerAction::Ignore) || !Is(exit, TriggerAction::Ignore);
    if (fromIndex >= toIndex || !anyAction)
        return;
    // Matches the storage to the current actions before either ExitAll or ApplyActions reads it.
    if (NeedsInsideBits() != particles.triggerInside.IsAllocated())
        particles.SetTriggerInside(NeedsInsideBits());
    const size_t colliderCount = data.triggerColliderCount3D + data.triggerColliderCount2D;
    if (colliderCount == 0)
    {
        ExitAll(particles, toIndex);
        return;
    }

    const size_t count = toIndex - fromIndex;
    dynamic_array<ParticleTestBlock> blocks(kMemTempJobAlloc);
    // Rounds up to whole blocks: 10 particles give (10 + 3) / 4 = 3 blocks, the last with two
    // filler lanes.
    blocks.resize_uninitialized((count + kLanes - 1) / kLanes);
    const bool worldSpace =
        data.settings->moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    const Matrix4x4f& toWorld = data.state->localToWorld;
    const float halfScale = radiusScale * 0.5f;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        ParticleTestBlock& block = blocks[b];
        ParticleSegmentBlock& lanes = block.m_Segments;
        for (int l = 0; l < kLanes; ++l)
        {
            // The block storage is uninitialized, so each result has to start at 0 before the
            // tests.
            block.m_Result[l] = 0;
            const size_t i = fromIndex + b * kLanes + static_cast<size_t>(l);
            if (i >= toIndex)
            {
                // Filler lanes repeat lane 0 under an index the tests pass over.
                SetFillerLane(lanes, l, static_cast<int32_t>(toIndex));
                continue;
            }
            Vector3f position = Channel(particles.position, i);
            const Vector3f velocity = Channel(particles.velocity, i) + Channel(particles.animatedVelocity, i);
            // Steps back along the full velocity, animated part included, to where the step began:
            // x = 5 at speed 2 over 0.5 s started at 4. Testing the segment instead of the end
            // point catches a particle that crosses a thin collider within one step.
            Vector3f previous = position - velocity * deltaTimes[i - fromIndex];
            const float radius = CollisionSize(particles, i) * halfScale;
            // Both ends are converted only after stepping back, because the velocity is in the
            // simulation space while the colliders are tested in world space.
            if (!worldSpace)
            {
                previous = toWorld.MultiplyPoint3(previous);
                position = toWorld.MultiplyPoint3(position);
            }
            SetSegmentLane(lanes, l, static_cast<int32_t>(i), previous, position, radius);
        }
    }
    if (data.triggerColliderCount3D != 0)
        ParticlePhysics::TestSegments(false, blocks.data(), blocks.size(), data.triggerColliders,
                                      data.triggerColliderCount3D);
    if (data.triggerColliderCount2D != 0)
        ParticlePhysics::TestSegments(true, blocks.data(), blocks.size(),
                                      data.triggerColliders + data.triggerColliderCount3D,
                                      data.triggerColliderCount2D);

    dynamic_array<uint32_t> entries(kMemTempJobAlloc);
    entries.resize_uninitialized(count);
    for (size_t k = 0; k < count; ++k)
    {
        const ParticleTestBlock& block = blocks[k / kLanes];
        const int lane = static_cast<int>(k % kLanes);
        // Particle 5 inside becomes 5 * 2 + 1 = 11, and outside 10. Filler lanes are left out,
        // since k stops at the particle count.
        entries[k] = (static_cast<uint32_t>(block.m_Segments.m_Index[lane]) << 1) |
                     static_cast<uint32_t>(block.m_Result[lane] & 1);
    }
    ApplyActions(data, particles, entries);
}

// Order matters: the enter and exit actions compare the new results with the bits of the previous
// step, then the bits are overwritten, and the remaining kills come last. The actions are
// independent passes, so a particle that enters while both inside and enter are Callback goes into
// both lists and reaches SpawnEventSubEmitters twice.
void TriggerModule::ApplyActions(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                 const dynamic_array<uint32_t>& entries) const
{
    using namespace TriggerModuleCpp;
    auto& lists = particles.triggerEvents;
    ParticleBitChannel& bits = particles.triggerInside;
    auto record = [&](ParticleTriggerEventType list, size_t i) {
        RecordTriggerParticle(&lists[static_cast<int>(list)], i, data, particles);
    };
    if (Is(inside, TriggerAction::Callback))
        for (uint32_t entry : entries)
            if (IsInside(entry))
                record(ParticleTriggerEventType::Inside, entry >> 1);
    if (Is(outside, TriggerAction::Callback))
        for (uint32_t entry : entries)
            if (!IsInside(entry))
                record(ParticleTriggerEventType::Outside, entry >> 1);
    // Inside now and not before. For a particle that is outside, inside, inside, outside over four
    // steps, this matches on the second step only and the exit pass on the fourth.
    if (Is(enter, TriggerAction::Callback))
        for (uint32_t entry : entries)
            if (IsInside(entry) && !bits.Get(entry >> 1))
                record(ParticleTriggerEventType::Enter, entry >> 1);
    if (Is(exit, TriggerAction::Callback) || Is(exit, TriggerAction::Kill))
        for (uint32_t entry : entries)
        {
            const size_t i = entry >> 1;
            if (IsInside(entry) || !bits.Get(i))
                continue;
            if (Is(exit, TriggerAction::Callback))
                record(ParticleTriggerEventType::Exit, i);
            else
            {
                Kill(particles, i);
                RecordTriggerParticle(nullptr, i, data, particles);
            }
        }
    // Must follow the enter and exit passes; done earlier, the old and new states would be equal
    // and neither pass would match.
    if (NeedsInsideBits())
        for (uint32_t entry : entries)
            bits.Set(entry >> 1, IsInside(entry));
    // One pass serves both actions, so a particle is killed and reported once even when inside and
    // enter are both Kill.
    if (Is(inside, TriggerAction::Kill) || Is(enter, TriggerAction::Kill))
        for (uint32_t entry : entries)
            if (IsInside(entry))
            {
                Kill(particles, entry >> 1);
                RecordTriggerParticle(nullptr, entry >> 1, data, particles);
            }
    if (Is(outside, TriggerAction::Kill))
        for (uint32_t entry : entries)
            if (!IsInside(entry))
            {
                Kill(particles, entry >> 1);
                RecordTriggerParticle(nullptr, entry >> 1, data, particles);
            }
}
