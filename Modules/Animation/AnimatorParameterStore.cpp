/*
 * Holds an animator's parameter values, found by name hash, in one of two modes. Bound to a
 * controller, the parameters and their types are fixed, and a wrong hash or type is refused with a
 * status. Unbound, a set creates the entry or changes its type as needed. The setters share
 * Writable, which finds or makes the entry, while the getters only search.
 */
#include "Modules/Animation/AnimatorParameterStore.h"

#include "Modules/Animation/Public/AnimatorController.h"

namespace AnimatorParameterStoreCpp
{
bool IsBoolLike(AnimatorParameterType type)
{
    return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
}
} // namespace AnimatorParameterStoreCpp

// Earlier values are dropped, so binding again returns the parameters to their defaults, and
// entries made while unbound are lost.
void AnimatorParameterStore::Bind(const AnimatorController* controller)
{
    m_Values.clear();
    m_Bound = controller != nullptr;
    if (controller == nullptr)
        return;
    // A Trigger starts unset, whatever its defaultBool says.
    for (const AnimatorParameter& parameter : controller->GetParameters())
        m_Values.push_back(Value{parameter.nameHash, parameter.type, parameter.defaultFloat, parameter.defaultInt,
                                 parameter.type == AnimatorParameterType::Bool && parameter.defaultBool});
}

// A linear search in which the first entry with the hash wins. The pointer holds only until an
// entry is added, since growth may move the array.
const AnimatorParameterStore::Value* AnimatorParameterStore::Find(int32_t hash) const
{
    for (const Value& value : m_Values)
        if (value.hash == hash)
            return &value;
    return nullptr;
}

AnimatorParameterStore::Value* AnimatorParameterStore::Find(int32_t hash)
{
    return const_cast<Value*>(static_cast<const AnimatorParameterStore*>(this)->Find(hash));
}

// Callers must test the status and not the pointer: on a type mismatch entry still points at the
// stored value.
AnimatorParameterStatus AnimatorParameterStore::Writable(int32_t hash, AnimatorParameterType type, Value*& entry)
{
    using namespace AnimatorParameterStoreCpp;
    entry = Find(hash);
    if (entry == nullptr)
    {
        if (m_Bound)
            return AnimatorParameterStatus::Missing;
        entry = &m_Values.emplace_back(Value{hash, type, 0.0f, 0, false});
        return AnimatorParameterStatus::Done;
    }
    // Bool and Trigger accept each other's writes, and the entry keeps its own type: SetBool on a
    // Trigger sets it, and a transition can still consume it.
    const bool fits = entry->type == type || (IsBoolLike(entry->type) && IsBoolLike(type));
    if (!fits)
    {
        if (m_Bound)
            return AnimatorParameterStatus::TypeMismatch;
        *entry = Value{hash, type, 0.0f, 0, false};
    }
    return AnimatorParameterStatus::Done;
}

AnimatorParameterStatus AnimatorParameterStore::SetFloat(int32_t hash, float value)
{
    Value* entry = nullptr;
    const AnimatorParameterStatus status = Writable(hash, AnimatorParameterType::Float, entry);
    if (status == AnimatorParameterStatus::Done)
        entry->floatValue = value;
    return status;
}

AnimatorParameterStatus AnimatorParameterStore::SetInteger(int32_t hash, int32_t value)
{
    Value* entry = nullptr;
    const AnimatorParameterStatus status = Writable(hash, AnimatorParameterType::Int, entry);
    if (status == AnimatorParameterStatus::Done)
        entry->intValue = value;
    return status;
}

AnimatorParameterStatus AnimatorParameterStore::SetBool(int32_t hash, bool value)
{
    return SetBoolLike(hash, value, false);
}

// The trigger flag picks the type only for an entry that is new or replaced in an unbound store;
// an existing Bool or Trigger stays what it is.
AnimatorParameterStatus AnimatorParameterStore::SetBoolLike(int32_t hash, bool value, bool trigger)
{
    Value* entry = nullptr;
    const AnimatorParameterStatus status =
        Writable(hash, trigger ? AnimatorParameterType::Trigger : AnimatorParameterType::Bool, entry);
    if (status == AnimatorParameterStatus::Done)
        entry->boolValue = value;
    return status;
}

AnimatorParameterStatus AnimatorParameterStore::GetFloat(int32_t hash, float& value) const
{
    // Zeroed first, so a caller that ignores the status still reads 0. An unbound store answers
    // Done for an unknown hash, as it has no declared parameters to check against.
    value = 0.0f;
    const Value* entry = Find(hash);
    if (entry == nullptr)
        return m_Bound ? AnimatorParameterStatus::Missing : AnimatorParameterStatus::Done;
    if (entry->type != AnimatorParameterType::Float)
        return AnimatorParameterStatus::TypeMismatch;
    value = entry->floatValue;
    return AnimatorParameterStatus::Done;
}

AnimatorParameterStatus AnimatorParameterStore::GetInteger(int32_t hash, int32_t& value) const
{
    value = 0;
    const Value* entry = Find(hash);
    if (entry == nullptr)
        return m_Bound ? AnimatorParameterStatus::Missing : AnimatorParameterStatus::Done;
    // There is no conversion between number types: a Float parameter read as an integer is a
    // mismatch and gives 0.
    if (entry->type != AnimatorParameterType::Int)
        return AnimatorParameterStatus::TypeMismatch;
    value = entry->intValue;
    return AnimatorParameterStatus::Done;
}

AnimatorParameterStatus AnimatorParameterStore::GetBool(int32_t hash, bool& value) const
{
    using namespace AnimatorParameterStoreCpp;
    value = false;
    const Value* entry = Find(hash);
    if (entry == nullptr)
        return m_Bound ? AnimatorParameterStatus::Missing : AnimatorParameterStatus::Done;
    // Reading a set Trigger does not clear it. Transition conditions are tested through this
    // getter, and the trigger is consumed only when the transition is taken.
    if (!IsBoolLike(entry->type))
        return AnimatorParameterStatus::TypeMismatch;
    value = entry->boolValue;
    return AnimatorParameterStatus::Done;
}

bool AnimatorParameterStore::IsTriggerSet(int32_t hash) const
{
    const Value* entry = Find(hash);
    return entry != nullptr && entry->type == AnimatorParameterType::Trigger && entry->boolValue;
}

// A Bool or an unknown hash is left alone, so TakeTransitions can call this without looking up the
// type first.
void AnimatorParameterStore::ConsumeTrigger(int32_t hash)
{
    Value* entry = Find(hash);
    if (entry != nullptr && entry->type == AnimatorParameterType::Trigger)
        entry->boolValue = false;
}
