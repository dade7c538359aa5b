/*
 * Turns a type and a method name into the delegate that the clone copy calls after copying the
 * marked member.
 */
#include "Game/Portals/CloneHookAttribute.h"

#include "Game/Portals/CloneCopyAttribute.h"
#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using Ostrevan::ReflectionBridge;
using System::Reflection::BindingFlags;
using System::Reflection::FieldInfo;
using System::Reflection::MethodInfo;
using Components = System::Collections::Generic::List<QuarnEngine::Component>;

void CloneHookAttribute::Ctor(Ref<System::Type> type, Ref<System::String> methodName)
{
    CloneCopyAttribute::Ctor();
    if (!type || !methodName)
        return;
    // The lookup happens once, here, so RunHook can call the finished delegate at each copy
    // without searching by name again.
    Ref<MethodInfo> method = ReflectionBridge::GetMethod(type, methodName, BindingFlags::Public | BindingFlags::Static);
    if (method)
        hook = ScriptRuntime::As<CloneHook>(ReflectionBridge::CreateDelegate(ScriptRuntime::TypeOf<CloneHook>(), method));
}
} // namespace Brenvik
