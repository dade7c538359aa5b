#pragma once
// LinkTypeSettings: the tuning of one link type, five numbers in their serialized order. Plain data owned
// by the bridge controller. Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class LinkTypeSettings final : public System::Object
{
    SCRIPT_CLASS(LinkTypeSettings, System::Object)

public:
    void Ctor() {}
    void Ctor(float stiffness_, float maxForce_, float massPerLength_, float maxLength_, float pricePerLength_)
    {
        stiffness = stiffness_;
        maxForce = maxForce_;
        massPerLength = massPerLength_;
        maxLength = maxLength_;
        pricePerLength = pricePerLength_;
    }

    float stiffness = 0.0f;
    float maxForce = 0.0f;
    float massPerLength = 0.0f;
    float maxLength = 0.0f;
    float pricePerLength = 0.0f;
};
} // namespace Brenvik
