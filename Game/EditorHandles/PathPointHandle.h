/*
 * Declares the handle for a single shape point, placed by its world anchor and moved by the
 * pointer overrides through dragTool.
 */
#pragma once
// One point of the owner's shape (the point drag tool); a double click removes it.
#include "Game/EditorHandles/EditorHandle.h"
#include "Game/EditorTools/IScreenOverlay.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorPointDragTool;
class ShapePoint;

class PathPointHandle final : public EditorHandle
{
    SCRIPT_CLASS(PathPointHandle, EditorHandle)

public:
    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;

    Ref<EditorPointDragTool> dragTool;
    // While this is null there is no anchor. It is handed to the tool again on each drag step, so
    // it must stay the same point from begin to end.
    Ref<ShapePoint> point;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
};
} // namespace Brenvik
