/*
 * Declares the handle that moves an object by a snap anchor, with pointer overrides that hand the
 * drag to dragTool.
 */
#pragma once
// The owner's position through one of its snap anchors (the move tool).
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
class ObjectMoveTool;
class SnapAnchor;

class SnapAnchorHandle final : public EditorHandle
{
    SCRIPT_CLASS(SnapAnchorHandle, EditorHandle)

public:
    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;

    Ref<ObjectMoveTool> dragTool;
    // Without an anchor TryGetWorldAnchor returns false. Its pivot, or else the owner's transform,
    // gives the base position to which its offset is added.
    Ref<SnapAnchor> anchor;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& world) override;
};
} // namespace Brenvik
