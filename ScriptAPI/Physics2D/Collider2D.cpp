#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
void Collider2D::set_isTrigger(bool value)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Collider2D__set_isTrigger> s_Call(
        "QuarnEngine.Collider2D::set_isTrigger(System.Boolean)");
    s_Call.Get()(this, value);
}
} // namespace QuarnEngine
