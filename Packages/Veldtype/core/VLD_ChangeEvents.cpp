/*
 * Passes the raw object on to the subscriber list as a reference.
 */
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"

namespace Veldtype
{
void VLD_ChangeEvents::RaiseTextChanged(System::Object* obj)
{
    s_textChanged.Call(ScriptRuntime::Ref<System::Object>(obj));
}
} // namespace Veldtype
