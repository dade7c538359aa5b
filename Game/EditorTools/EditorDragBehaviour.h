#pragma once
// EditorDragBehaviour: what the editor's handle drag tools (the object drag, the point drag, the resize)
// share. They act only in the editing state (8) with the level editor in its object mode (1); a drag runs
// in the interaction state's mode 4 with idle cleared. After the base's initialisation they find the
// screen mapper, the editor's pointer input and, where they snap, the move tool, then follow the input's
// gesture and tap events: a cancel gesture (9) with the flag clear and a secondary tap (button 1) cancel a
// running drag through CancelInteraction. Main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
class EditorPointerInput;
class EditorScreenMapper;
class ObjectMoveTool;

class EditorDragBehaviour : public EditorInputBehaviour
{
    SCRIPT_CLASS(EditorDragBehaviour, EditorInputBehaviour)

public:

    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnGesture(Ref<System::Object> sender, int32_t code, bool flag);
    void OnTap(int32_t button);

    // The editing state with the editor in its object mode.
    bool GateOpen();
    // The gate is open and a drag runs (mode 4).
    bool IsDragging();
    // The pointer's world point on the plane z = 0.
    QuarnEngine::Vector3 WorldPoint(QuarnEngine::Vector2 screenPoint);

    Ref<EditorScreenMapper> screenToWorld;
    Ref<EditorPointerInput> inputController;
    Ref<ObjectMoveTool> moveTool;

protected:
    // Whether the tool needs the move tool's clamp.
    virtual bool UsesMoveTool() { return false; }
    // idle cleared, mode 4.
    SCRIPT_HIDDEN void StartDragMode();
    // idle set, mode 0.
    SCRIPT_HIDDEN void FinishDragMode();

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeDrag();
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<System::Action<Ref<System::Object>, int32_t, bool>> m_OnGesture;
    Ref<System::Action<int32_t>> m_OnTap;
};
} // namespace Brenvik
