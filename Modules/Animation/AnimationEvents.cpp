#include "Modules/Animation/AnimationEvents.h"

#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

bool FireAnimationEvent(Animator& animator, const AnimationEvent& event)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (gameObject == nullptr || event.functionName.empty())
        return false;
    // A script string is a script object; engine code only sees the two handles as unrelated types.
    ScriptingObjectPtr text = reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(event.data.c_str()));
    return Scripting::SendScriptingMessage(*gameObject, event.functionName.c_str(), text, 0);
}
