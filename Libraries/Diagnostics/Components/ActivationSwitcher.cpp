/*
 * Start passes both lists through one helper, the off list first, so an object in both ends up
 * active.
 */
#include "Libraries/Diagnostics/Components/ActivationSwitcher.h"

namespace OstrevanDiagnostics
{
namespace
{
void SetAllActive(const ScriptRuntime::Ref<System::Array<QuarnEngine::GameObject>>& objects, bool active)
{
    // An unset list is skipped; an empty element throws after the earlier objects were switched.
    if (objects.IsNull())
        return;
    for (int32_t i = 0; i < objects->Length(); ++i)
    {
        const ScriptRuntime::Ref<QuarnEngine::GameObject> object = (*objects)[i];
        if (!object)
            ScriptRuntime::ThrowNullReference();
        object->SetActive(active);
    }
}
} // namespace

void ActivationSwitcher::Start()
{
    SetAllActive(deactivate, false);
    SetAllActive(activate, true);
}
} // namespace OstrevanDiagnostics
