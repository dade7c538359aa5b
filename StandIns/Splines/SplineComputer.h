#pragma once
// The component that holds a scene's spline; spline users refer to it. It keeps no points here: the
// game only hands it from the tagged object to a user. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Splines
{
class SplineComputer : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SplineComputer, QuarnEngine::MonoBehaviour)
};
} // namespace Splines
