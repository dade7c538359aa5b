/*
 * Turns engine value types into JSON members by handing each component and its name to the
 * writer's Transfer. The order of the calls is the order of the members in the output, so moving a
 * line changes the written form. Types with matching component names share small templates that
 * build on one another, while the rest spell out their members. Composite types pass whole
 * sub-values to Transfer, and versioned types call WriteSerializedVersion before their first
 * member. The overloads keep no state of their own; flags such as the one that selects
 * file-relative references come from the writer.
 */
#include "Modules/JSONSerialize/Public/JSONWriteValueTypes.h"

#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include <cstdio>
#include <cstring>

namespace JSONWriteValueTypesCpp
{
using namespace JSONValueShapes;

// Needs nothing of T but members named x and y, so float vectors, integer cells and rectangles all
// go through it, each component passed to Transfer in its own type.
template <class T> void WriteXY(JSONWrite& writer, const T& value, FieldMetaFlags metaFlags = 0)
{
    writer.Transfer(value.x, "x", metaFlags);
    writer.Transfer(value.y, "y", metaFlags);
}
template <class T> void WriteXYZ(JSONWrite& writer, const T& value)
{
    // The shared components go first, so z always lands after x and y; WriteXYZW extends the chain
    // by w in the same way.
    WriteXY(writer, value);
    writer.Transfer(value.z, "z");
}
template <class T> void WriteXYZW(JSONWrite& writer, const T& value)
{
    WriteXYZ(writer, value);
    writer.Transfer(value.w, "w");
}
// Serves both the float and the integer rectangle. It writes no version, because only Rectf has
// one and its overload writes that beforehand.
template <class T> void WriteRect(JSONWrite& writer, const T& value)
{
    WriteXY(writer, value);
    writer.Transfer(value.width, "width");
    writer.Transfer(value.height, "height");
}

} // namespace JSONWriteValueTypesCpp

using namespace JSONWriteValueTypesCpp;

void JSONWriteValue(JSONWrite& writer, const Vector2f& value)
{
    WriteXY(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const Vector3f& value)
{
    WriteXYZ(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const Vector4f& value)
{
    WriteXYZW(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const Quaternionf& value)
{
    WriteXYZW(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const Int2Storage& value)
{
    WriteXY(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const Int3Storage& value)
{
    WriteXYZ(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const ColorRGBAf& value)
{
    // Each component carries kColorMetaFlags, which is why the colour is spelled out here.
    writer.Transfer(value.r, "r", kColorMetaFlags);
    writer.Transfer(value.g, "g", kColorMetaFlags);
    writer.Transfer(value.b, "b", kColorMetaFlags);
    writer.Transfer(value.a, "a", kColorMetaFlags);
}

void JSONWriteValue(JSONWrite& writer, const StoredColor32& value)
{
    // r is the low byte of the stored word.
    uint8_t bytes[4];
    // Copying the bytes avoids shifts but depends on a little-endian machine: a stored word of
    // 0x80030201 then gives r 1, g 2, b 3 and a 128.
    std::memcpy(bytes, &value.rgba, sizeof(bytes));
    writer.Transfer(bytes[0], "r");
    writer.Transfer(bytes[1], "g");
    writer.Transfer(bytes[2], "b");
    writer.Transfer(bytes[3], "a");
}

void JSONWriteValue(JSONWrite& writer, const StoredAABB& value)
{
    writer.Transfer(value.m_Center, "m_Center");
    writer.Transfer(value.m_Extent, "m_Extent");
}

void JSONWriteValue(JSONWrite& writer, const StoredBoundsInt& value)
{
    writer.Transfer(value.m_Position, "m_Position");
    writer.Transfer(value.m_Size, "m_Size");
}

void JSONWriteValue(JSONWrite& writer, const Rectf& value)
{
    // Has to come before WriteRect, since the version is the first member of a versioned object.
    writer.WriteSerializedVersion(kCurrentVersion);
    WriteRect(writer, value);
}

// Has the same four member names as Rectf but no serializedVersion, so the two outputs differ even
// for equal numbers.
void JSONWriteValue(JSONWrite& writer, const StoredRectInt& value)
{
    WriteRect(writer, value);
}

void JSONWriteValue(JSONWrite& writer, const Matrix4x4f& value)
{
    // Members go out row by row whatever the matrix's memory layout, because Get takes row and
    // column. The name index follows the same order: row 1, column 2 uses kMatrixNames[6].
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            writer.Transfer(value.Get(row, column), JSONValueShapes::kMatrixNames[row * 4 + column]);
    }
}

void JSONWriteValue(JSONWrite& writer, const StoredBitField& value)
{
    writer.WriteSerializedVersion(kCurrentVersion);
    writer.Transfer(value.m_Bits, "m_Bits", kBitsMetaFlags);
}

void JSONWriteValue(JSONWrite& writer, const StoredPropertyName& value)
{
    writer.Transfer(value.id, "id");
}

void JSONWriteValue(JSONWrite& writer, const StoredSphericalHarmonicsL2& value)
{
    // Coefficient i is paired with name i, so the name table must have at least
    // kSphericalHarmonicsCoefficients entries in the order of sh.
    for (int i = 0; i < JSONValueShapes::kSphericalHarmonicsCoefficients; ++i)
        writer.Transfer(value.sh[i], JSONValueShapes::kSphericalHarmonicsNames[i]);
}

void JSONWriteValue(JSONWrite& writer, const Keyframe& value)
{
    // Keyframes have a version constant of their own, separate from the kCurrentVersion that the
    // curve around them writes.
    writer.WriteSerializedVersion(kKeyframeVersion);
    writer.Transfer(value.time, "time");
    writer.Transfer(value.value, "value");
    writer.Transfer(value.inSlope, "inSlope");
    writer.Transfer(value.outSlope, "outSlope");
    writer.Transfer(value.weightedMode, "weightedMode");
    writer.Transfer(value.inWeight, "inWeight");
    writer.Transfer(value.outWeight, "outWeight");
}

void JSONWriteValue(JSONWrite& writer, const AnimationCurve& value)
{
    writer.WriteSerializedVersion(kCurrentVersion);
    // The keys are a sequence and go through TransferVector; the three settings after them are
    // plain members. All four carry kMetaHidden.
    writer.TransferVector(value.m_Curve, "m_Curve", kMetaHidden);
    writer.Transfer(value.m_PreInfinity, "m_PreInfinity", kMetaHidden);
    writer.Transfer(value.m_PostInfinity, "m_PostInfinity", kMetaHidden);
    writer.Transfer(value.m_RotationOrder, "m_RotationOrder", kMetaHidden);
}

void JSONWriteValue(JSONWrite& writer, const Gradient& value)
{
    writer.WriteSerializedVersion(kCurrentVersion);
    // One buffer serves all three loops and is refilled for each member, so a name is good only
    // until the next IndexedName call. The longest prefix has five letters, which leaves ample
    // room for the index and the terminator.
    char name[16];
    for (int i = 0; i < JSONValueShapes::kGradientKeys; ++i)
        writer.Transfer(value.m_Keys[i], IndexedName(name, "key", i), kMetaHidden);
    for (int i = 0; i < JSONValueShapes::kGradientKeys; ++i)
        writer.Transfer(value.m_ColorKeyTimes[i], IndexedName(name, "ctime", i), kMetaHidden);
    for (int i = 0; i < JSONValueShapes::kGradientKeys; ++i)
        writer.Transfer(value.m_AlphaKeyTimes[i], IndexedName(name, "atime", i), kMetaHidden);
    // The mode and the two counts follow the fixed-size arrays; the counts tell a reader how many
    // of the written entries are in use.
    writer.Transfer(value.m_Mode, "m_Mode", kMetaHidden);
    writer.Transfer(value.m_NumColorKeys, "m_NumColorKeys", kMetaHidden);
    writer.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHidden);
}

void JSONWriteValue(JSONWrite& writer, const RectOffset& value)
{
    writer.Transfer(value.m_Left, "m_Left");
    writer.Transfer(value.m_Right, "m_Right");
    writer.Transfer(value.m_Top, "m_Top");
    writer.Transfer(value.m_Bottom, "m_Bottom");
}

void JSONWriteValue(JSONWrite& writer, const JSONObjectReference& value)
{
    // Without the file-relative flag the instance ID itself goes out as m_FileID, with m_PathID 0.
    // Instance ID 12 gives 12 and 0.
    int32_t fileID = value.instanceID;
    int64_t pathID = 0;
    if (writer.HasFlag(kTransferFileRelativeReferences))
    {
        // Drops the instance ID first, so that it can't be written as if it were a file
        // identifier.
        fileID = 0;
        PersistentManager* manager = GetPersistentManagerPtr();
        // The tests run left to right: instance ID 0 and a missing manager are settled before the
        // lookup is tried.
        if (value.instanceID == 0 || manager == nullptr ||
            !manager->InstanceIDToLocalSerializedObjectIdentifier(value.instanceID, fileID, pathID))
        {
            // A failed lookup must not leak whatever it left in its output arguments, so both
            // halves go back to 0 and the reference reads as null.
            fileID = 0;
            pathID = 0;
        }
    }
    writer.Transfer(fileID, "m_FileID", kReferenceMetaFlags);
    writer.Transfer(pathID, "m_PathID", kReferenceMetaFlags);
}

void JSONWriteValue(JSONWrite& writer, const JSONManagedReferenceId& value)
{
    writer.Transfer(value.id, "id");
}

void JSONWriteValue(JSONWrite& writer, const JSONManagedReferenceItem& value)
{
    // Wrapping the number in JSONManagedReferenceId adds the inner object through the overload
    // above: id 5 becomes {"reference": {"id": 5}}.
    writer.Transfer(JSONManagedReferenceId{value.id}, "reference");
}

void JSONWriteValue(JSONWrite& writer, const GUIStyleStateData& value)
{
    // The background uses the header's StyleObjectReference template and so is written as an
    // instanceID, not as the m_FileID and m_PathID pair of other object references.
    writer.Transfer(value.m_Background, "m_Background");
    writer.Transfer(value.m_TextColor, "m_TextColor");
}

void JSONWriteValue(JSONWrite& writer, const GUIStyleData& value)
{
    // Each of the eight states nests a GUIStyleStateData object. The style writes no
    // serializedVersion, so readers have only the member names to go by.
    writer.Transfer(value.m_Name, "m_Name");
    writer.Transfer(value.m_Normal, "m_Normal");
    writer.Transfer(value.m_Hover, "m_Hover");
    writer.Transfer(value.m_Active, "m_Active");
    writer.Transfer(value.m_Focused, "m_Focused");
    writer.Transfer(value.m_OnNormal, "m_OnNormal");
    writer.Transfer(value.m_OnHover, "m_OnHover");
    writer.Transfer(value.m_OnActive, "m_OnActive");
    writer.Transfer(value.m_OnFocused, "m_OnFocused");
    writer.Transfer(value.m_Border, "m_Border");
    writer.Transfer(value.m_Margin, "m_Margin");
    writer.Transfer(value.m_Padding, "m_Padding");
    writer.Transfer(value.m_Overflow, "m_Overflow");
    writer.Transfer(value.m_Font, "m_Font");
    writer.Transfer(value.m_FontSize, "m_FontSize");
    writer.Transfer(value.m_FontStyle, "m_FontStyle");
    writer.Transfer(value.m_Alignment, "m_Alignment");
    writer.Transfer(value.m_WordWrap, "m_WordWrap");
    writer.Transfer(value.m_RichText, "m_RichText");
    writer.Transfer(value.m_TextClipping, "m_TextClipping");
    writer.Transfer(value.m_ImagePosition, "m_ImagePosition");
    writer.Transfer(value.m_ContentOffset, "m_ContentOffset");
    writer.Transfer(value.m_FixedWidth, "m_FixedWidth");
    writer.Transfer(value.m_FixedHeight, "m_FixedHeight");
    writer.Transfer(value.m_StretchWidth, "m_StretchWidth");
    writer.Transfer(value.m_StretchHeight, "m_StretchHeight");
}
