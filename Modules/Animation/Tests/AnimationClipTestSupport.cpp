/*
 * Gives the animation tests object classes and a property binding that record what the engine does
 * to them. MotionUserProbe hooks its counters to motion, avatar and controller messages in
 * InitializeClass, AnimatedValueProbe notes the wake-ups that follow animated writes, and
 * AnimatedFieldProbe offers stored fields. The binding turns an attribute name into an index once,
 * in FindAttribute; the getters and setters then work by index, 0 for the float and 1 for the
 * reference. RegisterAnimationClipTestClasses makes the three classes known.
 */
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <cstring>

namespace AnimationClipTests
{
QUARN_IMPLEMENT_OBJECT(MotionUserProbe, 951801, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(AnimatedValueProbe, 951802, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(AnimatedFieldProbe, 951803, "", TypeFlags::None)

template <class TransferFunction> void AnimatedFieldProbe::Transfer(TransferFunction& transfer)
{
    // The base's fields come first, then these in stored order. The bool takes one byte, so the
    // data is aligned before the float that follows it.
    Super::Transfer(transfer);
    transfer.Transfer(intensity, "m_Intensity");
    transfer.Transfer(steps, "m_Steps");
    transfer.Transfer(shown, "m_Shown");
    transfer.Align();
    transfer.Transfer(hidden, "m_Hidden", kMetaReferenceField);
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(AnimatedFieldProbe)

void AnimatedValueProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    if (mode != AwakeFromLoadMode::AnimatedValuesWritten)
        return;
    // Other modes have returned by now, so creating or loading a probe does not raise the count.
    // The order list is shared by all probes and holds plain pointers, so a test empties it before
    // relying on it.
    ++animatedWakeUps;
    s_WakeOrder.push_back(this);
}

float AnimatedValueProbeBinding::GetFloatValue(Object& target, int32_t boundIndex) const
{
    // The cast is unchecked: the target has to be an AnimatedValueProbe. An index other than 0
    // reads as 0.
    return boundIndex == 0 ? static_cast<AnimatedValueProbe&>(target).level : 0.0f;
}

void AnimatedValueProbeBinding::SetFloatValue(Object& target, int32_t boundIndex, float value) const
{
    if (boundIndex == 0)
        static_cast<AnimatedValueProbe&>(target).level = value;
}

void AnimatedValueProbeBinding::SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const
{
    // Index 0 belongs to the float, so a reference write there is ignored instead of landing in
    // the wrong field.
    if (boundIndex == 1)
        static_cast<AnimatedValueProbe&>(target).target = instanceID;
}

int32_t AnimatedValueProbeBinding::GetReferenceValue(Object& target, int32_t boundIndex) const
{
    return boundIndex == 1 ? static_cast<AnimatedValueProbe&>(target).target : 0;
}

int32_t AnimatedValueProbeBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    // The kind of curve decides which name counts: "m_Level" asked for as a reference gives -1,
    // just as an unknown or null name does.
    const char* name = referenceCurve ? "m_Target" : "m_Level";
    return attribute != nullptr && strcmp(attribute, name) == 0 ? (referenceCurve ? 1 : 0) : -1;
}

const char* AnimatedValueProbeBinding::GetValueType(int32_t boundIndex) const
{
    return boundIndex == 0 ? "float" : boundIndex == 1 ? "int" : nullptr;
}

const AnimatedValueProbeBinding& GetAnimatedValueProbeBinding()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const AnimatedValueProbeBinding binding;
    return binding;
}

namespace
{
int32_t ParameterOf(MessageData* data)
{
    // Messages may come without data; 0 then stands for "no object".
    if (data == nullptr || data->type == nullptr)
        return 0;
    Object* object = data->GetData<Object*>();
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

void MotionUserProbe::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidModifyMotion,
        [](Object* receiver, int32_t, MessageData*) { ++static_cast<MotionUserProbe*>(receiver)->modified; }, nullptr);
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidDeleteMotion,
        [](Object* receiver, int32_t, MessageData* data) {
            auto* probe = static_cast<MotionUserProbe*>(receiver);
            ++probe->deleted;
            probe->lastParameter = ParameterOf(data);
        },
        AnimationClip::GetTypeStatic());
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidChangeMotionEvents,
        [](Object* receiver, int32_t, MessageData* data) {
            auto* probe = static_cast<MotionUserProbe*>(receiver);
            ++probe->eventsChanged;
            probe->lastParameter = ParameterOf(data);
        },
        AnimationClip::GetTypeStatic());
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidModifyAvatar,
        [](Object* receiver, int32_t, MessageData*) { ++static_cast<MotionUserProbe*>(receiver)->avatarModified; },
        nullptr);
    handler.RegisterMessageCallback(
        GetTypeStatic(), kOnDidModifyAnimatorController,
        [](Object* receiver, int32_t, MessageData*) {
            auto* probe = static_cast<MotionUserProbe*>(receiver);
            ++probe->controllerModified;
            // The counts are taken during delivery because the controller may have let go of its
            // users and clips by the time a test looks.
            if (probe->watched != nullptr)
            {
                probe->usersAtDelivery = probe->watched->GetUserCount();
                probe->clipLinksAtDelivery = probe->watched->GetClipLinkCount();
            }
        },
        nullptr);
}

void RegisterAnimationClipTestClasses()
{
    MotionUserProbe::RegisterClass("Test");
    AnimatedValueProbe::RegisterClass("Test");
    AnimatedFieldProbe::RegisterClass("Test");
}
} // namespace AnimationClipTests
