#pragma once
// PathSegments: a path object's typed stretches, in path order: each PathSegment covers a range of
// distance along the object's PolylinePath and names its kind (what decorates it). Scene data; main
// thread.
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

class PathSegments final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathSegments, Ostrevan::ExtendedBehaviour)

public:
    void Ctor()
    {
        items = ScriptRuntime::New<System::Collections::Generic::List<PathSegment>>();
        Ostrevan::ExtendedBehaviour::Ctor();
    }

    Ref<System::Collections::Generic::List<PathSegment>> items;
};
} // namespace Brenvik
