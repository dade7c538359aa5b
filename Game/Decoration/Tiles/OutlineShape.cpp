/*
 * Copies a changed outline into the line renderer as a closed ring.
 */
#include "Game/Decoration/Tiles/OutlineShape.h"

#include "ScriptAPI/Core/LineRenderer.h"

#include <cmath>

namespace Brenvik
{
void OutlineShape::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    points = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>();
}

void OutlineShape::Rebuild()
{
    if (!dirty)
        return;
    // Cleared before the checks, so an outline without a renderer or points isn't tried again
    // until marked anew.
    dirty = false;
    Ref<QuarnEngine::LineRenderer> line = GetComponent<QuarnEngine::LineRenderer>();
    if (!line || !points || points->Count() == 0)
        return;
    const int32_t count = points->Count();
    // Three points take four positions; index 3 wraps to point 0.
    line->set_positionCount(count + 1);
    for (int32_t i = 0; i <= count; ++i)
    {
        const QuarnEngine::Vector2 p = (*points)[i % count];
        line->SetPosition(i, {p.x, p.y, 0.0f});
    }
}
} // namespace Brenvik
