#pragma once
// OutlineShape: a traced border of a decorated cell grid: local 2D points that Rebuild hands to the object's
// line renderer as a closed ring. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class OutlineShape final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(OutlineShape, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // A dirty outline gives its points (z 0, closed by repeating the first) to the line renderer of its
    // object, when it has one, and is clean again.
    void Rebuild();

    Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> points;
    bool dirty = false;
};
} // namespace Brenvik
