#pragma once
// InspectedComponent: what the developer console shows of one script component: its marked fields,
// properties (marked on their getters), callable methods and draw methods, found by reflection over its
// run-time class (instance and static, public and not, bases' too except their privates), with the
// block's last bottom edge and its name column's width (0 until drawn). A member is listed when it carries
// its marker (an overridden method's counts) unless inherited without showInherited or on an inactive
// object without showWhenInactive. An unlisted method is a draw method when it carries DebugDrawAttribute,
// the object is active and it maps (DebugGuiLayout[, bool]) to DebugGuiLayout. Main thread.
#include "Libraries/Diagnostics/Console/DebugDrawMethodEntry.h"
#include "Libraries/Diagnostics/Console/DebugFieldEntry.h"
#include "Libraries/Diagnostics/Console/DebugMethodEntry.h"
#include "Libraries/Diagnostics/Console/DebugPropertyEntry.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"

namespace OstrevanDiagnostics
{
class InspectedComponent final : public System::Object
{
    SCRIPT_CLASS(InspectedComponent, System::Object)

public:
    // The record of the component's marked members; null when it has none.
    static ScriptRuntime::Ref<InspectedComponent> Create(ScriptRuntime::Ref<QuarnEngine::Component> component,
                                                         ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);

    // The first marker of that class on the member (its overridden members' included) when the member rules
    // list it on the game object, else null. inherited: declared by a base of the component's class.
    static ScriptRuntime::Ref<DebugShowAttribute> ShownMarker(ScriptRuntime::Ref<System::Reflection::MemberInfo> member,
                                                              ScriptRuntime::Ref<System::Type> markerType,
                                                              bool inherited,
                                                              ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    // Whether the method is a draw method the console may call on the game object.
    static bool IsDrawMethod(ScriptRuntime::Ref<System::Reflection::MethodInfo> method,
                             ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    // The arguments of a call of the method: each parameter's text read as its type (DebugValueText.Parse),
    // in order. A text that does not read raises Parse's error, so nothing is called.
    static ScriptRuntime::Ref<System::Array<System::Object>>
    BuildArguments(ScriptRuntime::Ref<DebugMethodEntry> method);
    // Runs a draw method on the component: (layout, draw), or the layout alone for a one-parameter method,
    // and gives the layout it returns. What the method raises leaves wrapped in TargetInvocationException.
    DebugGuiLayout Draw(ScriptRuntime::Ref<DebugDrawMethodEntry> drawMethod, DebugGuiLayout layout, bool draw);

    ScriptRuntime::Ref<System::Collections::Generic::List<DebugFieldEntry>> fields;
    ScriptRuntime::Ref<System::Collections::Generic::List<DebugPropertyEntry>> properties;
    ScriptRuntime::Ref<System::Collections::Generic::List<DebugMethodEntry>> methods;
    ScriptRuntime::Ref<System::Collections::Generic::List<DebugDrawMethodEntry>> drawMethods;
    ScriptRuntime::Ref<System::Type> componentType;
    ScriptRuntime::Ref<QuarnEngine::Component> component;
    float bottom = 0.0f;
    float nameWidth = 0.0f;
    // The block's foldout key with the name and type it was made from, and its header's text with the
    // type and state it was made for (C++ only): every event asks for both, and each making joins new
    // texts; made again once the game object's name, the type or the state differs.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> key;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> keyName;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Type> keyType;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> headerText;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Type> headerType;
    SCRIPT_HIDDEN bool headerOpen = false;

private:
    void AddMethod(ScriptRuntime::Ref<System::Reflection::MethodInfo> method,
                   ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    void AddField(ScriptRuntime::Ref<System::Reflection::FieldInfo> field,
                  ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    void AddProperty(ScriptRuntime::Ref<System::Reflection::PropertyInfo> property,
                     ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    bool IsInherited(ScriptRuntime::Ref<System::Reflection::MemberInfo> member);
    bool IsEmpty();
};
} // namespace OstrevanDiagnostics
