/*
 * Links script-defined playable assets to native graphs and finds script fields that animation can
 * drive. The asset functions turn an instance ID into a behaviour, check its class and invoke a
 * script method that answers through a pointer to a native local. ResolveFieldPath turns a dotted
 * name into a kind and a byte offset, and WriteAnimatedValue uses that pair to store a float
 * straight into the object's memory, so the path is resolved once and can be written many times.
 */
#include "Runtime/Director/Core/PlayableAssetUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace PlayableAssetUtilityCpp
{
constexpr float kBooleanThreshold = 0.001f;
constexpr uint8_t kScriptTypeValueType = 17;

// The asset's behaviour when the object is a playable asset, else null.
MonoBehaviour* PlayableAssetBehaviour(int32_t instanceID)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(InstanceIDToObject(instanceID));
    if (behaviour == nullptr)
        return nullptr;
    // Without loaded script assemblies there is no class to test against.
    const CoreScriptingClasses* classes = GetLoadedCoreScriptingClasses();
    ScriptingClassPtr klass = behaviour->GetManagedObjectClass();
    ScriptingClassPtr assetClass = classes != nullptr ? classes->playableAsset : nullptr;
    if (klass == nullptr || assetClass == nullptr || !ScriptingClassIsSubclassOf(klass, assetClass))
        return nullptr;
    return behaviour;
}

// The first field named `name` on the class or its bases below PlayableBehaviour and ScriptableObject.
ScriptingFieldPtr FindField(ScriptingClassPtr klass, std::string_view name)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    for (; klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        // Tested before the fields are listed, so the engine base classes' own fields can't be
        // found by name. As the walk starts at the most derived class, its field wins over one of
        // the same name in a base.
        if (klass == classes->playableBehaviour || klass == classes->scriptableObject)
            return nullptr;
        fields.clear();
        ScriptingClassGetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            // Static fields have no place inside the object, so an offset from the object's start
            // would mean nothing for them.
            if ((ScriptingFieldGetFlags(field) & kScriptingFieldStatic) == 0 && name == ScriptingFieldGetName(field))
                return field;
        }
    }
    return nullptr;
}
} // namespace PlayableAssetUtilityCpp

bool IsPlayableAsset(int32_t instanceID)
{
    return PlayableAssetUtilityCpp::PlayableAssetBehaviour(instanceID) != nullptr;
}

bool GetPlayableAssetDuration(int32_t instanceID, double& duration)
{
    MonoBehaviour* asset = PlayableAssetUtilityCpp::PlayableAssetBehaviour(instanceID);
    if (asset == nullptr)
        return false;
    ScriptingMethodPtr method = GetCoreScriptingClasses()->playableAssetInternal_GetPlayableAssetDuration;
    QUARN_FAIL_RETURN_IF(method == nullptr, false, "Could not find GetPlayableAssetDuration method");
    // The script method writes its answer through this address. If it writes nothing, for example
    // because it throws, the caller gets true with an infinite duration; the output parameter is
    // changed only when true is returned.
    double answer = std::numeric_limits<double>::infinity();
    ScriptingInvocation invocation(method);
    invocation.AddObject(asset->GetInstance());
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(&answer));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    duration = answer;
    return true;
}

PlayableHandle CreatePlayableFromAsset(int32_t instanceID, PlayableGraphHandle graph, GameObject* owner)
{
    // A dead graph handle is turned away before any script code runs.
    if (!graph.IsValid())
        return PlayableHandle{};
    MonoBehaviour* asset = PlayableAssetUtilityCpp::PlayableAssetBehaviour(instanceID);
    if (asset == nullptr)
        return PlayableHandle{};
    ScriptingMethodPtr method = GetCoreScriptingClasses()->playableAssetInternal_CreatePlayable;
    QUARN_FAIL_RETURN_IF(method == nullptr, PlayableHandle{}, "Could not find Create Playable method");
    ScriptingObjectPtr assetObject = asset->GetInstance();
    if (assetObject == nullptr)
        return PlayableHandle{};
    // Starts as the null handle and is filled by the script method through its address, so a call
    // that throws before writing yields null.
    PlayableHandle result{};
    ScriptingInvocation invocation(method);
    invocation.AddObject(assetObject);
    invocation.AddStruct(&graph);
    invocation.AddObject(owner != nullptr ? GetOrCreateScriptingWrapper(owner) : nullptr);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(&result));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // A handle that is already dead on return, such as one to a playable destroyed during the
    // call, is replaced by the null handle, so callers get either a usable handle or a plain null.
    return result.IsValid() ? result : PlayableHandle{};
}

bool ResolveFieldPath(const char* path, ScriptingObjectPtr object, ResolvedScriptField& field)
{
    using namespace PlayableAssetUtilityCpp;
    if (path == nullptr || object == nullptr)
        return false;
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    std::string_view rest(path);
    int32_t offset = 0;
    // Each round consumes one name of the path. The first field's offset counts from the object's
    // start, header included; deeper ones have the header taken off. Assuming a header of 16,
    // "a.b" with a at 24 and b reported at 20 gives 24 + (20 - 16) = 28.
    for (bool first = true;; first = false)
    {
        const size_t dot = rest.find('.');
        ScriptingFieldPtr found = FindField(klass, rest.substr(0, dot));
        if (found == nullptr)
            return false;
        // Offsets inside an inline value are reported as if the value were an object of its own.
        offset += ScriptingFieldGetOffset(found) - (first ? 0 : kScriptingObjectHeaderSize);
        ScriptingTypePtr type = ScriptingFieldGetType(found);
        if (dot == std::string_view::npos)
        {
            // The result is filled in even when the kind is not one that can be animated, so only
            // the return value tells whether the field may be used.
            field.m_Kind = ScriptingTypeGetKind(type);
            field.m_Offset = offset;
            field.m_Flag = 0;
            return field.m_Kind == kScriptFieldKindBoolean || field.m_Kind == kScriptFieldKindSingle ||
                   field.m_Kind == kScriptFieldKindDouble;
        }
        // A reference-type field holds a pointer, not the value: nothing below it is inline.
        if (ScriptingTypeGetKind(type) != kScriptTypeValueType)
            return false;
        klass = ScriptingTypeGetClass(type);
        rest = rest.substr(dot + 1);
    }
}

void WriteAnimatedValue(const ResolvedScriptField& field, void* objectMemory, float value)
{
    using PlayableAssetUtilityCpp::kBooleanThreshold;
    // The offset includes the object header, so objectMemory must be the start of the same object,
    // or one of the same class, that the path was resolved on. Neither null nor range is checked
    // here.
    char* slot = static_cast<char*>(objectMemory) + field.m_Offset;
    switch (field.m_Kind)
    {
    case kScriptFieldKindSingle:
        std::memcpy(slot, &value, sizeof value);
        break;
    case kScriptFieldKindDouble:
    {
        // Widened first because the field is eight bytes: copying the float's four would leave the
        // rest of the old value in place.
        const double wide = value;
        std::memcpy(slot, &wide, sizeof wide);
        break;
    }
    // Values from -0.001 to 0.001 count as false, so tiny curve residue does not switch the field
    // on; 0.5 and -1 both store 1, and NaN stores 0.
    case kScriptFieldKindBoolean:
        *reinterpret_cast<uint8_t*>(slot) = (value < -kBooleanThreshold || value > kBooleanThreshold) ? 1 : 0;
        break;
    default:
        break;
    }
}
