/*
 * Looks the key up in the table above the animator at each state entry, so a changed table value
 * shows at the next entry.
 */
#include "Game/Screens/StateParameters/NamedIntParameterBehaviour.h"

#include "Game/Screens/StateParameters/NamedIntTable.h"
#include "Game/Screens/StateParameters/RequiredReference.h"

namespace Brenvik
{
using RequiredReference::Required;

void NamedIntParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    Ref<NamedIntTable> table = Required(animator->GetComponentInParent<NamedIntTable>(), "No named int table above the animator.");
    animator->SetIntegerString(parameterName, table->Get(key));
}
} // namespace Brenvik
