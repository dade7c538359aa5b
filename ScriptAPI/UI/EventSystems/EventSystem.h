#pragma once
// The event system of the canvas UI. Every enabled system is listed, in the order they were enabled; the
// first is current (setting current moves a listed system to the front) and only it works each frame:
// it ticks its input modules (the ones on its own object), switches to the first that is supported and
// wants to run (deactivating the old one first; a frame that switches processes nothing) and lets the
// current one process input. It owns the selection, which changes through deselect and select events; a
// change asked for while one is under way is refused with an error. RaycastAll asks every enabled ray
// caster for its hits and sorts them: different casters by camera depth and their priorities, then
// sorting layer and order, depth within one root caster, distance and append order. Main thread.
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::UI
{
class BaseInputModule;

class EventSystem : public UIBehaviour
{
    SCRIPT_CLASS(EventSystem, UIBehaviour)

public:
    void Ctor();

    // The first enabled event system, or null.
    static ScriptRuntime::Ref<EventSystem> get_current();
    // A listed system moves to the front; one that is not enabled is ignored.
    static void set_current(ScriptRuntime::Ref<EventSystem> value);

    bool get_sendNavigationEvents() { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    // The pixels a pointer may travel between press and release and still count as a click.
    int32_t get_pixelDragThreshold() { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    // Selected when a module activates and nothing is.
    ScriptRuntime::Ref<GameObject> get_firstSelectedGameObject() { return m_FirstSelected; }
    void set_firstSelectedGameObject(ScriptRuntime::Ref<GameObject> value) { m_FirstSelected = value; }
    ScriptRuntime::Ref<BaseInputModule> get_currentInputModule() { return m_CurrentInputModule; }
    ScriptRuntime::Ref<GameObject> get_currentSelectedGameObject() { return m_CurrentSelected; }
    SCRIPT_ATTR(Obsolete("lastSelectedGameObject is no longer supported", false))
    ScriptRuntime::Ref<GameObject> get_lastSelectedGameObject() { return nullptr; }
    bool get_isFocused() { return m_HasFocus; }
    bool get_alreadySelecting() { return m_Selecting; }

    // Refills the module list from the modules on this object that are active.
    void UpdateModules();
    // Null clears the selection; selecting the current selection again sends nothing.
    void SetSelectedGameObject(ScriptRuntime::Ref<GameObject> selected, ScriptRuntime::Ref<BaseEventData> pointer);
    void SetSelectedGameObject(ScriptRuntime::Ref<GameObject> selected);
    // Clears the list, appends the hits of each enabled ray caster and sorts them.
    void RaycastAll(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> raycastResults);
    // Negative when lhs comes first.
    static int32_t CompareRaycastResults(RaycastResult lhs, RaycastResult rhs);
    // The current module's answer for the pointer (-1: the left mouse button); false without a module.
    bool IsPointerOverGameObject();
    bool IsPointerOverGameObject(int32_t pointerId);

    ScriptRuntime::Ref<System::String> ToString() override;

    // Engine messages.
    virtual void OnApplicationFocus(bool hasFocus) { m_HasFocus = hasFocus; }
    // Only the current system ticks its modules, switches and processes.
    virtual void Update();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    SCRIPT_HIDDEN void ChangeModule(const ScriptRuntime::Ref<BaseInputModule>& module);

    SCRIPT_ATTR(FormerlySerializedAs("m_Selected")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GameObject> m_FirstSelected;
    SCRIPT_ATTR(SerializeField) bool m_SendNavigationEvents = true;
    SCRIPT_ATTR(SerializeField) int32_t m_DragThreshold = 10;

    ScriptRuntime::Ref<System::Collections::Generic::List<BaseInputModule>> m_SystemInputModules;
    ScriptRuntime::Ref<BaseInputModule> m_CurrentInputModule;
    ScriptRuntime::Ref<GameObject> m_CurrentSelected;
    bool m_HasFocus = true;
    bool m_Selecting = false;
    ScriptRuntime::Ref<BaseEventData> m_DummyData;
};
} // namespace QuarnEngine::UI
