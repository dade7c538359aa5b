#pragma once
// The editing handles of a level object's editor UI: canvas elements over one world point of their owner
// (the SelectedObject of the UI's IEditorSelectionSource) that turn left-button drags on themselves into
// edits of the owner through one of the editor's drag tools, which decide whether a drag may start and
// own its cancel. A handle edits only while the drag it began runs in its tool. Main thread.
#include "Game/EditorTools/IScreenOverlay.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

#include <cstdint>

namespace QuarnEngine
{
class Camera;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class IEditorSelectionSource;
class LevelEditorObject;
namespace Session
{
class SelectionManager;
}

class EditorHandle : public Ostrevan::ExtendedBehaviour,
                     public IScreenOverlay,
                     public QuarnEngine::UI::IPointerEnterHandler,
                     public QuarnEngine::UI::IPointerExitHandler,
                     public QuarnEngine::UI::IPointerClickHandler,
                     public QuarnEngine::UI::IBeginDragHandler,
                     public QuarnEngine::UI::IDragHandler,
                     public QuarnEngine::UI::IEndDragHandler
{
    SCRIPT_CLASS(EditorHandle, Ostrevan::ExtendedBehaviour)

public:
    using PointerEventData = QuarnEngine::UI::PointerEventData;

    // The base, the selection source, the selection and the handle's tool; then OnResolved.
    Ref<System::Object> OnInitialize() override;
    // Hovers and clicks count as hovers and clicks on the owner; leaving a handle onto anything but the
    // owner moves the focus there (none over empty space).
    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnPointerExit(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    // The world anchor through the world camera to the screen, back through the canvas camera, into the
    // parent's space at z 0; without either camera, or, for the handles that need their owner, before the
    // selection source has initialised, the handle stays where it is.
    void UpdateScreenPosition(Ref<QuarnEngine::Camera> worldCamera, Ref<QuarnEngine::Camera> canvasCamera) override;

    // The selection source's object; null before the source is found.
    Ref<LevelEditorObject> Owner();
    // The source is there and has initialised.
    bool IsSourceReady();

    Ref<IEditorSelectionSource> selectionSource;
    Ref<Session::SelectionManager> selection;

protected:
    static bool IsLeft(const Ref<PointerEventData>& eventData);
    // The x and y of (rotation of degrees about z) applied to direction, times length.
    SCRIPT_HIDDEN static QuarnEngine::Vector2 Turned(float degrees, QuarnEngine::Vector3 direction, float length);
    // The step resolving the handle's tool.
    virtual Ref<Ostrevan::IAwaitable> ResolveTool() = 0;
    // After the references: the cancel callback, the edited component, the first anchor.
    virtual void OnResolved() {}
    // The world point the handle sits over; false: the handle is not placed now.
    virtual bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) = 0;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeHandle();
};
} // namespace Brenvik
