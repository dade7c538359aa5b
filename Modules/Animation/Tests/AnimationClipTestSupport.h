#pragma once
// A test object that counts the motion messages it receives as a clip's user, registered by the
// animation tests' start-up.
#include "Runtime/BaseClasses/AnimationBinding.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RuntimeAnimatorController;

namespace AnimationClipTests
{
class MotionUserProbe final : public NamedObject
{
    QUARN_DECLARE_OBJECT(MotionUserProbe, NamedObject)
public:
    MotionUserProbe(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    static void InitializeClass();

    int modified = 0;
    int deleted = 0;
    int eventsChanged = 0;
    int32_t lastParameter = 0; // instance ID of the motion a message named
    int controllerModified = 0;
    int avatarModified = 0;
    // What the watched controller still held when "OnDidModifyAnimatorController" arrived.
    const RuntimeAnimatorController* watched = nullptr;
    size_t usersAtDelivery = 0;
    size_t clipLinksAtDelivery = 0;

protected:
    ~MotionUserProbe() override = default;
};

// A component with one animatable float ("m_Level") and one reference ("m_Target", an instance ID),
// counting the wake-ups that animated writes give it, in order across probes.
class AnimatedValueProbe final : public Component
{
    QUARN_DECLARE_OBJECT(AnimatedValueProbe, Component)
public:
    AnimatedValueProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float level = 0;
    int32_t target = 0;
    int animatedWakeUps = 0;
    static inline std::vector<const AnimatedValueProbe*> s_WakeOrder;

protected:
    ~AnimatedValueProbe() override = default;
};

// A component whose stored fields the animation binding resolves by its type tree: a float, an
// int, a bool and a float marked as a reference's inner word (never animated).
class AnimatedFieldProbe final : public Component
{
    QUARN_DECLARE_OBJECT(AnimatedFieldProbe, Component)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    AnimatedFieldProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    float intensity = 0;
    int32_t steps = 0;
    bool shown = false;
    float hidden = 0;

protected:
    ~AnimatedFieldProbe() override = default;
};

// The probe's property binding: "m_Level" at index 0 for floats, "m_Target" at index 1 for references.
class AnimatedValueProbeBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(Object& target, int32_t boundIndex) const override;
    void SetFloatValue(Object& target, int32_t boundIndex, float value) const override;
    void SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const override;
    int32_t GetReferenceValue(Object& target, int32_t boundIndex) const override;
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    const char* GetValueType(int32_t boundIndex) const override;
};
const AnimatedValueProbeBinding& GetAnimatedValueProbeBinding();

void RegisterAnimationClipTestClasses();
} // namespace AnimationClipTests
