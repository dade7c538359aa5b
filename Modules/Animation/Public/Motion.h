#pragma once
// Motion (class ID 207): the abstract base of what an animator state plays: something with a length
// in seconds that either loops or plays once. Main thread.
#include "Runtime/BaseClasses/NamedObject.h"

class Motion : public NamedObject
{
    QUARN_DECLARE_OBJECT(Motion, NamedObject)
public:
    Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    virtual float GetLength() const { return 0.0f; }
    virtual bool IsLooping() const { return false; }

protected:
    ~Motion() override = default;
};
