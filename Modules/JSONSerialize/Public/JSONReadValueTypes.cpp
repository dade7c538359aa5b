#include "Modules/JSONSerialize/Public/JSONReadValueTypes.h"

#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include <cstring>
#include <strings.h>

namespace JSONReadValueTypesCpp
{
using namespace JSONValueShapes;

// Masks stored before layers 16 to 31 existed: bit 5 stood for those layers too.
constexpr uint32_t kOldEverythingBit = 1u << 5;
constexpr uint32_t kUpperLayerBits = 0xFFFF0000u;
constexpr int32_t kGradientKeyCount = 8;

template <class T> void ReadXY(JSONRead& reader, T& value)
{
    reader.Transfer(value.x, "x");
    reader.Transfer(value.y, "y");
}
template <class T> void ReadXYZ(JSONRead& reader, T& value)
{
    ReadXY(reader, value);
    reader.Transfer(value.z, "z");
}
template <class T> void ReadXYZW(JSONRead& reader, T& value)
{
    ReadXYZ(reader, value);
    reader.Transfer(value.w, "w");
}
template <class T> void ReadRect(JSONRead& reader, T& value)
{
    ReadXY(reader, value);
    reader.Transfer(value.width, "width");
    reader.Transfer(value.height, "height");
}
void ReadFlag(JSONRead& reader, bool& value, const char* name)
{
    JSONStyleFlag flag{value};
    reader.Transfer(flag, name);
    value = flag.value;
}

} // namespace JSONReadValueTypesCpp

using namespace JSONReadValueTypesCpp;

void JSONReadValue(JSONRead& reader, Vector2f& value)
{
    ReadXY(reader, value);
}
void JSONReadValue(JSONRead& reader, Vector3f& value)
{
    ReadXYZ(reader, value);
}
void JSONReadValue(JSONRead& reader, Vector4f& value)
{
    ReadXYZW(reader, value);
}
void JSONReadValue(JSONRead& reader, Quaternionf& value)
{
    ReadXYZW(reader, value);
}
void JSONReadValue(JSONRead& reader, Int2Storage& value)
{
    ReadXY(reader, value);
}
void JSONReadValue(JSONRead& reader, Int3Storage& value)
{
    ReadXYZ(reader, value);
}

void JSONReadValue(JSONRead& reader, ColorRGBAf& value)
{
    reader.Transfer(value.r, "r", kColorMetaFlags);
    reader.Transfer(value.g, "g", kColorMetaFlags);
    reader.Transfer(value.b, "b", kColorMetaFlags);
    reader.Transfer(value.a, "a", kColorMetaFlags);
}

void JSONReadValue(JSONRead& reader, StoredColor32& value)
{
    // r is the low byte of the stored word.
    uint8_t bytes[4];
    std::memcpy(bytes, &value.rgba, sizeof(bytes));
    reader.Transfer(bytes[0], "r");
    reader.Transfer(bytes[1], "g");
    reader.Transfer(bytes[2], "b");
    reader.Transfer(bytes[3], "a");
    std::memcpy(&value.rgba, bytes, sizeof(bytes));
}

void JSONReadValue(JSONRead& reader, StoredAABB& value)
{
    reader.Transfer(value.m_Center, "m_Center");
    reader.Transfer(value.m_Extent, "m_Extent");
}

void JSONReadValue(JSONRead& reader, StoredBoundsInt& value)
{
    reader.Transfer(value.m_Position, "m_Position");
    reader.Transfer(value.m_Size, "m_Size");
}

void JSONReadValue(JSONRead& reader, Rectf& value)
{
    reader.SetVersion(kCurrentVersion);
    ReadRect(reader, value);
}

void JSONReadValue(JSONRead& reader, StoredRectInt& value)
{
    ReadRect(reader, value);
}

void JSONReadValue(JSONRead& reader, Matrix4x4f& value)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            reader.Transfer(value.Get(row, column), JSONValueShapes::kMatrixNames[row * 4 + column]);
    }
}

void JSONReadValue(JSONRead& reader, StoredBitField& value)
{
    reader.SetVersion(kCurrentVersion);
    reader.Transfer(value.m_Bits, "m_Bits", kBitsMetaFlags);
    if (reader.DataVersion() == 1 && (value.m_Bits & kOldEverythingBit) != 0)
        value.m_Bits |= kUpperLayerBits;
}

void JSONReadValue(JSONRead& reader, StoredPropertyName& value)
{
    reader.Transfer(value.id, "id");
}

void JSONReadValue(JSONRead& reader, StoredSphericalHarmonicsL2& value)
{
    for (int i = 0; i < JSONValueShapes::kSphericalHarmonicsCoefficients; ++i)
        reader.Transfer(value.sh[i], JSONValueShapes::kSphericalHarmonicsNames[i]);
}

void JSONReadValue(JSONRead& reader, Keyframe& value)
{
    reader.SetVersion(kKeyframeVersion);
    reader.Transfer(value.time, "time");
    reader.Transfer(value.value, "value");
    reader.Transfer(value.inSlope, "inSlope");
    reader.Transfer(value.outSlope, "outSlope");
    reader.Transfer(value.weightedMode, "weightedMode");
    reader.Transfer(value.inWeight, "inWeight");
    reader.Transfer(value.outWeight, "outWeight");
}

void JSONReadValue(JSONRead& reader, AnimationCurve& value)
{
    reader.SetVersion(kCurrentVersion);
    reader.Transfer(value.m_Curve, "m_Curve");
    reader.Transfer(value.m_PreInfinity, "m_PreInfinity", kMetaHidden);
    reader.Transfer(value.m_PostInfinity, "m_PostInfinity", kMetaHidden);
    reader.Transfer(value.m_RotationOrder, "m_RotationOrder", kMetaHidden);
    value.InvalidateCaches();
}

void JSONReadValue(JSONRead& reader, Gradient& value)
{
    reader.SetVersion(kCurrentVersion);
    char name[16];
    const bool floatKeys = reader.DataVersion() > 1;
    for (int32_t i = 0; i < kGradientKeyCount; ++i)
    {
        ColorRGBAf& key = value.m_Keys[i];
        if (floatKeys)
        {
            reader.Transfer(key, IndexedName(name, "key", i));
            continue;
        }
        // Version 1 stored bytes.
        StoredColor32 bytes;
        reader.Transfer(bytes, IndexedName(name, "key", i));
        if (!reader.DidReadLastField())
            continue;
        uint8_t rgba[4];
        std::memcpy(rgba, &bytes.rgba, sizeof(rgba));
        key = ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    }
    for (int32_t i = 0; i < kGradientKeyCount; ++i)
        reader.Transfer(value.m_ColorKeyTimes[i], IndexedName(name, "ctime", i));
    for (int32_t i = 0; i < kGradientKeyCount; ++i)
        reader.Transfer(value.m_AlphaKeyTimes[i], IndexedName(name, "atime", i));
    reader.Transfer(value.m_Mode, "m_Mode");
    reader.Transfer(value.m_NumColorKeys, "m_NumColorKeys");
    reader.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys");
    value.ValidateColorKeys();
    value.ValidateAlphaKeys();
}

void JSONReadValue(JSONRead& reader, RectOffset& value)
{
    reader.Transfer(value.m_Left, "m_Left");
    reader.Transfer(value.m_Right, "m_Right");
    reader.Transfer(value.m_Top, "m_Top");
    reader.Transfer(value.m_Bottom, "m_Bottom");
}

void JSONReadValue(JSONRead& reader, JSONObjectReference& value)
{
    if (!reader.HasFlag(kTransferFileRelativeReferences))
    {
        int64_t pathID = 0;
        reader.Transfer(value.instanceID, "m_FileID", kReferenceMetaFlags);
        reader.Transfer(pathID, "m_PathID", kReferenceMetaFlags);
        return;
    }
    int32_t fileID = 0;
    int64_t pathID = 0;
    reader.Transfer(fileID, "m_FileID", kReferenceMetaFlags);
    reader.Transfer(pathID, "m_PathID", kReferenceMetaFlags);
    PersistentManager* manager = GetPersistentManagerPtr();
    const bool named = fileID != 0 || pathID != 0;
    value.instanceID = named && manager != nullptr ? manager->LocalSerializedObjectIdentifierToInstanceID(fileID, pathID) : 0;
}

void JSONReadValue(JSONRead& reader, JSONStyleFlag& value)
{
    const JSONValue& node = *reader.GetCurrentNode();
    if (node.IsBool())
        value.value = node.GetBool();
    else if (node.IsString())
        value.value = node.GetStringLength() == 4 && strncasecmp(node.GetString(), "true", 4) == 0;
    else if (node.IsNumber())
        value.value = node.GetDouble() != 0.0;
    else
        value.value = false;
}

void JSONReadValue(JSONRead& reader, GUIStyleStateData& value)
{
    reader.Transfer(value.m_Background, "m_Background");
    reader.Transfer(value.m_TextColor, "m_TextColor");
}

void JSONReadValue(JSONRead& reader, GUIStyleData& value)
{
    static const char* const kStateNames[GUIStyleData::kStateCount] = {
        "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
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
