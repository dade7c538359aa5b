#include "Modules/Animation/Tests/AnimationClipTestSupport.h"

#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

namespace AnimationClipTests
{
QUARN_IMPLEMENT_OBJECT(MotionUserProbe, 951801, "", TypeFlags::None)

namespace
{
int32_t ParameterOf(MessageData* data)
{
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
        GetTypeStatic(), kOnDidModifyAnimatorController,
        [](Object* receiver, int32_t, MessageData*) {
            auto* probe = static_cast<MotionUserProbe*>(receiver);
            ++probe->controllerModified;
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
}
} // namespace AnimationClipTests
