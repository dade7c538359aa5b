// QuarnEngine.AnimationCurve's members, each through its native (Runtime/Export/AnimationCurveBindings.cpp),
// and QuarnEngine.Keyframe's constructors.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

namespace QuarnEngine
{
namespace AnimationCurveNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The method name is pasted into the signature type and also turned into text, so one spelling
// serves both. For Evaluate the string becomes
// "QuarnEngine.AnimationCurve::Evaluate(System.Single)".
#define QUARN_CURVE_NATIVE(variable, method, signature)                                                               \
    InternalCall<QuarnEngine_AnimationCurve__##method> variable("QuarnEngine.AnimationCurve::" #method signature)

QUARN_CURVE_NATIVE(s_Create, Internal_Create, "(QuarnEngine.Keyframe[])");
QUARN_CURVE_NATIVE(s_Equals, Internal_Equals, "(System.IntPtr)");
QUARN_CURVE_NATIVE(s_Evaluate, Evaluate, "(System.Single)");
QUARN_CURVE_NATIVE(s_AddKey, AddKey_Internal_Injected, "(QuarnEngine.Keyframe&)");
QUARN_CURVE_NATIVE(s_GetLength, get_length, "()");
QUARN_CURVE_NATIVE(s_SetKeys, SetKeys, "(QuarnEngine.Keyframe[])");
QUARN_CURVE_NATIVE(s_GetKey, GetKey_Injected, "(System.Int32,QuarnEngine.Keyframe&)");
QUARN_CURVE_NATIVE(s_GetKeys, GetKeys, "()");
QUARN_CURVE_NATIVE(s_GetPreWrapMode, get_preWrapMode, "()");
QUARN_CURVE_NATIVE(s_SetPreWrapMode, set_preWrapMode, "(QuarnEngine.WrapMode)");
QUARN_CURVE_NATIVE(s_GetPostWrapMode, get_postWrapMode, "()");
QUARN_CURVE_NATIVE(s_SetPostWrapMode, set_postWrapMode, "(QuarnEngine.WrapMode)");

#undef QUARN_CURVE_NATIVE

// The script key is the engine key, byte for byte.
const ::Keyframe* Raw(const Keyframe& key)
{
    // The cast checks nothing: a field added or moved in only one of the two key types would make
    // the natives read and write the wrong fields.
    return reinterpret_cast<const ::Keyframe*>(&key);
}
::Keyframe* Raw(Keyframe& key)
{
    return reinterpret_cast<::Keyframe*>(&key);
}

// A null reference goes to the native as a null array instead of being dereferenced here.
ScriptingArrayPtr ArrayOf(const ScriptRuntime::Ref<System::Array<Keyframe>>& keys)
{
    return keys.IsNull() ? nullptr : keys->Object();
}

// The curve of one key, or of two with these slopes (every other field 0).
ScriptRuntime::Ref<AnimationCurve> CurveBetween(float timeStart, float valueStart, float timeEnd, float valueEnd,
                                                float slope)
{
    // Exact comparison: with equal times the curve gets just the start key, and valueEnd is
    // dropped.
    const bool single = timeStart == timeEnd;
    ScriptRuntime::Ref<System::Array<Keyframe>> keys = System::Array<Keyframe>::New(single ? 1 : 2);
    (*keys)[0].Ctor(timeStart, valueStart, 0.0f, slope);
    // For a single key this second call overwrites the outgoing slope set above, leaving both
    // slopes 0.
    if (single)
        (*keys)[0].Ctor(timeStart, valueStart);
    else
        (*keys)[1].Ctor(timeEnd, valueEnd, slope, 0.0f);
    return ScriptRuntime::New<AnimationCurve>(keys);
}
} // namespace AnimationCurveNatives

using AnimationCurveNatives::Raw;
using ScriptRuntime::Ref;

void Keyframe::Ctor(float time, float value)
{
    Ctor(time, value, 0.0f, 0.0f);
}

void Keyframe::Ctor(float time, float value, float inSlope, float outSlope)
{
    m_Time = time;
    m_Value = value;
    m_InSlope = inSlope;
    m_OutSlope = outSlope;
    m_WeightedMode = 0;
    m_InWeight = 0.0f;
    m_OutWeight = 0.0f;
}

void AnimationCurve::Ctor(Ref<System::Array<Keyframe>> keys)
{
    // The base part is constructed first, then m_Ptr receives the native curve that the equality
    // and hash methods below work on.
    System::Object::Ctor();
    m_Ptr = AnimationCurveNatives::s_Create(AnimationCurveNatives::ArrayOf(keys));
}

float AnimationCurve::Evaluate(float time)
{
    return AnimationCurveNatives::s_Evaluate(this, time);
}

Ref<System::Array<Keyframe>> AnimationCurve::get_keys()
{
    return GetKeys();
}

Ref<System::Array<Keyframe>> AnimationCurve::GetKeys()
{
    return Ref<System::Array<Keyframe>>::FromObject(AnimationCurveNatives::s_GetKeys(this));
}

void AnimationCurve::set_keys(Ref<System::Array<Keyframe>> keys)
{
    SetKeys(keys);
}

void AnimationCurve::SetKeys(Ref<System::Array<Keyframe>> keys)
{
    AnimationCurveNatives::s_SetKeys(this, AnimationCurveNatives::ArrayOf(keys));
}

int32_t AnimationCurve::AddKey(Keyframe key)
{
    // The pointer refers to this call's own copy of the key; the native's result is returned
    // unchanged.
    return AnimationCurveNatives::s_AddKey(this, Raw(key));
}

Keyframe AnimationCurve::get_Item(int32_t index)
{
    return GetKey(index);
}

Keyframe AnimationCurve::GetKey(int32_t index)
{
    // The native fills this zeroed local through the pointer. The caller gets a copy, so editing
    // it leaves the curve as it was.
    Keyframe key{};
    AnimationCurveNatives::s_GetKey(this, index, Raw(key));
    return key;
}

int32_t AnimationCurve::get_length()
{
    return AnimationCurveNatives::s_GetLength(this);
}

WrapMode AnimationCurve::get_preWrapMode()
{
    return static_cast<WrapMode>(AnimationCurveNatives::s_GetPreWrapMode(this));
}

void AnimationCurve::set_preWrapMode(WrapMode value)
{
    AnimationCurveNatives::s_SetPreWrapMode(this, static_cast<int32_t>(value));
}

WrapMode AnimationCurve::get_postWrapMode()
{
    return static_cast<WrapMode>(AnimationCurveNatives::s_GetPostWrapMode(this));
}

void AnimationCurve::set_postWrapMode(WrapMode value)
{
    AnimationCurveNatives::s_SetPostWrapMode(this, static_cast<int32_t>(value));
}

Ref<AnimationCurve> AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // The test avoids a division by zero and matches the one in CurveBetween. Linear(0, 1, 2, 5)
    // gives slope (5 - 1) / (2 - 0) = 2, hence keys (0, 1) leaving with slope 2 and (2, 5)
    // arriving with slope 2.
    const float slope = timeStart == timeEnd ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurveNatives::CurveBetween(timeStart, valueStart, timeEnd, valueEnd, slope);
}

Ref<AnimationCurve> AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Slope 0 makes the curve leave the first key and reach the last one flat.
    return AnimationCurveNatives::CurveBetween(timeStart, valueStart, timeEnd, valueEnd, 0.0f);
}

bool AnimationCurve::Equals(System::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // The classes must be identical, which also makes the cast below valid; an object of a derived
    // class is unequal.
    if (other->GetClass() != GetClass())
        return false;
    // The cast selects the typed overload; without it this method would call itself endlessly.
    return Equals(static_cast<AnimationCurve*>(other));
}

bool AnimationCurve::Equals(AnimationCurve* other)
{
    if (other == nullptr)
        return false;
    // Two wrappers around one native curve are equal without asking the native.
    if (other == this || other->m_Ptr == m_Ptr)
        return true;
    // The native takes the other curve's m_Ptr, not its wrapper.
    return AnimationCurveNatives::s_Equals(this, other->m_Ptr);
}

int32_t AnimationCurve::GetHashCode()
{
    const uint64_t bits = reinterpret_cast<uintptr_t>(m_Ptr);
    // Folds the high half of the pointer into the low half, so the hash follows the native curve's
    // address and not its keys. For 0x0000000200000005 the result is 5 ^ 2 = 7. Widening to 64
    // bits first keeps the shift by 32 valid where pointers are 32 bits wide.
    return static_cast<int32_t>(bits ^ (bits >> 32));
}
} // namespace QuarnEngine
