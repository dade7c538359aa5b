#pragma once
// TriggerModule: particles tested against up to six collider shapes, without bouncing. For the
// particles inside a shape, outside all of them, entering or leaving one, it ignores them, kills them
// or lists them for the "OnParticleTrigger" message; listed and killed particles start the trigger
// sub-emitters. One instance in every system's module block; the shapes are resolved on the main
// thread before the update job, which then reads the settings while no transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;
struct ParticleSystemUpdateData;

enum class TriggerAction : int32_t
{
    Ignore = 0,
    Kill = 1,
    Callback = 2,
};

class TriggerModule final : public ParticleSystemModule
{
public:
    static constexpr int kShapeCount = 6;

    explicit TriggerModule(MemLabelId label);

    // Disabled, inside Kill, the other actions Ignore, radius scale 1; the shape references stay.
    void Reset() override;

    // No version of its own; actions clamped to [0, 2] and the radius scale to at least 0.0001 after
    // every transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "TriggerModule"; }

    // Main thread, before the update job: for each shape reference naming a loaded object, the first
    // 3D or 2D collider of its game object, into the update data (3D ones first).
    void PrepareShapes(ParticleSystemUpdateData& data) const;
    // The trigger step of [fromIndex, toIndex); deltaTimes[k] is particle fromIndex + k's step.
    void Update(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex,
                const float* deltaTimes) const;
    // Appends i to the list when one is given and starts the trigger sub-emitters for particle i.
    static void RecordTriggerParticle(dynamic_array<uint32_t>* list, size_t i, ParticleSystemUpdateData& data,
                                      const ParticleSystemParticles& particles);

    int32_t inside = static_cast<int32_t>(TriggerAction::Kill);
    int32_t outside = static_cast<int32_t>(TriggerAction::Ignore);
    int32_t enter = static_cast<int32_t>(TriggerAction::Ignore);
    int32_t exit = static_cast<int32_t>(TriggerAction::Ignore);
    float radiusScale = 1.0f;
    PPtr<Quarn::Component> collisionShapes[kShapeCount];

private:
    void ClampSettings();
    bool Is(int32_t action, TriggerAction value) const { return action == static_cast<int32_t>(value); }
    // Whether an action needs to know where each particle was at the last step.
    bool NeedsInsideBits() const;
    // The callback, inside-bit and kill passes over the entries (index << 1 | inside).
    void ApplyActions(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                      const dynamic_array<uint32_t>& entries) const;
    // With no usable shape every particle has left: the exit action for those that were inside.
    void ExitAll(ParticleSystemParticles& particles, size_t toIndex) const;
};

template <class TransferFunction> void TriggerModule::Transfer(TransferFunction& transfer)
{
    static constexpr const char* kShapeNames[kShapeCount] = {"collisionShape0", "collisionShape1",
                                                             "collisionShape2", "collisionShape3",
                                                             "collisionShape4", "collisionShape5"};
    TransferEnabled(transfer);
    for (int i = 0; i < kShapeCount; ++i)
        transfer.Transfer(collisionShapes[i], kShapeNames[i]);
    transfer.Transfer(inside, "inside");
    transfer.Transfer(outside, "outside");
    transfer.Transfer(enter, "enter");
    transfer.Transfer(exit, "exit");
    transfer.Transfer(radiusScale, "radiusScale");
    ClampSettings();
}
