#pragma once
// An animation clip's editable curves by kind: rotation curves (quaternion keys), Euler, position
// and scale curves (three-component keys), float curves (one animated property each) and
// object-reference curves (keys that switch a reference), each with the transform path it animates
// relative to the animated root ("" for the root). Their stored forms list the curve first, then
// the names; a float or reference curve names its component class by persistent class ID ("Type*",
// -1 for none). Main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace AnimationClipCurvesDetail
{
// Stored as the persistent class ID ("Type*"): -1 for none; an ID no class of this build has reads
// as the type registry's placeholder for it.
template <class TransferFunction> void TransferClassID(TransferFunction& transfer, const TypeRecord*& type)
{
    int32_t classID = type != nullptr ? type->classID : -1;
    transfer.TransferWithTypeString(classID, "classID", "Type*");
    if constexpr (TransferFunction::IsReadingAny())
    {
        type = nullptr;
        if (classID != -1 && GetTypeManagerPtr() != nullptr)
        {
            type = GetTypeManagerPtr()->FindTypeByClassID(classID);
            if (type == nullptr)
                type = GetTypeManagerPtr()->GetOrCreatePlaceholderType(classID);
        }
    }
}

// What a float and a reference curve store after their keys: "attribute", "path", "classID", "script".
template <class TransferFunction, class Curve> void TransferBinding(TransferFunction& transfer, Curve& curve)
{
    transfer.Transfer(curve.attribute, "attribute");
    transfer.Transfer(curve.path, "path");
    TransferClassID(transfer, curve.classID);
    transfer.Transfer(curve.script, "script");
}
} // namespace AnimationClipCurvesDetail

struct QuaternionCurve
{
    core::string path{kMemAnimation};
    AnimationCurveTpl<Quaternionf> curve{kMemAnimation};

    static const char* GetTypeString() { return "QuaternionCurve"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct Vector3Curve
{
    core::string path{kMemAnimation};
    AnimationCurveTpl<Vector3f> curve{kMemAnimation};

    static const char* GetTypeString() { return "Vector3Curve"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    core::string path{kMemAnimation};
    core::string attribute{kMemAnimation};
    const TypeRecord* classID = nullptr;
    PPtr<MonoScript> script;
    AnimationCurveTpl<float> curve{kMemAnimation};

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            transfer.Transfer(script, "script");
        else
        {
            transfer.Transfer(curve, "curve");
            AnimationClipCurvesDetail::TransferBinding(transfer, *this);
        }
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    core::string path{kMemAnimation};
    core::string attribute{kMemAnimation};
    const TypeRecord* classID = nullptr;
    PPtr<MonoScript> script;
    dynamic_array<PPtrKeyframe> curve{kMemAnimation};

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        if constexpr (TransferFunction::IsRemapping())
            transfer.Transfer(script, "script");
        else
            AnimationClipCurvesDetail::TransferBinding(transfer, *this);
    }
};
