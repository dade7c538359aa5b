#pragma once
// What each value of a clip constant animates (GenericBinding: the transform path and property by
// hash, the component class, the script, whether it switches object references) with the table of
// objects that reference curves choose from; and the clip's events. Main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AnimatorClipInfo;
struct AnimatorStateInfo;

// The animator's persistent class ID: a curve or binding of this class animates the animator itself
// (its parameters, root motion and muscles), which the clips and bindings below the animator's class
// tell apart by this number.
constexpr int32_t kAnimatorClassID = 95;

inline bool IsAnimatorClass(const TypeRecord* type)
{
    return type != nullptr && type->classID == kAnimatorClassID;
}

struct GenericBinding
{
    uint32_t path = 0;      // hash of the transform path below the animated root, 0 for the root
    uint32_t attribute = 0; // hash or identifier of the property
    PPtr<Object> script;
    int32_t typeID = -1; // persistent class ID of the animated component class
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0; // the values index the binding constant's pptrCurveMapping
    // An integer or enumeration property: set when the binding is generated, never stored.
    uint8_t isIntegerCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
    // Empties both arrays and frees their buffers.
    void Clear()
    {
        genericBindings.clear_dealloc();
        pptrCurveMapping.clear_dealloc();
    }
};

// At its time in seconds, the named script function is called on the animated object's script
// components with one of the parameters.
struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName{kMemAnimation};
    core::string data{kMemAnimation};
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Set only while the event is delivered to one receiver (not stored): the legacy animation state
    // that sends it, or the animator's state and clip information.
    const void* stateSender = nullptr;
    const AnimatorStateInfo* animatorStateInfo = nullptr;
    const AnimatorClipInfo* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        else
        {
            transfer.Transfer(time, "time");
            transfer.Transfer(functionName, "functionName");
            transfer.Transfer(data, "data");
            transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
            transfer.Transfer(floatParameter, "floatParameter");
            transfer.Transfer(intParameter, "intParameter");
            transfer.Transfer(messageOptions, "messageOptions");
        }
    }
};

inline constexpr int16_t kGenericBindingVersion = 2;

template <class TransferFunction> void GenericBinding::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kGenericBindingVersion);
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(script, "script");
        return;
    }
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    bool converted = false;
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (transfer.IsVersionAtMost(1))
        {
            // Older data named the class by a type field; the class ID it holds is the same number.
            // Without the field the binding keeps the type it had.
            int32_t classID = typeID;
            transfer.TransferWithTypeString(classID, "classID", "Type*");
            typeID = classID;
            converted = true;
        }
    }
    if (!converted)
        transfer.Transfer(typeID, "typeID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}
