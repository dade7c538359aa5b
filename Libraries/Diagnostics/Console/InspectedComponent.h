#pragma once
// InspectedComponent: what the developer console shows of one script component: its marked fields,
// properties (marked on their getters), callable methods and draw methods, found through the runtime's
// reflection over the component's run-time class, with the block's last bottom edge and the width of
// its member-name column (both 0 until the console draws it).
//
// The member search takes instance and static members, public and not, the bases' too except their
// private ones. A field, property or method is listed when it carries its marker (DebugMemberAttribute,
// or DebugMethodAttribute for methods; a marker of an overridden method counts), unless it is inherited
// and the marker lacks showInherited, or the game object is inactive and the marker lacks
// showWhenInactive. A method that is not listed as callable is a draw method when it carries
// DebugDrawAttribute, the game object is active and it takes (DebugGuiLayout) or (DebugGuiLayout, bool)
// and returns DebugGuiLayout. Main thread.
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
