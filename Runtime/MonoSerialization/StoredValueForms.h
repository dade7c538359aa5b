#pragma once
// The stored forms of the script value types that have no engine value type of their own: each has
// the memory layout of its script struct (so commands read and write it in place) and transfers the
// fields, type names and versions that script-field data uses. The rows that match an engine type
// (Vector3f, Quaternionf, ColorRGBAf, Rectf, Matrix4x4f...) use that type's own transfer.
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>

namespace StoredValueForms
{
template <class TransferFunction> void MarkCompact(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsGeneratingTypeTree())
        transfer.GetActiveNode().m_MetaFlag |= kMetaCompactValue;
}
} // namespace StoredValueForms

struct Int2Storage
{
    int32_t x = 0;
    int32_t y = 0;
    static const char* GetTypeString() { return "int2_storage"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        StoredValueForms::MarkCompact(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct Int3Storage
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    static const char* GetTypeString() { return "int3_storage"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        StoredValueForms::MarkCompact(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// Bounds: centre and extent.
struct StoredAABB
{
    Vector3f m_Center;
    Vector3f m_Extent;
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

struct StoredBoundsInt
{
    Int3Storage m_Position;
    Int3Storage m_Size;
    static const char* GetTypeString() { return "BoundsInt"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Size, "m_Size");
    }
};

struct StoredRectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    static const char* GetTypeString() { return "RectInt"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// Color32: one little-endian word, r in the low byte (version 2 of "ColorRGBA").
struct StoredColor32
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba", kMetaHidden);
    }
};

// LayerMask.
struct StoredBitField
{
    uint32_t m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kMetaBitFieldBits | kMetaHidden);
    }
};

// PropertyName: its id, stored as a "string" record holding the id, aligned after it.
struct StoredPropertyName
{
    int32_t id = 0;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = false; // every element aligns on its own
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};

struct StoredSphericalHarmonicsL2
{
    float sh[27] = {};
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class T> void Transfer(T& transfer)
    {
        static const char* const kNames[27] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};

// An engine-object reference inside an array: the instance ID, stored as a file ID and a path ID.
struct StoredObjectReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    static constexpr bool kMayHoldReferences = true;
    template <class T> void Transfer(T& transfer) { transfer.TransferReference(instanceID, false); }
};

static_assert(sizeof(StoredAABB) == 24 && sizeof(StoredBoundsInt) == 24 && sizeof(StoredRectInt) == 16 &&
                  sizeof(StoredSphericalHarmonicsL2) == 108 && sizeof(StoredColor32) == 4,
              "each stored form has its script struct's layout");
