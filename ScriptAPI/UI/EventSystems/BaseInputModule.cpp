/*
 * Gives input modules their shared groundwork: registration with the event system, an input
 * source, reusable event records and hover tracking. Enabling looks up the event system beside the
 * module, and both enabling and disabling make it rebuild its module list. The records are created
 * on first use with that system and then overwritten by each request. Hover tracking keeps its
 * state in the pointer record, not in the module, so each pointer is followed independently.
 */
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"

#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

#include <cmath>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// Unlike EngineEquals, two null or destroyed objects do not count as the same here, so a missing
// common root never matches an object in the hover walk.
bool Same(const Ref<GameObject>& lhs, const Ref<GameObject>& rhs)
{
    return lhs && rhs && lhs.Get() == rhs.Get();
}
} // namespace

void BaseInputModule::Ctor()
{
    m_RaycastResultCache = ScriptRuntime::New<RaycastResults>();
}

void BaseInputModule::OnEnable()
{
    // Fetched on each enable and kept afterwards, because OnDisable needs it to report the change.
    m_EventSystem = GetComponent<EventSystem>();
    if (!m_EventSystem)
        ScriptRuntime::ThrowNullReference("an input module needs an event system on its object");
    m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    if (!m_EventSystem)
        ScriptRuntime::ThrowNullReference("an input module needs an event system on its object");
    m_EventSystem->UpdateModules();
}

bool BaseInputModule::EngineEquals(const Ref<GameObject>& lhs, const Ref<GameObject>& rhs)
{
    if (!lhs || !rhs)
        return !lhs && !rhs;
    return lhs.Get() == rhs.Get();
}

Ref<BaseInput> BaseInputModule::get_input()
{
    if (m_InputOverride)
        return m_InputOverride;
    // Tested on every call, so a default input that has been destroyed is looked up or added
    // again.
    if (!m_DefaultInput)
    {
        StashedList<Component> components;
        GetComponents<Component>(components.Get());
        // The exact class is compared, so a component derived from BaseInput is skipped here and
        // takes effect only as the override.
        for (int32_t i = 0; i < components.Get()->Count() && !m_DefaultInput; ++i)
            if (const Ref<Component>& component = (*components.Get())[i];
                component && component->GetClass() == ScriptRuntime::ClassOf<BaseInput>())
                m_DefaultInput = ScriptRuntime::Cast<BaseInput>(component);
        if (!m_DefaultInput)
            m_DefaultInput = get_gameObject()->AddComponent<BaseInput>();
    }
    return m_DefaultInput;
}

Ref<BaseEventData> BaseInputModule::GetBaseEventData()
{
    if (!m_BaseEventData)
        m_BaseEventData = ScriptRuntime::New<BaseEventData>(m_EventSystem);
    // The same record is handed out each time; without the reset, a use marked during an earlier
    // event would carry over to this one.
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (!m_AxisEventData)
        m_AxisEventData = ScriptRuntime::New<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(Vector2{x, y});
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

RaycastResult BaseInputModule::FindFirstRaycast(Ref<RaycastResults> candidates)
{
    for (int32_t i = 0; i < candidates->Count(); ++i)
        if ((*candidates)[i].gameObject)
            return (*candidates)[i];
    return RaycastResult{};
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y)
{
    return DetermineMoveDirection(x, y, 0.6f);
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    // Squared lengths avoid a square root. With a dead zone of 0.6 the limit is 0.36: (0.5, 0.3)
    // gives 0.34 and no direction, while (0.5, 0.4) gives 0.41 and goes Right.
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    // A tie between the axes goes to the vertical one: (0.7, 0.7) is Up.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

Ref<GameObject> BaseInputModule::FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2)
{
    if (!g1 || !g2)
        return nullptr;
    // Each ancestor of g1, starting with g1 itself, is checked against the whole chain of g2, so
    // the first match is the nearest. If one object is an ancestor of the other, that ancestor is
    // the result.
    for (Ref<Transform> t1 = g1->get_transform(); t1; t1 = t1->get_parent())
        for (Ref<Transform> t2 = g2->get_transform(); t2; t2 = t2->get_parent())
            if (t1.Get() == t2.Get())
                return t1->get_gameObject();
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget)
{
    const Ref<PointerEventData::ObjectList>& hovered = currentPointerData->hovered;
    // With no live old target there is no chain to walk, so the hovered list is what still tells
    // which objects are owed an exit.
    if (!newEnterTarget || !currentPointerData->get_pointerEnter())
    {
        for (int32_t i = 0; i < hovered->Count(); ++i)
            EventExecution::Execute<IPointerExitHandler>((*hovered)[i], currentPointerData);
        hovered->Clear();
        if (!newEnterTarget)
        {
            currentPointerData->set_pointerEnter(nullptr);
            return;
        }
    }
    Ref<GameObject> entered = currentPointerData->get_pointerEnter();
    if (Same(entered, newEnterTarget))
        return;
    // For an old target A/B/C and a new one A/B/D this is B: C gets an exit, D an enter, and A and
    // B get nothing. Without a live old target it is null, and the enters run up to the top of the
    // hierarchy.
    Ref<GameObject> commonRoot = FindCommonRoot(entered, newEnterTarget);
    if (entered)
    {
        for (Ref<Transform> t = entered->get_transform(); t; t = t->get_parent())
        {
            if (commonRoot && t.Get() == commonRoot->get_transform().Get())
                break;
            Ref<GameObject> object = t->get_gameObject();
            EventExecution::Execute<IPointerExitHandler>(object, currentPointerData);
            hovered->Remove(object);
        }
    }
    // Set between the two walks: exit handlers still read the old target from the record, enter
    // handlers already read the new one.
    currentPointerData->set_pointerEnter(newEnterTarget);
    for (Ref<Transform> t = newEnterTarget->get_transform(); t; t = t->get_parent())
    {
        Ref<GameObject> object = t->get_gameObject();
        // When the pointer moves from a child to its own ancestor, the new target is itself the
        // common root, so the loop stops at once and sends no enter.
        if (Same(object, commonRoot))
            break;
        EventExecution::Execute<IPointerEnterHandler>(object, currentPointerData);
        hovered->Add(object);
    }
}
} // namespace QuarnEngine::UI
