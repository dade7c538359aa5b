#pragma once
// Transfers of animation curves and their keys. A curve (version 2) stores "m_Curve", its keys as a
// "vector" of "Keyframe" (version 3: "time", "value", "inSlope", "outSlope", "weightedMode",
// "inWeight", "outWeight"), then "m_PreInfinity", "m_PostInfinity" and "m_RotationOrder" as "int".
// Reading a curve invalidates its evaluation caches, which described the old keys.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Keyframe.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

template <class T> struct TransferValueTraits<KeyframeTpl<T>> : DefaultTransferTraits<KeyframeTpl<T>>
{
    static constexpr bool kMayHoldReferences = false;
    // Seven stored fields in member order, without padding (Keyframe.h asserts the sizes).
    static constexpr bool kIsMemcpyable = sizeof(KeyframeTpl<T>) == 4 * sizeof(T) + 2 * sizeof(float);
    static constexpr size_t kMinimumStoredSize = sizeof(KeyframeTpl<T>);
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> static void Transfer(KeyframeTpl<T>& key, TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
        transfer.Transfer(key.weightedMode, "weightedMode");
        transfer.Transfer(key.inWeight, "inWeight");
        transfer.Transfer(key.outWeight, "outWeight");
    }
};

template <class T> struct TransferValueTraits<AnimationCurveTpl<T>> : DefaultTransferTraits<AnimationCurveTpl<T>>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return CommonTypeName("AnimationCurve"); }
    template <class TransferFunction> static void Transfer(AnimationCurveTpl<T>& curve, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(curve.m_Curve, CommonTypeName("m_Curve"), kMetaHidden);
        transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity", kMetaHidden);
        transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity", kMetaHidden);
        transfer.Transfer(curve.m_RotationOrder, "m_RotationOrder", kMetaHidden);
        if constexpr (TransferFunction::IsReadingAny())
            curve.InvalidateCaches();
    }
};
