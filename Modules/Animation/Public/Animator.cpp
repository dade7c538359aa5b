#include "Modules/Animation/Public/Animator.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(Animator, 95, "", TypeFlags::None)

void Animator::SetTrigger(int32_t nameHash)
{
    m_Calls.push_back(Call{CallKind::SetTrigger, nameHash, true});
    if (!IsTriggerSet(nameHash))
        m_Triggers.push_back(nameHash);
}

void Animator::SetBool(int32_t nameHash, bool value)
{
    m_Calls.push_back(Call{CallKind::SetBool, nameHash, value});
    for (BoolValue& entry : m_Bools)
        if (entry.nameHash == nameHash)
        {
            entry.value = value;
            return;
        }
    m_Bools.push_back(BoolValue{nameHash, value});
}

bool Animator::GetBool(int32_t nameHash) const
{
    for (const BoolValue& entry : m_Bools)
        if (entry.nameHash == nameHash)
            return entry.value;
    return false;
}

bool Animator::IsTriggerSet(int32_t nameHash) const
{
    return std::find(m_Triggers.begin(), m_Triggers.end(), nameHash) != m_Triggers.end();
}
