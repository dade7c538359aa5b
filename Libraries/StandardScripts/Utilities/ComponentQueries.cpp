// ComponentExtensions: the type-filtered component queries, the name scanners, layer masks by name,
// coroutines by a callback's method and the 2D and 3D body resets.
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MathValueTypes.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

namespace ComponentQueriesCpp
{
// One bit per layer, matching the 32 bits of the int32_t masks that ToLayerMask returns.
constexpr int32_t kLayerBits = 32;

// Accepts ASCII digits only, so subtracting u'0' in GetNameNumber gives 0 to 9.
bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Where the trailing number of a name starts and ends (end exclusive); false when there is none. One
// closing parenthesis after it is allowed, as the editor numbers copies "Name (2)".
bool FindTrailingNumber(std::u16string_view name, size_t& start, size_t& end)
{
    // For "Door (12)" end goes from 9 to 8 past the parenthesis, then start walks back from 8 to
    // 6, leaving "12". No opening parenthesis is looked for, so "Door12)" also yields 12. For
    // "Door ()" start stays equal to end and the result is false.
    end = name.size();
    if (end > 0 && name[end - 1] == u')')
        --end;
    start = end;
    while (start > 0 && IsDigit(name[start - 1]))
        --start;
    return start < end;
}

// The view points into the string kept by holder, so the caller must keep holder alive for as long
// as it reads the view. A null name gives an empty view; a null object raises.
std::u16string_view NameOf(const Ref<QuarnEngine::Object>& object, Ref<System::String>& holder)
{
    if (!object)
        ScriptRuntime::ThrowNullReference();
    holder = object->get_name();
    return holder ? holder->View() : std::u16string_view();
}
} // namespace ComponentQueriesCpp

// Keeps the array's order and matches on each component's runtime type, so instances of derived
// types pass too. No match gives an empty list, not null.
Ref<ComponentExtensions::ComponentList> ComponentExtensions::Filter(Ref<System::Array<Component>> components,
                                                                    Ref<System::Type> type)
{
    Ref<ComponentList> kept = ScriptRuntime::New<ComponentList>();
    for (int32_t i = 0; i < components->Length(); ++i)
    {
        Ref<Component> component = (*components)[i];
        // Null entries are skipped before GetType is called on them.
        if (component && type->IsAssignableFrom(component->GetType()))
            kept->Add(component);
    }
    return kept;
}

// Fetches everything that is a Component and leaves the narrowing to Filter, so the type is tested
// in one place for both queries.
Ref<ComponentExtensions::ComponentList>
ComponentExtensions::GetComponentsOfType(Ref<QuarnEngine::GameObject> gameObject, Ref<System::Type> type)
{
    if (!gameObject)
        ScriptRuntime::ThrowNullReference();
    return Filter(gameObject->GetComponents(ScriptRuntime::TypeOf<Component>()), type);
}

Ref<ComponentExtensions::ComponentList> ComponentExtensions::GetComponentsInChildrenOfType(Ref<Component> component,
                                                                                           Ref<System::Type> type)
{
    if (!component)
        ScriptRuntime::ThrowNullReference();
    return Filter(component->get_gameObject()->GetComponentsInChildren(ScriptRuntime::TypeOf<Component>(), false),
                  type);
}

// "Door (12)" gives 12 and "Door007" gives 7. A name without a trailing number raises, so 0 always
// means that a zero was written there.
int32_t ComponentExtensions::GetNameNumber(Ref<QuarnEngine::Object> object)
{
    Ref<System::String> holder;
    const std::u16string_view name = ComponentQueriesCpp::NameOf(object, holder);
    size_t start = 0;
    size_t end = 0;
    if (!ComponentQueriesCpp::FindTrailingNumber(name, start, end))
        ScriptRuntime::ThrowInvalidOperation("The object's name ends in no number");
    // 64 bits wide so the check can run after the digit is added: the value is at most INT32_MAX
    // before each step, and ten times that plus 9 still fits. "Item2147483648" raises at its last
    // digit instead of wrapping.
    int64_t number = 0;
    for (size_t i = start; i < end; ++i)
    {
        number = number * 10 + (name[i] - u'0');
        if (number > INT32_MAX)
            ScriptRuntime::ThrowInvalidOperation("The number at the end of the object's name is too large");
    }
    return static_cast<int32_t>(number);
}

// Uses the same scan as GetNameNumber, so the two agree on where the number starts. For "Door
// (12)" the number starts at 6, the parenthesis and the space are dropped, and the first 4
// characters, "Door", are returned.
Ref<System::String> ComponentExtensions::GetNamePart(Ref<QuarnEngine::Object> object)
{
    Ref<System::String> holder;
    const std::u16string_view name = ComponentQueriesCpp::NameOf(object, holder);
    size_t start = 0;
    size_t end = 0;
    // Stays 0 when there is no trailing number, and also ends at 0 for names such as "12" or
    // "(3)", so one check below covers both failures.
    size_t partEnd = 0;
    if (ComponentQueriesCpp::FindTrailingNumber(name, start, end))
    {
        partEnd = start;
        // Strips separators in any order and number: "Wall__3" and "Wall _(3)" both give "Wall".
        while (partEnd > 0 && (name[partEnd - 1] == u' ' || name[partEnd - 1] == u'_' || name[partEnd - 1] == u'('))
            --partEnd;
    }
    if (partEnd == 0)
        ScriptRuntime::ThrowInvalidOperation("The object's name has no text before a number at its end");
    // holder is not null here, because partEnd above 0 needs a name with characters in it.
    return holder->Substring(0, static_cast<int32_t>(partEnd));
}

// Layer 5 gives 1 shifted by 5, or 32. An unknown name is logged and gives 0, a mask without
// layers, so callers go on rather than catch an exception.
int32_t ComponentExtensions::ToLayerMask(Ref<System::String> layerName)
{
    const int32_t layer = QuarnEngine::LayerMask::NameToLayer(layerName);
    // The shift is done on an unsigned 1 so that layer 31 can reach the top bit; the remainder
    // keeps the shift count below 32.
    if (layer >= 0)
        return static_cast<int32_t>(1u << (layer % ComponentQueriesCpp::kLayerBits));
    QuarnEngine::Debug::LogError(
        System::String::FromUtf8("No layer is named " + StringQuote::Quote(layerName)->ToUtf8()));
    return 0;
}

// Joins the single masks with OR, so repeated names do no harm: layers 3 and 5 give 8 | 32 = 40.
// Each unknown name logs its own error and adds no bits, while the others still count. An empty
// array gives 0.
int32_t ComponentExtensions::ToLayerMask(Ref<System::Array<System::String>> layerNames)
{
    if (!layerNames)
        ScriptRuntime::ThrowNullReference();
    int32_t mask = 0;
    for (int32_t i = 0; i < layerNames->Length(); ++i)
        mask |= ToLayerMask(Ref<System::String>((*layerNames)[i]));
    return mask;
}

// Turns a callback into the method name that StartCoroutine and StopCoroutine pass on, which
// spares callers writing the name as a string. A callback without a script method raises, as it
// has no name to give.
Ref<System::String> ComponentExtensions::MethodNameOf(const Ref<System::Delegate>& callback)
{
    if (!callback)
        ScriptRuntime::ThrowNullReference();
    const ScriptRuntime::Method* method = callback->GetMethod();
    if (method == nullptr)
        ScriptRuntime::ThrowArgument("The callback calls no script method", "callback");
    return System::String::FromUtf8(method->GetName());
}

// Only the callback's method name is used, not the object it is bound to: the coroutine is started
// by that name on behaviour. The callback should therefore come from a method that behaviour
// itself has.
Ref<QuarnEngine::Coroutine> ComponentExtensions::StartCoroutine(Ref<QuarnEngine::MonoBehaviour> behaviour,
                                                                Ref<System::Delegate> callback,
                                                                Ref<System::Object> argument)
{
    if (!behaviour)
        ScriptRuntime::ThrowNullReference();
    return behaviour->StartCoroutine(MethodNameOf(callback), argument);
}

// Passes the same name StartCoroutine derives from that callback, so a different delegate to the
// same method serves just as well.
void ComponentExtensions::StopCoroutine(Ref<QuarnEngine::MonoBehaviour> behaviour, Ref<System::Delegate> callback)
{
    if (!behaviour)
        ScriptRuntime::ThrowNullReference();
    behaviour->StopCoroutine(MethodNameOf(callback));
}

// Sets the type first and zeroes the velocities last, so the body ends with the new type and no
// motion written to it. Position and rotation are not touched.
void ComponentExtensions::ResetBody(Ref<QuarnEngine::Rigidbody2D> body, QuarnEngine::RigidbodyType2D bodyType)
{
    if (!body)
        ScriptRuntime::ThrowNullReference();
    body->set_bodyType(bodyType);
    body->set_velocity(QuarnEngine::Vector2{0.0f, 0.0f});
    body->set_angularVelocity(0.0f);
}

// The 3D counterpart, in the same order; here the angular velocity is a vector rather than a
// single number.
void ComponentExtensions::ResetBody(Ref<QuarnEngine::Rigidbody> body, bool isKinematic)
{
    if (!body)
        ScriptRuntime::ThrowNullReference();
    body->set_isKinematic(isKinematic);
    body->set_velocity(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
    body->set_angularVelocity(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
}
} // namespace Ostrevan
