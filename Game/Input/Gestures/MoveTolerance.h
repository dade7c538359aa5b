#pragma once
// How far a finger may move before a gesture counts as a drag, in centimetres with a floor in pixels, as the gesture
// tolerance settings hold it. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) MoveTolerance final : public System::Object
{
    SCRIPT_CLASS(MoveTolerance, System::Object)

public:
    SCRIPT_ATTR(Tooltip("The requested move tolerance in centimeters. This is being converted into move tolerance in pixels internally based on the device's DPI. If the resulting tolerance in pixels is too small it will be clamped to minimumInPixels."))
    float inCentimeters = 0.14f;
    SCRIPT_ATTR(Tooltip("The move tolerance in pixels is being calculated from the inCentimeters value and the DPI of the device. If the resulting tolerance in pixels is too small it will be clamped to this value."))
    float minimumInPixels = 10.0f;
};
} // namespace Brenvik
