#pragma once
// The event system of the canvas UI: the registered systems (the first one enabled is current), the
// selected game object and the pointer's drag threshold in pixels (10 by default). Selecting tells the
// previous selection's selectable controls that they lost it and the new one's that they have it; a
// selection made while one is in progress is refused with an error. RaycastAll asks every enabled ray caster, in the order they were enabled, for its hits.
// Main thread.
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

namespace QuarnEngine::UI
{
class EventSystem : public UIBehaviour
{
    SCRIPT_CLASS(EventSystem, UIBehaviour)

public:
    // The first enabled event system, or null.
    static ScriptRuntime::Ref<EventSystem> get_current();

    ScriptRuntime::Ref<GameObject> get_currentSelectedGameObject() { return m_CurrentSelected; }
    bool get_alreadySelecting() { return m_Selecting; }
    // Null clears the selection; selecting the current selection again does nothing.
    void SetSelectedGameObject(ScriptRuntime::Ref<GameObject> selected);
    void SetSelectedGameObject(ScriptRuntime::Ref<GameObject> selected, ScriptRuntime::Ref<BaseEventData> eventData);
    // Clears the list, then appends the hits of each enabled ray caster.
    void RaycastAll(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> raycastResults);

    // The pixels a pointer may travel between press and release and still count as a click.
    int32_t get_pixelDragThreshold() { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }

    SCRIPT_HIDDEN static void RegisterRaycaster(BaseRaycaster* raycaster);
    SCRIPT_HIDDEN static void UnregisterRaycaster(BaseRaycaster* raycaster);

private:
    void OnEnable() override;
    void OnDisable() override;

    ScriptRuntime::Ref<GameObject> m_CurrentSelected;
    bool m_Selecting = false;
    int32_t m_DragThreshold = 10;
};
} // namespace QuarnEngine::UI
