#pragma once
// Transfers of the math value types: vectors, quaternions and colours are stored as their floats in
// field order ("x", "y", "z", "w"; "r", "g", "b", "a") and flagged as compact values in type trees;
// 32-bit colours as one "rgba" word ("unsigned int", r in the low byte);
// matrices as their 16 floats row by row ("e00", "e01", ... "e33"), whatever the column-major
// memory order. The streamed backends copy the compact types whole, since their memory layout is
// their stored layout.
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <bit>

namespace MathTransferDetail
{
template <class T, size_t kCount> struct CompactFloatsTraits : DefaultTransferTraits<T>
{
    static_assert(sizeof(T) == kCount * sizeof(float), "stored as its floats, without padding");
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    static constexpr size_t kMinimumStoredSize = sizeof(T);

    template <class TransferFunction>
    static void TransferFloats(T& value, TransferFunction& transfer, float* const (&fields)[kCount],
                               const char* const (&names)[kCount], FieldMetaFlags fieldFlags)
    {
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
            transfer.TransferScalar(value);
        else
        {
            if constexpr (TransferFunction::IsGeneratingTypeTree())
                transfer.GetActiveNode().m_MetaFlag |= kMetaCompactValue;
            for (size_t i = 0; i < kCount; ++i)
                transfer.Transfer(*fields[i], names[i], fieldFlags);
        }
    }
};
} // namespace MathTransferDetail

template <> struct TransferValueTraits<Vector2f> : MathTransferDetail::CompactFloatsTraits<Vector2f, 2>
{
    static const char* GetTypeString() { return CommonTypeName("Vector2f"); }
    template <class TransferFunction> static void Transfer(Vector2f& value, TransferFunction& transfer)
    {
        TransferFloats(value, transfer, {&value.x, &value.y}, {"x", "y"}, kNoMetaFlags);
    }
};

template <> struct TransferValueTraits<Vector3f> : MathTransferDetail::CompactFloatsTraits<Vector3f, 3>
{
    static const char* GetTypeString() { return CommonTypeName("Vector3f"); }
    template <class TransferFunction> static void Transfer(Vector3f& value, TransferFunction& transfer)
    {
        TransferFloats(value, transfer, {&value.x, &value.y, &value.z}, {"x", "y", "z"}, kNoMetaFlags);
    }
};

template <> struct TransferValueTraits<Vector4f> : MathTransferDetail::CompactFloatsTraits<Vector4f, 4>
{
    static const char* GetTypeString() { return CommonTypeName("Vector4f"); }
    template <class TransferFunction> static void Transfer(Vector4f& value, TransferFunction& transfer)
    {
        TransferFloats(value, transfer, {&value.x, &value.y, &value.z, &value.w}, {"x", "y", "z", "w"},
                       kNoMetaFlags);
    }
};

template <> struct TransferValueTraits<Quaternionf> : MathTransferDetail::CompactFloatsTraits<Quaternionf, 4>
{
    static const char* GetTypeString() { return CommonTypeName("Quaternionf"); }
    template <class TransferFunction> static void Transfer(Quaternionf& value, TransferFunction& transfer)
    {
        TransferFloats(value, transfer, {&value.x, &value.y, &value.z, &value.w}, {"x", "y", "z", "w"},
                       kNoMetaFlags);
    }
};

template <> struct TransferValueTraits<ColorRGBAf> : MathTransferDetail::CompactFloatsTraits<ColorRGBAf, 4>
{
    static const char* GetTypeString() { return CommonTypeName("ColorRGBA"); }
    template <class TransferFunction> static void Transfer(ColorRGBAf& value, TransferFunction& transfer)
    {
        TransferFloats(value, transfer, {&value.r, &value.g, &value.b, &value.a}, {"r", "g", "b", "a"}, kMetaHidden);
    }
};

template <> struct TransferValueTraits<Matrix4x4f> : DefaultTransferTraits<Matrix4x4f>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 64;
    static const char* GetTypeString() { return CommonTypeName("Matrix4x4f"); }
    template <class TransferFunction> static void Transfer(Matrix4x4f& value, TransferFunction& transfer)
    {
        static const char* const kNames[4][4] = {{"e00", "e01", "e02", "e03"},
                                                 {"e10", "e11", "e12", "e13"},
                                                 {"e20", "e21", "e22", "e23"},
                                                 {"e30", "e31", "e32", "e33"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(value.Get(row, column), kNames[row][column]);
    }
};

template <> struct TransferValueTraits<ColorRGBA32> : DefaultTransferTraits<ColorRGBA32>
{
    static constexpr bool kMayHoldReferences = false;
    // In memory r, g, b, a: the little-endian word the streamed form holds on this machine.
    static constexpr bool kIsMemcpyable = std::endian::native == std::endian::little;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("ColorRGBA"); }
    template <class TransferFunction> static void Transfer(ColorRGBA32& value, TransferFunction& transfer)
    {
        uint32_t word = value.GetUInt32();
        transfer.Transfer(word, "rgba");
        if constexpr (TransferFunction::IsReadingAny())
            value = ColorRGBA32(static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24));
    }
};

// A rectangle: "x", "y", "width", "height"; its layout is version 2 of the type.
template <> struct TransferValueTraits<Rectf> : DefaultTransferTraits<Rectf>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    static constexpr size_t kMinimumStoredSize = 16;
    static const char* GetTypeString() { return CommonTypeName("Rectf"); }
    template <class TransferFunction> static void Transfer(Rectf& value, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
            transfer.TransferScalar(value);
        else
        {
            transfer.Transfer(value.x, "x");
            transfer.Transfer(value.y, "y");
            transfer.Transfer(value.width, "width");
            transfer.Transfer(value.height, "height");
        }
    }
};
