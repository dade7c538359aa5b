#pragma once
// The base of the canvas UI's input modules, components beside their event system, which picks the one
// that runs. It keeps reusable event records, picks the first live ray cast hit, names the direction of a
// move past a dead zone, and sends the exit and enter events that follow a pointer from object to
// object: exits from the old target outwards, enters from the new one outwards, none to the common
// ancestors. Input is read through an input source: the override when one is set, else a plain BaseInput
// on the module's object (added when missing). Main thread.
#include "ScriptAPI/UI/EventSystems/BaseInput.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::UI
{
class EventSystem;

class BaseInputModule : public UIBehaviour
{
    SCRIPT_CLASS(BaseInputModule, UIBehaviour)

public:
    void Ctor();

    ScriptRuntime::Ref<EventSystem> get_eventSystem() { return m_EventSystem; }
    // The override when alive, else the first component of exactly BaseInput on this object.
    ScriptRuntime::Ref<BaseInput> get_input();
    ScriptRuntime::Ref<BaseInput> get_inputOverride() { return m_InputOverride; }
    void set_inputOverride(ScriptRuntime::Ref<BaseInput> value) { m_InputOverride = value; }

    // Called by the event system once a frame on its current module only.
    virtual void Process() = 0;
    // The cached record, reset, with the move and its direction.
    virtual ScriptRuntime::Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    virtual ScriptRuntime::Ref<BaseEventData> GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t pointerId) { return false; }
    // Enabled on an active object.
    virtual bool ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

    // The first result whose object is alive; an all-zero result when none is.
    static RaycastResult FindFirstRaycast(ScriptRuntime::Ref<RaycastResults> candidates);
    static MoveDirection DetermineMoveDirection(float x, float y);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The nearest transform both objects are at or below; null when either is gone or none is shared.
    static ScriptRuntime::Ref<GameObject> FindCommonRoot(ScriptRuntime::Ref<GameObject> g1, ScriptRuntime::Ref<GameObject> g2);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void HandlePointerExitAndEnter(ScriptRuntime::Ref<PointerEventData> currentPointerData, ScriptRuntime::Ref<GameObject> newEnterTarget);
    // Engine equality: gone objects equal null and each other.
    SCRIPT_HIDDEN static bool EngineEquals(const ScriptRuntime::Ref<GameObject>& lhs, const ScriptRuntime::Ref<GameObject>& rhs);

    ScriptRuntime::Ref<RaycastResults> m_RaycastResultCache;

private:
    ScriptRuntime::Ref<AxisEventData> m_AxisEventData;
    ScriptRuntime::Ref<EventSystem> m_EventSystem;
    ScriptRuntime::Ref<BaseEventData> m_BaseEventData;
    ScriptRuntime::Ref<BaseInput> m_InputOverride;
    ScriptRuntime::Ref<BaseInput> m_DefaultInput;
};
} // namespace QuarnEngine::UI
