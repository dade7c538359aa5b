// The natives of the script class QuarnEngine.AnimationCurve: creating, destroying, comparing, editing
// and evaluating the engine curve behind a script curve's first field. Keys cross as the engine's
// 28-byte float keys, wrap modes in the script numbering (the curve converts them). Any thread that
// owns the curve.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace AnimationCurveBindingsCpp
{
// The receiver's curve; a null receiver or one without a curve raises.
AnimationCurve& Self(ScriptingObjectPtr self)
{
    AnimationCurve* curve = ScriptingObjectWithIntPtrField<AnimationCurve>(self).GetPtr();
    if (curve == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *curve;
}

const Keyframe* KeysOf(ScriptingArrayPtr keys)
{
    return keys == nullptr ? nullptr : static_cast<const Keyframe*>(ScriptingArrayGetElementAddress(keys, sizeof(Keyframe), 0));
}
} // namespace AnimationCurveBindingsCpp

namespace AnimationCurveBindings
{
using AnimationCurveBindingsCpp::KeysOf;
using AnimationCurveBindingsCpp::Self;

void* Internal_Create(ScriptingArrayPtr keys)
{
    return AnimationCurve::CreateFromKeys(KeysOf(keys), static_cast<size_t>(ScriptingArrayLength(keys)));
}

void Internal_Destroy(void* curve)
{
    if (curve != nullptr)
        AnimationCurve::DestroyCreatedCurve(static_cast<AnimationCurve*>(curve));
}

bool Internal_Equals(ScriptingObjectPtr self, void* other)
{
    void* own = ScriptingObjectWithIntPtrField<AnimationCurve>(self).GetPtr();
    if (own == other)
        return true;
    if (own == nullptr || other == nullptr)
        return false;
    return *static_cast<AnimationCurve*>(own) == *static_cast<AnimationCurve*>(other);
}

float Evaluate(ScriptingObjectPtr self, float time)
{
    return Self(self).Evaluate(time);
}

int32_t AddKey_Internal_Injected(ScriptingObjectPtr self, const Keyframe* key)
{
    return Self(self).AddKey(*key);
}

int32_t get_length(ScriptingObjectPtr self)
{
    return Self(self).GetKeyCount();
}

// Keys of equal time are all kept, in no fixed order.
void SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve& curve = Self(self);
    curve.Assign(KeysOf(keys), static_cast<size_t>(ScriptingArrayLength(keys)));
    curve.Sort();
}

// Out of range: the engine's default key is written, then "GetKey" is raised.
void GetKey_Injected(ScriptingObjectPtr self, int32_t index, Keyframe* key)
{
    const AnimationCurve& curve = Self(self);
    if (index < 0 || index >= curve.GetKeyCount())
    {
        *key = Keyframe();
        ScriptingRaiseIndexOutOfRangeException("GetKey");
    }
    *key = curve.GetKeys()[index];
}

ScriptingArrayPtr GetKeys(ScriptingObjectPtr self)
{
    const AnimationCurve& curve = Self(self);
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    ScriptingClassPtr keyClass = classes != nullptr ? classes->keyframe : nullptr;
    if (keyClass == nullptr)
        ScriptingRaiseException(
            ScriptingCreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
    const int32_t count = curve.GetKeyCount();
    ScriptingArrayPtr array = ScriptingArrayNew(keyClass, sizeof(Keyframe), count);
    for (int32_t i = 0; i < count; ++i)
        *static_cast<Keyframe*>(ScriptingArrayGetElementAddress(array, sizeof(Keyframe), i)) = curve.GetKeys()[i];
    return array;
}

int32_t get_preWrapMode(ScriptingObjectPtr self)
{
    return Self(self).GetPreWrapMode();
}

void set_preWrapMode(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetPreWrapMode(value);
}

int32_t get_postWrapMode(ScriptingObjectPtr self)
{
    return Self(self).GetPostWrapMode();
}

void set_postWrapMode(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetPostWrapMode(value);
}
} // namespace AnimationCurveBindings
