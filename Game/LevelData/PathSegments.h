#pragma once
// A path object's typed stretches, in path order, each a PathSegment. Scene data; main thread.
#include "Game/LevelData/PathSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
