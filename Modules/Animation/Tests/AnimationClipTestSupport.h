#pragma once
// A test object that counts the motion messages it receives as a clip's user, registered by the
// animation tests' start-up.
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstddef>
#include <cstdint>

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
    // What the watched controller still held when "OnDidModifyAnimatorController" arrived.
    const RuntimeAnimatorController* watched = nullptr;
    size_t usersAtDelivery = 0;
    size_t clipLinksAtDelivery = 0;

protected:
    ~MotionUserProbe() override = default;
};

void RegisterAnimationClipTestClasses();
} // namespace AnimationClipTests
