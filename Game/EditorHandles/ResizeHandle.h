#pragma once
// One edge of the owner's rectangle (its position is the bottom-left corner, its scale the size), on a
// grid of 3 units (1.5 for the top edge), never smaller than 3 units.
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
class ResizeTool;

enum class ResizeEdge : int32_t
{
    Left = 0,
    Right = 1,
    Top = 2,
    Bottom = 3,
};

class ResizeHandle final : public EditorHandle
{
    SCRIPT_CLASS(ResizeHandle, EditorHandle)

public:
    static constexpr float kMinimumSize = 3.0f;
    static constexpr float kStep = 3.0f;
    static constexpr float kTopStep = 1.5f;

    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnResolved() override;
    void OnDestroy();
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    // The resize tool's cancel: position and scale back, when this handle's drag ran.
    void RestoreTransform(QuarnEngine::Vector3 startPosition);
    // The midpoint of the edge on the owner's rectangle.
    QuarnEngine::Vector2 EdgeMidpoint();

    Ref<ResizeTool> dragTool;
    ResizeEdge edge = ResizeEdge::Left;
    QuarnEngine::Vector2 offset{};
    QuarnEngine::Vector3 savedPosition{};
    QuarnEngine::Vector3 savedScale{1.0f, 1.0f, 0.0f};
    bool dragging = false;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;

private:
    Ref<System::Action<QuarnEngine::Vector3>> m_OnCancelled;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::ResizeEdge)
