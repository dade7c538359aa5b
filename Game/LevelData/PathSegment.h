#pragma once
// One typed stretch of a path object: it covers a range of distance along the object's PolylinePath and names its kind
// (what decorates it). Scene data; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PathSegment final : public System::Object
{
    SCRIPT_CLASS(PathSegment, System::Object)

public:
    float start = 0.0f;
    float end = 0.0f;
    int32_t kind = 0;
};
} // namespace Brenvik
