/*
 * Builds the record of what the console shows for one component, and runs its draw methods. Create
 * reflects over the component's type and hands every method, field and property to its Add method,
 * which keeps those whose marker passes the visibility rules. Attributes and active state are
 * examined only while the record is built, so a later change of either needs a new record.
 * BuildArguments and Draw then work from the stored entries.
 */
#include "Libraries/Diagnostics/Console/InspectedComponent.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/ParameterInfo.h"
#include "StandIns/ScriptRuntime/PropertyInfo.h"

namespace OstrevanDiagnostics
{
using QuarnEngine::GameObject;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;
using System::Collections::Generic::List;
using System::Reflection::BindingFlags;
using System::Reflection::FieldInfo;
using System::Reflection::MemberInfo;
using System::Reflection::MethodInfo;
using System::Reflection::ParameterInfo;
using System::Reflection::PropertyInfo;

namespace InspectedComponentCpp
{
// Instance and Static are both needed alongside Public and NonPublic: reflection returns nothing
// unless the flags name at least one of each pair.
constexpr BindingFlags kEveryMember =
    BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public | BindingFlags::NonPublic;
} // namespace InspectedComponentCpp

// Returns null when nothing is to be shown, so callers must test the result. The component must
// not be null, as its run-time type is read first.
Ref<InspectedComponent> InspectedComponent::Create(Ref<QuarnEngine::Component> component, Ref<GameObject> gameObject)
{
    Ref<InspectedComponent> record = New<InspectedComponent>();
    // Set before any member is added, because IsInherited compares against it.
    record->componentType = component->GetType();
    record->component = component;
    // All four lists must exist before the loops below, which add to them, and before IsEmpty
    // counts them.
    record->fields = New<List<DebugFieldEntry>>();
    record->properties = New<List<DebugPropertyEntry>>();
    record->methods = New<List<DebugMethodEntry>>();
    record->drawMethods = New<List<DebugDrawMethodEntry>>();
    Ref<System::Array<MethodInfo>> methods = record->componentType->GetMethods(InspectedComponentCpp::kEveryMember);
    Ref<System::Array<FieldInfo>> fields = record->componentType->GetFields(InspectedComponentCpp::kEveryMember);
    for (int32_t i = 0; i < methods->Length(); ++i)
        record->AddMethod((*methods)[i], gameObject);
    for (int32_t i = 0; i < fields->Length(); ++i)
        record->AddField((*fields)[i], gameObject);
    Ref<System::Array<PropertyInfo>> properties =
        PropertyInfo::GetProperties(record->componentType, InspectedComponentCpp::kEveryMember);
    for (int32_t i = 0; i < properties->Length(); ++i)
        record->AddProperty((*properties)[i], gameObject);
    return record->IsEmpty() ? nullptr : record;
}

// Returns the marker that allows a member to be shown, or null when it has none or is ruled out. A
// member that is both inherited and on an inactive object needs both showInherited and
// showWhenInactive.
Ref<DebugShowAttribute> InspectedComponent::ShownMarker(Ref<MemberInfo> member, Ref<System::Type> markerType,
                                                        bool inherited, Ref<GameObject> gameObject)
{
    // Passing true also finds a marker on the base method that an override replaces.
    Ref<System::Array<System::Object>> markers = member->GetCustomAttributes(markerType, true);
    if (markers->Length() == 0)
        return nullptr;
    // Only the first marker decides; further ones on the same member are not looked at.
    Ref<DebugShowAttribute> marker = ScriptRuntime::Cast<DebugShowAttribute>((*markers)[0].Get());
    if (inherited && !marker->showInherited)
        return nullptr;
    // Uses the active state in the hierarchy, so an object under an inactive parent counts as
    // inactive even if it is switched on itself.
    if (!gameObject->get_activeInHierarchy() && !marker->showWhenInactive)
        return nullptr;
    return marker;
}

// Accepts the signatures Draw can call: a layout, optionally followed by a bool, returning a
// layout. A marked method of another shape is passed over without an error.
bool InspectedComponent::IsDrawMethod(Ref<MethodInfo> method, Ref<GameObject> gameObject)
{
    // Draw methods have no flag for inactive objects, so none is listed for them; inherited ones
    // are accepted without a further condition.
    if (method->GetCustomAttributes(TypeOf<DebugDrawAttribute>(), true)->Length() == 0 ||
        !gameObject->get_activeInHierarchy())
        return false;
    Ref<System::Type> layoutType = TypeOf<DebugGuiLayout>();
    Ref<System::Array<ParameterInfo>> parameters = ParameterInfo::GetParameters(method);
    const int32_t count = parameters->Length();
    // The count is tested first, so a method without parameters is never indexed at 0.
    if (count < 1 || count > 2 || (*parameters)[0]->get_ParameterType() != layoutType)
        return false;
    if (count == 2 && (*parameters)[1]->get_ParameterType() != TypeOf<bool>())
        return false;
    return method->get_ReturnType() == layoutType;
}

// Converts the current argument texts in parameter order. The first text that cannot be read
// raises its error from here, so no array is returned.
Ref<System::Array<System::Object>> InspectedComponent::BuildArguments(Ref<DebugMethodEntry> method)
{
    Ref<List<DebugParameterEntry>> parameters = method->parameters;
    Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(parameters->Count());
    for (int32_t i = 0; i < parameters->Count(); ++i)
        (*arguments)[i] = (*parameters)[i]->get_Value();
    return arguments;
}

// Invokes a draw method on the stored component and returns the layout it hands back. It relies on
// the signature check in IsDrawMethod, which ensures that slot 0 exists and that the result
// unboxes as a layout.
DebugGuiLayout InspectedComponent::Draw(Ref<DebugDrawMethodEntry> drawMethod, DebugGuiLayout layout, bool draw)
{
    Ref<MethodInfo> method = drawMethod->method;
    // Invoke needs an array of exactly the declared length, so a method taking only the layout
    // gets one element and does not receive draw.
    const int32_t count = ParameterInfo::GetParameters(method)->Length();
    Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(count);
    (*arguments)[0] = ScriptRuntime::Box(layout);
    if (count > 1)
        (*arguments)[1] = ScriptRuntime::Box(draw);
    // The layout was boxed as a copy, so the caller's own layout is unchanged and the advanced one
    // comes from the result.
    return ScriptRuntime::Unbox<DebugGuiLayout>(method->Invoke(component, arguments).Get());
}

// Lists a method as callable or as drawing, not both. The callable marker is tried first; if it is
// absent or ruled out, the method can still qualify as a draw method.
void InspectedComponent::AddMethod(Ref<MethodInfo> method, Ref<GameObject> gameObject)
{
    if (Ref<DebugShowAttribute> marker =
            ShownMarker(method, TypeOf<DebugMethodAttribute>(), IsInherited(method), gameObject);
        !marker.IsNull())
    {
        Ref<System::Array<ParameterInfo>> reflected = ParameterInfo::GetParameters(method);
        // The reflected length is only the starting capacity; the loop adds the entries in
        // declaration order, which BuildArguments depends on.
        Ref<List<DebugParameterEntry>> parameters = New<List<DebugParameterEntry>>(reflected->Length());
        for (int32_t i = 0; i < reflected->Length(); ++i)
            parameters->Add(New<DebugParameterEntry>((*reflected)[i]));
        methods->Add(New<DebugMethodEntry>(method, marker, parameters, method->get_ReturnType()));
    }
    else if (IsDrawMethod(method, gameObject))
        drawMethods->Add(New<DebugDrawMethodEntry>(method));
}

// Fields and properties share one marker type but go into separate lists, since their entries hold
// different reflection objects.
void InspectedComponent::AddField(Ref<FieldInfo> field, Ref<GameObject> gameObject)
{
    if (Ref<DebugShowAttribute> marker =
            ShownMarker(field, TypeOf<DebugMemberAttribute>(), IsInherited(field), gameObject);
        !marker.IsNull())
        fields->Add(New<DebugFieldEntry>(field, marker, field->get_FieldType()));
}

// Only the property's type is read here; its getter does not run while the record is built.
void InspectedComponent::AddProperty(Ref<PropertyInfo> property, Ref<GameObject> gameObject)
{
    if (Ref<DebugShowAttribute> marker =
            ShownMarker(property, TypeOf<DebugMemberAttribute>(), IsInherited(property), gameObject);
        !marker.IsNull())
        properties->Add(New<DebugPropertyEntry>(property, marker, property->get_PropertyType()));
}

bool InspectedComponent::IsInherited(Ref<MemberInfo> member)
{
    // An override declared in the component's own class is not inherited, even when its marker was
    // found on the base method.
    return member->get_DeclaringType() != componentType;
}

bool InspectedComponent::IsEmpty()
{
    // Draw methods count as well, so a component with nothing but a draw method still gets a
    // record.
    return fields->Count() == 0 && properties->Count() == 0 && methods->Count() == 0 && drawMethods->Count() == 0;
}
} // namespace OstrevanDiagnostics
