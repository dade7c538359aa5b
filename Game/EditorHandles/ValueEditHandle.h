#pragma once
// A handle whose edit its tool can cancel: dragging marks the drag it began, the saved values are put
// back at a cancel.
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
class EditorObjectDragTool;

class ValueEditHandle : public EditorHandle
{
    SCRIPT_CLASS(ValueEditHandle, EditorHandle)

public:
    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnResolved() override;
    void OnDestroy();
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    // The drag tool's cancel: the saved values back, when this handle's drag ran.
    void RestoreValues(QuarnEngine::Vector3 startPosition);

    Ref<EditorObjectDragTool> dragTool;
    bool dragging = false;

protected:
    // Where the tool's drag starts; the values are saved before it.
    virtual QuarnEngine::Vector3 SaveAndGetStart() = 0;
    virtual void ApplyDrag(QuarnEngine::Vector2 world) = 0;
    virtual void Restore() = 0;

private:
    Ref<System::Action<QuarnEngine::Vector3>> m_OnCancelled;
};
} // namespace Brenvik
