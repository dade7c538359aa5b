#pragma once
// Transfer of gradients (version 2): "key0" to "key7" as "ColorRGBA", "ctime0" to "ctime7" and
// "atime0" to "atime7" as "UInt16", "m_Mode" as "int", "m_NumColorKeys" and "m_NumAlphaKeys" as
// "UInt8", then padding to 4. Version 1 stored the keys as byte colours. After reading, key counts
// are kept within the eight stored keys and fewer than two keys become two.
#include "Runtime/Math/Gradient.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <iterator>

// A colour stored as four bytes (the data of version 1 gradients and colour values), read into its
// float form by dividing each byte by 255; absent, the colour stays as it was.
template <class TransferFunction>
void TransferByteColor(ColorRGBAf& color, const char* name, TransferFunction& transfer)
{
    ColorRGBA32 stored = ToColorRGBA32(color);
    transfer.Transfer(stored, name, kMetaHidden);
    if constexpr (TransferFunction::IsSafeReading())
        if (!transfer.DidReadLastField())
            return;
    color = ColorRGBAf(stored.r / 255.0f, stored.g / 255.0f, stored.b / 255.0f, stored.a / 255.0f);
}

template <> struct TransferValueTraits<Gradient> : DefaultTransferTraits<Gradient>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return CommonTypeName("Gradient"); }
    template <class TransferFunction> static void Transfer(Gradient& gradient, TransferFunction& transfer)
    {
        static const char* const kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                      "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3",
                                                      "atime4", "atime5", "atime6", "atime7"};
        static_assert(std::size(kKeyNames) == Gradient::kMaxKeys);

        transfer.SetVersion(2);
        if (transfer.IsVersionAtMost(1))
        {
            // Version 1 stored the keys as bytes; an absent key keeps its current colour.
            for (int i = 0; i < Gradient::kMaxKeys; ++i)
                TransferByteColor(gradient.m_Keys[i], kKeyNames[i], transfer);
        }
        else
        {
            for (int i = 0; i < Gradient::kMaxKeys; ++i)
                transfer.Transfer(gradient.m_Keys[i], kKeyNames[i], kMetaHidden);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.m_ColorKeyTimes[i], kColorTimeNames[i], kMetaHidden);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.m_AlphaKeyTimes[i], kAlphaTimeNames[i], kMetaHidden);
        transfer.Transfer(gradient.m_Mode, "m_Mode", kMetaHidden);
        transfer.Transfer(gradient.m_NumColorKeys, "m_NumColorKeys", kMetaHidden);
        transfer.Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHidden);
        transfer.Align();
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Counts past the eight stored keys only come from damaged data; evaluation must never
            // index past the arrays.
            if (gradient.m_NumColorKeys > Gradient::kMaxKeys)
                gradient.m_NumColorKeys = Gradient::kMaxKeys;
            if (gradient.m_NumAlphaKeys > Gradient::kMaxKeys)
                gradient.m_NumAlphaKeys = Gradient::kMaxKeys;
            gradient.ValidateColorKeys();
            gradient.ValidateAlphaKeys();
        }
    }
};
