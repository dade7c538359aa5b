/*
 * Implements the script-side root object: identity, null comparison, cloning, destruction and
 * lookup. Equality and liveness are decided here from the cached native pointer, and the other
 * operations pass through the bindings below. Two kinds of null run through the code: IsNull()
 * asks whether the reference itself is empty, while comparing a reference with nullptr is also
 * true when its native object is gone. Cloning uses both, the first for its argument and the
 * second for its result. Destroy and DestroyImmediate also report to ComponentChanges.
 */
#include "ScriptAPI/Core/Object.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "ScriptAPI/Core/ComponentChanges.h"
#include "ScriptAPI/Core/QuarnException.h"

#include <cstring>

namespace QuarnEngine
{
// "_Injected" natives read the script value types in place as the engine's own types.
static_assert(sizeof(Vector3) == sizeof(Vector3f), "Vector3 crosses to the engine by address");
static_assert(sizeof(Quaternion) == sizeof(Quaternionf), "Quaternion crosses to the engine by address");

namespace ObjectCpp
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;
namespace Types = ScriptBindingTypes;

InternalCall<Types::QuarnEngine_Object__GetOffsetOfInstanceIDInCPlusPlusObject> s_GetOffsetOfInstanceID(
    "QuarnEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
InternalCall<Types::QuarnEngine_Object__GetName> s_GetName("QuarnEngine.Object::GetName(QuarnEngine.Object)");
InternalCall<Types::QuarnEngine_Object__SetName> s_SetName(
    "QuarnEngine.Object::SetName(QuarnEngine.Object,System.String)");
InternalCall<Types::QuarnEngine_Object__get_hideFlags> s_GetHideFlags("QuarnEngine.Object::get_hideFlags()");
InternalCall<Types::QuarnEngine_Object__set_hideFlags> s_SetHideFlags(
    "QuarnEngine.Object::set_hideFlags(QuarnEngine.HideFlags)");
InternalCall<Types::QuarnEngine_Object__ToString> s_ToString("QuarnEngine.Object::ToString(QuarnEngine.Object)");
InternalCall<Types::QuarnEngine_Object__Internal_CloneSingle> s_CloneSingle(
    "QuarnEngine.Object::Internal_CloneSingle(QuarnEngine.Object)");
// The parameters marked & cross by address, which is why Instantiate passes pointers to its own
// position and rotation copies.
InternalCall<Types::QuarnEngine_Object__Internal_InstantiateSingle_Injected> s_InstantiateSingle(
    "QuarnEngine.Object::Internal_InstantiateSingle_Injected(QuarnEngine.Object,QuarnEngine.Vector3&,"
    "QuarnEngine.Quaternion&)");
InternalCall<Types::QuarnEngine_Object__Internal_InstantiateSingleWithParent_Injected> s_InstantiateWithParent(
    "QuarnEngine.Object::Internal_InstantiateSingleWithParent_Injected(QuarnEngine.Object,QuarnEngine.Transform,"
    "QuarnEngine.Vector3&,QuarnEngine.Quaternion&)");
InternalCall<Types::QuarnEngine_Object__Destroy> s_Destroy("QuarnEngine.Object::Destroy(QuarnEngine.Object,System.Single)");
InternalCall<Types::QuarnEngine_Object__DestroyImmediate> s_DestroyImmediate(
    "QuarnEngine.Object::DestroyImmediate(QuarnEngine.Object,System.Boolean)");
InternalCall<Types::QuarnEngine_Object__DontDestroyOnLoad> s_DontDestroyOnLoad(
    "QuarnEngine.Object::DontDestroyOnLoad(QuarnEngine.Object)");
InternalCall<Types::QuarnEngine_Object__FindObjectsOfType> s_FindObjectsOfType(
    "QuarnEngine.Object::FindObjectsOfType(System.Type)");
InternalCall<Types::QuarnEngine_Object__FindObjectFromInstanceID> s_FindObjectFromInstanceID(
    "QuarnEngine.Object::FindObjectFromInstanceID(System.Int32)");

// Wraps a native's plain object result in a typed reference, so callers can apply the engine-null
// test to it.
Ref<Object> ObjectResult(System::Object* object)
{
    return Ref<Object>::FromObject(object);
}

} // namespace ObjectCpp

// Never returns, so callers can continue after a failed check without an else branch.
void Object::RaiseEngineException(const char* message)
{
    ScriptRuntime::Raise(ScriptRuntime::New<QuarnException>(System::String::FromUtf8(message)));
}

// Reads the ID straight out of the native object's memory. With an offset of 8, for example, it
// copies the four bytes at m_CachedPtr + 8 to m_CachedPtr + 11.
int32_t Object::GetInstanceID()
{
    if (m_CachedPtr == nullptr)
        return 0;
    // The offset is the same for every engine object, so one native call serves the whole class;
    // -1 marks it as not yet fetched.
    if (OffsetOfInstanceIDInCPlusPlusObject == -1)
        OffsetOfInstanceIDInCPlusPlusObject = ObjectCpp::s_GetOffsetOfInstanceID.Get()();
    int32_t instanceID = 0;
    // memcpy reads the integer without needing a typed, aligned pointer into the native object.
    std::memcpy(&instanceID, static_cast<const char*>(m_CachedPtr) + OffsetOfInstanceIDInCPlusPlusObject,
                sizeof(instanceID));
    return instanceID;
}

bool Object::Equals(System::Object* other)
{
    // A null argument is let through on purpose, because a wrapper whose native object is gone has
    // to equal null. A non-null object of an unrelated class is rejected here, before the
    // conversion below.
    if (other != nullptr && !ScriptRuntime::Is<Object>(other))
        return false;
    return CompareEngineObjects(ScriptRuntime::Ref<Object>(this), ScriptRuntime::Ref<Object>::FromObject(other));
}

// Take two different wrappers A and B, both with their native objects gone. A against null is true
// and A against A is true, but A against B is false, since two set references are compared by
// identity alone. Equality is therefore not transitive: A and B both equal null without equalling
// each other.
bool Object::CompareEngineObjects(ScriptRuntime::Ref<Object> lhs, ScriptRuntime::Ref<Object> rhs)
{
    const bool lhsNull = lhs.IsNull();
    const bool rhsNull = rhs.IsNull();
    if (lhsNull && rhsNull)
        return true;
    // Exactly one side is empty from here on, so the answer depends on whether the other side
    // still has its native object.
    if (rhsNull)
        return !IsNativeObjectAlive(lhs);
    if (lhsNull)
        return !IsNativeObjectAlive(rhs);
    return lhs.GetObject() == rhs.GetObject();
}

bool Object::IsNativeObjectAlive(ScriptRuntime::Ref<Object> o)
{
    // The reference test must come first, as the second half dereferences the wrapper.
    return !o.IsNull() && o.Get()->m_CachedPtr != nullptr;
}

bool Object::op_Equality(ScriptRuntime::Ref<Object> x, ScriptRuntime::Ref<Object> y)
{
    return CompareEngineObjects(x, y);
}

bool Object::op_Inequality(ScriptRuntime::Ref<Object> x, ScriptRuntime::Ref<Object> y)
{
    return !CompareEngineObjects(x, y);
}

bool Object::op_Implicit(ScriptRuntime::Ref<Object> exists)
{
    // Comparing with an empty reference gives true for null or a gone native object, so the
    // negation is true only for a live one.
    return !CompareEngineObjects(exists, ScriptRuntime::Ref<Object>());
}

ScriptRuntime::Ref<System::String> Object::get_name()
{
    return ScriptRuntime::Ref<System::String>(ObjectCpp::s_GetName.Get()(this));
}

void Object::set_name(ScriptRuntime::Ref<System::String> value)
{
    ObjectCpp::s_SetName.Get()(this, value.Get());
}

HideFlags Object::get_hideFlags()
{
    return static_cast<HideFlags>(ObjectCpp::s_GetHideFlags.Get()(this));
}

void Object::set_hideFlags(HideFlags value)
{
    // The value crosses as a plain integer with no masking here: DontSave goes over as 52, which
    // is 4 + 16 + 32.
    ObjectCpp::s_SetHideFlags.Get()(this, static_cast<int32_t>(value));
}

ScriptRuntime::Ref<System::String> Object::ToString()
{
    return ScriptRuntime::Ref<System::String>(ObjectCpp::s_ToString.Get()(this));
}

void Object::CheckNullArgument(ScriptRuntime::Ref<System::Object> arg, ScriptRuntime::Ref<System::String> message)
{
    // Only an empty reference is refused. A null message becomes an empty string, so the exception
    // is raised either way.
    if (arg.IsNull())
        ScriptRuntime::ThrowArgument(message.IsNull() ? std::string() : message->ToUtf8());
}

ScriptRuntime::Ref<Object> Object::Instantiate(ScriptRuntime::Ref<Object> original)
{
    CheckNullArgument(original, SCRIPT_STR("The Object you want to instantiate is null."));
    ScriptRuntime::Ref<Object> clone = ObjectCpp::ObjectResult(ObjectCpp::s_CloneSingle.Get()(original.Get()));
    // This test is also true for a clone that came back as a wrapper with no native object, which
    // is the case the message describes. An IsNull() test would let that clone through to the
    // caller.
    if (clone == nullptr)
        RaiseEngineException("Instantiate failed because the clone was destroyed during creation. This can happen if "
                             "DestroyImmediate is called in MonoBehaviour.Awake.");
    return clone;
}

ScriptRuntime::Ref<Object> Object::Instantiate(ScriptRuntime::Ref<Object> original, Vector3 position,
                                               Quaternion rotation)
{
    CheckNullArgument(original, SCRIPT_STR("The Object you want to instantiate is null."));
    // The casts reinterpret the script values in place as engine types, relying on the size checks
    // at the top. Both are by-value parameters, so the addresses stay valid for the whole call.
    ScriptRuntime::Ref<Object> clone = ObjectCpp::ObjectResult(ObjectCpp::s_InstantiateSingle.Get()(
        original.Get(), reinterpret_cast<const Vector3f*>(&position), reinterpret_cast<const Quaternionf*>(&rotation)));
    if (clone == nullptr)
        RaiseEngineException("Instantiate failed because the clone was destroyed during creation. This can happen if "
                             "DestroyImmediate is called in MonoBehaviour.Awake.");
    return clone;
}

ScriptRuntime::Ref<Object> Object::Instantiate(ScriptRuntime::Ref<Object> original, Vector3 position,
                                               Quaternion rotation, ScriptRuntime::Ref<Transform> parent)
{
    ScriptRuntime::Ref<Object> parentObject = ScriptRuntime::Ref<Object>::FromObject(parent.GetObject());
    // A destroyed parent counts as null here, so the clone is then made without a parent rather
    // than failing. The overload called does its own argument check.
    if (parentObject == nullptr)
        return Instantiate(original, position, rotation);
    CheckNullArgument(original, SCRIPT_STR("The Object you want to instantiate is null."));
    ScriptRuntime::Ref<Object> clone = ObjectCpp::ObjectResult(ObjectCpp::s_InstantiateWithParent.Get()(
        original.Get(), parentObject.Get(), reinterpret_cast<const Vector3f*>(&position),
        reinterpret_cast<const Quaternionf*>(&rotation)));
    if (clone == nullptr)
        RaiseEngineException("Instantiate failed because the clone was destroyed during creation. This can happen if "
                             "DestroyImmediate is called in MonoBehaviour.Awake.");
    return clone;
}

void Object::Destroy(ScriptRuntime::Ref<Object> obj, float t)
{
    // Note() follows at once, whatever t is; it does not wait for the time given.
    ObjectCpp::s_Destroy.Get()(obj.Get(), t);
    ComponentChanges::Note();
}

void Object::Destroy(ScriptRuntime::Ref<Object> obj)
{
    Destroy(obj, 0.0f);
}

void Object::DestroyImmediate(ScriptRuntime::Ref<Object> obj, bool allowDestroyingAssets)
{
    // Before and after: the destroyed components' own callbacks run in between.
    ComponentChanges::Note();
    ObjectCpp::s_DestroyImmediate.Get()(obj.Get(), allowDestroyingAssets);
    ComponentChanges::Note();
}

void Object::DestroyImmediate(ScriptRuntime::Ref<Object> obj)
{
    // Assets are excluded by default; destroying one takes the two-argument form with true.
    DestroyImmediate(obj, false);
}

void Object::DontDestroyOnLoad(ScriptRuntime::Ref<Object> target)
{
    ObjectCpp::s_DontDestroyOnLoad.Get()(target.Get());
}

ScriptRuntime::Ref<System::Array<Object>> Object::FindObjectsOfType(ScriptRuntime::Ref<System::Type> type)
{
    ScriptingArrayPtr found = ObjectCpp::s_FindObjectsOfType.Get()(type.Get());
    // The engine's array pointer is viewed as a script object and then as a typed array; the
    // elements are not copied one by one.
    return ScriptRuntime::Ref<System::Array<Object>>::FromObject(reinterpret_cast<System::Object*>(found));
}

// Runs the full search and keeps only the first element, so it costs as much as FindObjectsOfType.
// A null or empty array gives an empty reference.
ScriptRuntime::Ref<Object> Object::FindObjectOfType(ScriptRuntime::Ref<System::Type> type)
{
    ScriptRuntime::Ref<System::Array<Object>> found = FindObjectsOfType(type);
    if (found.IsNull() || found->Length() == 0)
        return ScriptRuntime::Ref<Object>();
    return (*found)[0];
}

ScriptRuntime::Ref<Object> Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return ObjectCpp::ObjectResult(ObjectCpp::s_FindObjectFromInstanceID.Get()(instanceID));
}
} // namespace QuarnEngine
