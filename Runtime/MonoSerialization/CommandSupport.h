#pragma once
// Pieces every backend's command family shares: the rows' memory types, the callback invocation, the
// native values behind AnimationCurve, Gradient and RectOffset objects, and the "PPtr<$Name>" type
// names. Include only from the command files.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/MonoSerialization/GUIStyleLayout.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/MonoSerialization/ManagedMemoryAccess.h"
#include "Runtime/MonoSerialization/ManagedReferenceRegistry.h"
#include "Runtime/MonoSerialization/StoredValueForms.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/GradientTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <type_traits>

// The rows whose values lie in managed memory in their stored layout, with the memory type of each
// and whether the row has a fixed-buffer command: X(row, memory type, has fixed buffer).
#define QUARN_RAW_TRAITS_ROWS(X)                                                                                       \
    X(Int32, int32_t, true)                                                                                            \
    X(Boolean, uint8_t, true)                                                                                          \
    X(Single, float, true)                                                                                             \
    X(Vector3, Vector3f, false)                                                                                        \
    X(Vector3Int, Int3Storage, false)                                                                                  \
    X(Vector2, Vector2f, false)                                                                                        \
    X(Vector2Int, Int2Storage, false)                                                                                  \
    X(Quaternion, Quaternionf, false)                                                                                  \
    X(Color, ColorRGBAf, false)                                                                                        \
    X(Bounds, StoredAABB, false)                                                                                       \
    X(BoundsInt, StoredBoundsInt, false)                                                                               \
    X(Byte, uint8_t, true)                                                                                             \
    X(Int16, int16_t, true)                                                                                            \
    X(Int64, int64_t, true)                                                                                            \
    X(Char, uint16_t, true)                                                                                            \
    X(Vector4, Vector4f, false)                                                                                        \
    X(Rect, Rectf, false)                                                                                              \
    X(RectInt, StoredRectInt, false)                                                                                   \
    X(Matrix4x4, Matrix4x4f, false)                                                                                    \
    X(Color32, StoredColor32, false)                                                                                   \
    X(LayerMask, StoredBitField, false)                                                                                \
    X(PropertyName, StoredPropertyName, false)                                                                         \
    X(SphericalHarmonicsL2, StoredSphericalHarmonicsL2, false)                                                         \
    X(SByte, int8_t, true)                                                                                             \
    X(UInt16, uint16_t, true)                                                                                          \
    X(UInt32, uint32_t, true)                                                                                          \
    X(UInt64, uint64_t, true)                                                                                          \
    X(Double, double, true)

// The rows carried by a native engine value behind a script object: X(row, native type).
#define QUARN_NATIVE_TRAITS_ROWS(X)                                                                                    \
    X(AnimationCurve, ::AnimationCurve)                                                                                \
    X(Gradient, ::Gradient)                                                                                            \
    X(RectOffset, ::RectOffset)

namespace CommandSupport
{
// 1- and 2-byte values are followed by padding to 4 in the streamed forms.
template <class T> constexpr bool kAlignsAfter = std::is_arithmetic_v<T> && sizeof(T) < 4;

// The native value behind a wrapper object (its first field).
template <class N> N* NativeOf(ScriptingObjectPtr wrapper)
{
    return ScriptingObjectWithIntPtrField<N>(wrapper).GetPtr();
}

// Calls a serialization callback on the context's target: the object, or a value's inline storage.
void InvokeCallback(const SerializationCommand& command, const SerializationCommandContext& context);

// "PPtr<$" + the class name + ">": the type name of an engine-object reference field.
struct ReferenceTypeName
{
    explicit ReferenceTypeName(ScriptingClassPtr klass);
    const char* c_str() const { return m_Text.c_str(); }
    core::string m_Text{kMemTempAlloc};
};

// The element storage of an array info (null when there is no array).
inline uint8_t* ElementData(const ArrayInfo& info, int32_t elementSize)
{
    return info.array != nullptr ? ManagedArrayElement(info.array, elementSize, 0) : nullptr;
}

// A null array of a nested-class element count: the element size for the elements' class.
int32_t ElementSize(ScriptingClassPtr elementClass);

// A new managed string from UTF-8 text (owned by the deferred-release list until stored).
ScriptingObjectPtr StringObject(const core::string& text);

// The GUI style's after-deserialize hook: its script method "InternalOnAfterDeserialize" (searched
// along the base classes); nothing for null or when the class has none.
void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style);

// Script values as engine values, for writers that transfer a field's whole value at once.
// The UTF-8 text of a script string; empty for null.
core::string ScriptStringToEngine(ScriptingObjectPtr string);
// One engine string per element of a string array (none without an array).
void ScriptStringArrayToEngine(const ArrayInfo& info, dynamic_array<core::string>& texts);
// The instance ID of each element of an array of engine objects; 0 for null elements.
void EngineObjectArrayToReferences(const ArrayInfo& info, dynamic_array<int32_t>& instanceIDs);

// The native value behind the object in a class-type field; a null field first gets a new object
// (default constructor), stored into it. Defaults when there is still no object.
template <class N> N ScriptObjectToNative(const SerializationCommandContext& context, const SerializationCommand& command)
{
    if (N* native = NativeOf<N>(NestedClassObject(context, command, true)))
        return *native;
    return N();
}
// The native values behind an array's objects, null elements at the defaults.
template <class N> void ScriptObjectArrayToNative(const ArrayInfo& info, dynamic_array<N>& values)
{
    const int32_t count = info.array != nullptr ? info.length : 0;
    values.clear();
    values.resize_initialized(static_cast<size_t>(count), N());
    for (int32_t i = 0; i < count; ++i)
    {
        if (N* native = NativeOf<N>(*ScriptingArrayGetObjectElementAddress(info.array, i)))
            values[static_cast<size_t>(i)] = *native;
    }
}

// Runs the list of key for object's class (the cached one, else one built for this use) over object,
// with context's transfer; sets context's target and class. False for a null object or without a list.
bool RunTopLevelCommands(CommandListKey key, ScriptingObjectPtr object, SerializationCommandContext& context);

// The target a nested field's commands run on: a value field's inline storage, else the field's
// object (made when null); a value without a target gets a boxed instance of its own.
SerializationCommandContext NestedFieldTarget(const SerializationCommand& command,
                                              const SerializationCommandContext& context);

// The registry a backend carries.
template <class Transfer> ManagedReferenceRegistry* RegistryOf(Transfer& transfer)
{
    return static_cast<ManagedReferenceRegistry*>(transfer.GetManagedReferenceRegistry());
}
} // namespace CommandSupport
