// The natives of the script class QuarnEngine.Animator: the name hash that identifies animator
// parameters, states and tags (any thread), and the parameter calls on an animator (a null receiver or
// a destroyed animator raises NullReferenceException; main thread).
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Modules/Animation/Public/Animator.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Utilities/CRC32.h"

namespace AnimatorBindingsCpp
{
// The CRC-32 of the name's UTF-8 text as a signed int; 0 for null (and for the empty text, whose
// CRC-32 is 0).
int32_t ScriptingStringToCRC32(ScriptingStringPtr text)
{
    if (text == nullptr)
        return 0;
    core::string utf8 = ScriptingStringToCoreString(text);
    return static_cast<int32_t>(ComputeCRC32(utf8.data(), utf8.size()));
}
} // namespace AnimatorBindingsCpp

namespace AnimatorBindings
{
int32_t StringToHash(ScriptingStringPtr name)
{
    return AnimatorBindingsCpp::ScriptingStringToCRC32(name);
}

void SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GetNativeOfScriptObject<Animator>(self).SetTrigger(AnimatorBindingsCpp::ScriptingStringToCRC32(name));
}

void SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    GetNativeOfScriptObject<Animator>(self).SetBool(AnimatorBindingsCpp::ScriptingStringToCRC32(name), value);
}
} // namespace AnimatorBindings
