/*
 * Maps engine values to named JSON members, mostly through function templates that work with more
 * than one kind of reader. A reader's Transfer finds a member, takes its type name from
 * JSONReadTypeName and calls the matching JSONReadValue, which calls Transfer again for the
 * members below, so nested values unfold by recursion down to scalars. Shapes that changed over
 * time first declare their current version with SetVersion, and may then ask DataVersion what the
 * document holds. Arrays take the start value of each new element from JSONReadNewElement,
 * specialised at the end for two types.
 */
#pragma once
// The JSON shapes of the engine's value types as script fields hold them: each is an object whose
// members are read by name, absent members keeping their values. The class types (curve, gradient,
// rectangle offset) are read into a fresh native value by their field commands.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValueShapes.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/MonoSerialization/GUIStyleLayout.h"
#include "Runtime/MonoSerialization/StoredValueForms.h"

#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include <cstring>

// The shapes are written over any reader of named members (the JSON reader, the analytics
// configuration-tree reader): Reader offers Transfer with DidReadLastField, HasFlag, SetVersion and
// DataVersion. A reader with a shape of its own declares a plain overload for its type, which wins.
#define QUARN_JSON_TYPE_NAME(T, Name)                                                                                  \
    template <> struct JSONReadTypeName<T>                                                                             \
    {                                                                                                                  \
        static const char* Get() { return Name; }                                                                      \
    };
// Each entry replaces the general JSONReadTypeName, which would call T::GetTypeString(). The
// specialisations must be seen before the first Transfer of their type is instantiated. Names need
// not be unique: ColorRGBAf and StoredColor32 share "ColorRGBA" although their channels are read
// differently.
QUARN_JSON_TYPE_NAME(Vector2f, "Vector2f")
QUARN_JSON_TYPE_NAME(Vector3f, "Vector3f")
QUARN_JSON_TYPE_NAME(Vector4f, "Vector4f")
QUARN_JSON_TYPE_NAME(Quaternionf, "Quaternionf")
QUARN_JSON_TYPE_NAME(Int2Storage, "int2_storage")
QUARN_JSON_TYPE_NAME(Int3Storage, "int3_storage")
QUARN_JSON_TYPE_NAME(ColorRGBAf, "ColorRGBA")
QUARN_JSON_TYPE_NAME(StoredColor32, "ColorRGBA")
QUARN_JSON_TYPE_NAME(StoredAABB, "AABB")
QUARN_JSON_TYPE_NAME(StoredBoundsInt, "BoundsInt")
QUARN_JSON_TYPE_NAME(Rectf, "Rectf")
QUARN_JSON_TYPE_NAME(StoredRectInt, "RectInt")
QUARN_JSON_TYPE_NAME(Matrix4x4f, "Matrix4x4f")
QUARN_JSON_TYPE_NAME(StoredBitField, "BitField")
QUARN_JSON_TYPE_NAME(StoredPropertyName, "string")
QUARN_JSON_TYPE_NAME(StoredSphericalHarmonicsL2, "SphericalHarmonicsL2")
QUARN_JSON_TYPE_NAME(Keyframe, "Keyframe")
QUARN_JSON_TYPE_NAME(AnimationCurve, "AnimationCurve")
QUARN_JSON_TYPE_NAME(Gradient, "Gradient")
QUARN_JSON_TYPE_NAME(RectOffset, "RectOffset")
QUARN_JSON_TYPE_NAME(JSONObjectReference, "PPtr<$>")
QUARN_JSON_TYPE_NAME(GUIStyleStateData, "GUIStyleState")
QUARN_JSON_TYPE_NAME(GUIStyleData, "GUIStyle")
#undef QUARN_JSON_TYPE_NAME

// A style's flag, whose node each reader converts its own way (JSONReadValue(Reader&, JSONStyleFlag&)).
struct JSONStyleFlag
{
    // ReadFlag starts it from the style's present flag, so false is only the value of a flag built
    // without one.
    bool value = false;
};
template <> struct JSONReadTypeName<JSONStyleFlag>
{
    static const char* Get() { return "bool"; }
};

// The JSON reader's own shapes: colours of bytes as {"r", "g", "b", "a"}; gradients whose keys are
// bytes up to data version 1 and floats after; a style flag from true and false themselves, a text
// equal to "true" without case or a number not 0 (anything else false).
void JSONReadValue(JSONRead& reader, StoredColor32& value);
// Reads the colour keys itself and leaves times, mode and counts to ReadGradientTimesAndCounts,
// which other readers' gradient overloads can share.
void JSONReadValue(JSONRead& reader, Gradient& value);
void JSONReadValue(JSONRead& reader, JSONStyleFlag& value);

namespace JSONReadShapes
{
// Masks stored before layers 16 to 31 existed: bit 5 stood for those layers too.
constexpr uint32_t kOldEverythingBit = 1u << 5;
// The bits of layers 16 to 31. Combining them into a mask with OR leaves its lower half as it was.
constexpr uint32_t kUpperLayerBits = 0xFFFF0000u;

// The type of the members picks the reader's conversion, so one helper serves both float and
// integer vectors. The helpers for three and four components build on this one.
template <class Reader, class T> void ReadXY(Reader& reader, T& value)
{
    reader.Transfer(value.x, "x");
    reader.Transfer(value.y, "y");
}
template <class Reader, class T> void ReadXYZ(Reader& reader, T& value)
{
    ReadXY(reader, value);
    reader.Transfer(value.z, "z");
}
template <class Reader, class T> void ReadXYZW(Reader& reader, T& value)
{
    ReadXYZ(reader, value);
    reader.Transfer(value.w, "w");
}
// Shared by the float and the integer rectangle. It sets no version, which is left to the caller
// that has one.
template <class Reader, class T> void ReadRect(Reader& reader, T& value)
{
    ReadXY(reader, value);
    reader.Transfer(value.width, "width");
    reader.Transfer(value.height, "height");
}
template <class Reader> void ReadFlag(Reader& reader, bool& value, const char* name)
{
    // Starting from the current value keeps the flag when the member is absent, since the copy
    // back below happens either way. The wrapper type is what selects the reader's own flag
    // conversion instead of its plain handling of a bool.
    JSONStyleFlag flag{value};
    reader.Transfer(flag, name);
    value = flag.value;
}
// What follows a gradient's colour keys, alike in every reader: the key times, mode and counts.
template <class Reader> void ReadGradientTimesAndCounts(Reader& reader, Gradient& value)
{
    // One buffer serves all the names, so each is valid only until the next IndexedName call. The
    // longest, such as "ctime7", takes 7 of the 16 bytes with its closing zero.
    char name[16];
    // All eight slots are read whatever the key counts say, as the counts come later in this
    // function.
    for (int32_t i = 0; i < JSONValueShapes::kGradientKeys; ++i)
        reader.Transfer(value.m_ColorKeyTimes[i], JSONValueShapes::IndexedName(name, "ctime", i));
    for (int32_t i = 0; i < JSONValueShapes::kGradientKeys; ++i)
        reader.Transfer(value.m_AlphaKeyTimes[i], JSONValueShapes::IndexedName(name, "atime", i));
    reader.Transfer(value.m_Mode, "m_Mode");
    reader.Transfer(value.m_NumColorKeys, "m_NumColorKeys");
    reader.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys");
    // The checks run last, when times and counts have their final values, whether these came from
    // the document or were kept because members were absent.
    value.ValidateColorKeys();
    value.ValidateAlphaKeys();
}
} // namespace JSONReadShapes

template <class Reader> void JSONReadValue(Reader& reader, Vector2f& value)
{
    JSONReadShapes::ReadXY(reader, value);
}
template <class Reader> void JSONReadValue(Reader& reader, Vector3f& value)
{
    JSONReadShapes::ReadXYZ(reader, value);
}
template <class Reader> void JSONReadValue(Reader& reader, Vector4f& value)
{
    JSONReadShapes::ReadXYZW(reader, value);
}
// The four components are taken as stored; nothing is normalised here.
template <class Reader> void JSONReadValue(Reader& reader, Quaternionf& value)
{
    JSONReadShapes::ReadXYZW(reader, value);
}
template <class Reader> void JSONReadValue(Reader& reader, Int2Storage& value)
{
    JSONReadShapes::ReadXY(reader, value);
}
template <class Reader> void JSONReadValue(Reader& reader, Int3Storage& value)
{
    JSONReadShapes::ReadXYZ(reader, value);
}

// Uses the same member names as the byte colour, but reads into the colour's own channels without
// dividing by 255.
template <class Reader> void JSONReadValue(Reader& reader, ColorRGBAf& value)
{
    using JSONValueShapes::kColorMetaFlags;
    reader.Transfer(value.r, "r", kColorMetaFlags);
    reader.Transfer(value.g, "g", kColorMetaFlags);
    reader.Transfer(value.b, "b", kColorMetaFlags);
    reader.Transfer(value.a, "a", kColorMetaFlags);
}

template <class Reader> void JSONReadValue(Reader& reader, StoredAABB& value)
{
    reader.Transfer(value.m_Center, "m_Center");
    reader.Transfer(value.m_Extent, "m_Extent");
}

template <class Reader> void JSONReadValue(Reader& reader, StoredBoundsInt& value)
{
    reader.Transfer(value.m_Position, "m_Position");
    reader.Transfer(value.m_Size, "m_Size");
}

template <class Reader> void JSONReadValue(Reader& reader, Rectf& value)
{
    // The version is declared, but nothing here depends on it: the four members are read alike for
    // every stored version.
    reader.SetVersion(JSONValueShapes::kCurrentVersion);
    JSONReadShapes::ReadRect(reader, value);
}

template <class Reader> void JSONReadValue(Reader& reader, StoredRectInt& value)
{
    JSONReadShapes::ReadRect(reader, value);
}

template <class Reader> void JSONReadValue(Reader& reader, Matrix4x4f& value)
{
    // The names run row by row, so row 1, column 2 takes index 6, "e12". The element is reached
    // through Get(row, column), which keeps this loop independent of how the matrix lays out its
    // storage.
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            reader.Transfer(value.Get(row, column), JSONValueShapes::kMatrixNames[row * 4 + column]);
    }
}

template <class Reader> void JSONReadValue(Reader& reader, StoredBitField& value)
{
    reader.SetVersion(JSONValueShapes::kCurrentVersion);
    reader.Transfer(value.m_Bits, "m_Bits", JSONValueShapes::kBitsMetaFlags);
    // An old mask is widened only after its bits were read. In version 1, 0x20 becomes 0xFFFF0020,
    // while in version 2 the same 0x20 means layer 5 alone and stays. The JSON reader reports 1
    // when no version is stored, so such a mask is widened too.
    if (reader.DataVersion() == 1 && (value.m_Bits & JSONReadShapes::kOldEverythingBit) != 0)
        value.m_Bits |= JSONReadShapes::kUpperLayerBits;
}

// The type name is "string", yet the shape is an object whose one member is the numeric id, not
// the text of the name.
template <class Reader> void JSONReadValue(Reader& reader, StoredPropertyName& value)
{
    reader.Transfer(value.id, "id");
}

template <class Reader> void JSONReadValue(Reader& reader, StoredSphericalHarmonicsL2& value)
{
    // The blank in the one-digit names is part of the member name: coefficient 3 is found as "sh[
    // 3]" and not as "sh[3]", because names are compared byte by byte.
    for (int i = 0; i < JSONValueShapes::kSphericalHarmonicsCoefficients; ++i)
        reader.Transfer(value.sh[i], JSONValueShapes::kSphericalHarmonicsNames[i]);
}

template <class Reader> void JSONReadValue(Reader& reader, Keyframe& value)
{
    // Keys have a version number of their own, 3, apart from the 2 of the curve around them.
    // Members missing from a key, such as the weights, keep what the key held before.
    reader.SetVersion(JSONValueShapes::kKeyframeVersion);
    reader.Transfer(value.time, "time");
    reader.Transfer(value.value, "value");
    reader.Transfer(value.inSlope, "inSlope");
    reader.Transfer(value.outSlope, "outSlope");
    reader.Transfer(value.weightedMode, "weightedMode");
    reader.Transfer(value.inWeight, "inWeight");
    reader.Transfer(value.outWeight, "outWeight");
}

template <class Reader> void JSONReadValue(Reader& reader, AnimationCurve& value)
{
    reader.SetVersion(JSONValueShapes::kCurrentVersion);
    reader.Transfer(value.m_Curve, "m_Curve");
    reader.Transfer(value.m_PreInfinity, "m_PreInfinity", kMetaHidden);
    reader.Transfer(value.m_PostInfinity, "m_PostInfinity", kMetaHidden);
    reader.Transfer(value.m_RotationOrder, "m_RotationOrder", kMetaHidden);
    // The members were written directly, so anything the curve had cached from its former keys
    // would no longer match and has to be dropped last.
    value.InvalidateCaches();
}

template <class Reader> void JSONReadValue(Reader& reader, RectOffset& value)
{
    reader.Transfer(value.m_Left, "m_Left");
    reader.Transfer(value.m_Right, "m_Right");
    reader.Transfer(value.m_Top, "m_Top");
    reader.Transfer(value.m_Bottom, "m_Bottom");
}

// The members are the same in both forms, but the flag decides what the file ID means: the
// instance ID itself, or one half of a file-relative identifier that must be resolved.
template <class Reader> void JSONReadValue(Reader& reader, JSONObjectReference& value)
{
    using JSONValueShapes::kReferenceMetaFlags;
    if (!reader.HasFlag(kTransferFileRelativeReferences))
    {
        // Read but not used in this form, since m_FileID already gives the instance ID. If
        // m_FileID is absent, the reference stays as it was.
        int64_t pathID = 0;
        reader.Transfer(value.instanceID, "m_FileID", kReferenceMetaFlags);
        reader.Transfer(pathID, "m_PathID", kReferenceMetaFlags);
        return;
    }
    // Both parts start from zero, so a node without either member names no object and clears the
    // reference, unlike the direct form above, which would keep it.
    int32_t fileID = 0;
    int64_t pathID = 0;
    reader.Transfer(fileID, "m_FileID", kReferenceMetaFlags);
    reader.Transfer(pathID, "m_PathID", kReferenceMetaFlags);
    PersistentManager* manager = GetPersistentManagerPtr();
    // Only the pair 0 and 0 means no object. File ID 0 with path ID 42 still names one and goes to
    // the manager.
    const bool named = fileID != 0 || pathID != 0;
    // Without a persistent manager nothing can be resolved, and the reference becomes 0 instead of
    // keeping its old value.
    value.instanceID = named && manager != nullptr ? manager->LocalSerializedObjectIdentifierToInstanceID(fileID, pathID) : 0;
}

template <class Reader> void JSONReadValue(Reader& reader, GUIStyleStateData& value)
{
    reader.Transfer(value.m_Background, "m_Background");
    reader.Transfer(value.m_TextColor, "m_TextColor");
}

template <class Reader> void JSONReadValue(Reader& reader, GUIStyleData& value)
{
    // The order must match the indices of StateAt: index 4 is "m_OnNormal". If kStateCount grows,
    // a name has to be added here, because the extra entries would be null and a null name asks
    // the reader for the next array element instead of a member.
    static const char* const kStateNames[GUIStyleData::kStateCount] = {
        "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    using JSONReadShapes::ReadFlag;
    reader.Transfer(value.m_Name, "m_Name");
    for (int32_t i = 0; i < GUIStyleData::kStateCount; ++i)
        reader.Transfer(*value.StateAt(i), kStateNames[i]);
    reader.Transfer(value.m_Border, "m_Border");
    reader.Transfer(value.m_Margin, "m_Margin");
    reader.Transfer(value.m_Padding, "m_Padding");
    reader.Transfer(value.m_Overflow, "m_Overflow");
    reader.Transfer(value.m_Font, "m_Font");
    reader.Transfer(value.m_FontSize, "m_FontSize");
    reader.Transfer(value.m_FontStyle, "m_FontStyle");
    reader.Transfer(value.m_Alignment, "m_Alignment");
    // The style's flags go through ReadFlag rather than Transfer, so that texts and numbers are
    // accepted as well as true and false.
    ReadFlag(reader, value.m_WordWrap, "m_WordWrap");
    ReadFlag(reader, value.m_RichText, "m_RichText");
    reader.Transfer(value.m_TextClipping, "m_TextClipping");
    reader.Transfer(value.m_ImagePosition, "m_ImagePosition");
    reader.Transfer(value.m_ContentOffset, "m_ContentOffset");
    reader.Transfer(value.m_FixedWidth, "m_FixedWidth");
    reader.Transfer(value.m_FixedHeight, "m_FixedHeight");
    ReadFlag(reader, value.m_StretchWidth, "m_StretchWidth");
    ReadFlag(reader, value.m_StretchHeight, "m_StretchHeight");
}

// A style's texture or font: {"instanceID": n}.
template <const char* kTypeName> struct JSONReadTypeName<StyleObjectReference<kTypeName>>
{
    // The name is part of the type, so each sort of reference reports its own name while sharing
    // the one shape below.
    static const char* Get() { return kTypeName; }
};
template <class Reader, const char* kTypeName> void JSONReadValue(Reader& reader, StyleObjectReference<kTypeName>& value)
{
    // Always the instance ID itself; the file-relative flag that changes JSONObjectReference has
    // no effect here.
    reader.Transfer(value.instanceID, "instanceID");
}

template <> struct JSONReadNewElement<Quaternionf>
{
    // An array element given as {"x": 1} therefore becomes (1, 0, 0, 0), with w at zero. A
    // quaternion that is not a new array element does not pass through here and keeps its earlier
    // components.
    static Quaternionf Make() { return Quaternionf(0, 0, 0, 0); }
};
template <> struct JSONReadNewElement<Matrix4x4f>
{
    static Matrix4x4f Make()
    {
        Matrix4x4f zero;
        // Every element is cleared, whatever the constructor put there, so an array element that
        // holds only "e00" has zeros in the other fifteen places, the diagonal included.
        for (float& element : zero.m_Data)
            element = 0.0f;
        return zero;
    }
};
