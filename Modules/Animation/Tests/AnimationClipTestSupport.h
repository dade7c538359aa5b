#pragma once
// A test object that counts the motion messages it receives as a clip's user, registered by the
// animation tests' start-up.
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstdint>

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

protected:
    ~MotionUserProbe() override = default;
};

void RegisterAnimationClipTestClasses();
} // namespace AnimationClipTests
