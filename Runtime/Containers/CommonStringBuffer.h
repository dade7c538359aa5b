#pragma once
// The built-in block of common type and field names: 108 NUL-terminated strings stored back to
// back (the last one empty), 1153 bytes. Serialized type trees refer to these strings by their
// byte offset in the block, so the order and contents below are a file-format contract: never
// reorder, insert or change an entry. Engine code that names one of these strings compares it by
// pointer (CommonStringAt) or by offset.
//
// The block is a constant object with one address for the whole process; any thread may read it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CommonStringBufferDetail
{
inline constexpr std::string_view kTexts[] = {
    "AABB",
    "AnimationClip",
    "AnimationCurve",
    "AnimationState",
    "Array",
    "Base",
    "BitField",
    "bitset",
    "bool",
    "char",
    "ColorRGBA",
    "Component",
    "data",
    "deque",
    "double",
    "dynamic_array",
    "FastPropertyName",
    "first",
    "float",
    "Font",
    "GameObject",
    "Generic Mono",
    "GradientNEW",
    "GUID",
    "GUIStyle",
    "int",
    "list",
    "long long",
    "map",
    "Matrix4x4f",
    "MdFour",
    "MonoBehaviour",
    "MonoScript",
    "m_ByteSize",
    "m_Curve",
    "m_EditorClassIdentifier",
    "m_EditorHideFlags",
    "m_Enabled",
    "m_ExtensionPtr",
    "m_GameObject",
    "m_Index",
    "m_IsArray",
    "m_IsStatic",
    "m_MetaFlag",
    "m_Name",
    "m_ObjectHideFlags",
    "m_PrefabInternal",
    "m_PrefabParentObject",
    "m_Script",
    "m_StaticEditorFlags",
    "m_Type",
    "m_Version",
    "Object",
    "pair",
    "PPtr<Component>",
    "PPtr<GameObject>",
    "PPtr<Material>",
    "PPtr<MonoBehaviour>",
    "PPtr<MonoScript>",
    "PPtr<Object>",
    "PPtr<Prefab>",
    "PPtr<Sprite>",
    "PPtr<TextAsset>",
    "PPtr<Texture>",
    "PPtr<Texture2D>",
    "PPtr<Transform>",
    "Prefab",
    "Quaternionf",
    "Rectf",
    "RectInt",
    "RectOffset",
    "second",
    "set",
    "short",
    "size",
    "SInt16",
    "SInt32",
    "SInt64",
    "SInt8",
    "staticvector",
    "string",
    "TextAsset",
    "TextMesh",
    "Texture",
    "Texture2D",
    "Transform",
    "TypelessData",
    "UInt16",
    "UInt32",
    "UInt64",
    "UInt8",
    "unsigned int",
    "unsigned long long",
    "unsigned short",
    "vector",
    "Vector2f",
    "Vector3f",
    "Vector4f",
    "m_ScriptingClassIdentifier",
    "Gradient",
    "Type*",
    "int2_storage",
    "int3_storage",
    "BoundsInt",
    "m_CorrespondingSourceObject",
    "m_PrefabInstance",
    "m_PrefabAsset",
    "",
};

constexpr size_t TotalBytes()
{
    size_t bytes = 0;
    for (std::string_view text : kTexts)
        bytes += text.size() + 1;
    return bytes;
}
} // namespace CommonStringBufferDetail

inline constexpr size_t kCommonStringCount = std::size(CommonStringBufferDetail::kTexts);
inline constexpr size_t kCommonStringBufferSize = CommonStringBufferDetail::TotalBytes();
// Marks "not a common string" where an offset is expected.
inline constexpr uint32_t kNotCommonString = 0xFFFFFFFF;

struct CommonStringBuffer
{
    char bytes[kCommonStringBufferSize];
    uint32_t offsets[kCommonStringCount]; // offset of each string, in order
};

namespace CommonStringBufferDetail
{
constexpr CommonStringBuffer Build()
{
    CommonStringBuffer buffer{};
    size_t offset = 0;
    for (size_t i = 0; i < kCommonStringCount; ++i)
    {
        buffer.offsets[i] = static_cast<uint32_t>(offset);
        for (char c : kTexts[i])
            buffer.bytes[offset++] = c;
        buffer.bytes[offset++] = '\0';
    }
    return buffer;
}
} // namespace CommonStringBufferDetail

// One object for the whole process (an inline variable): a pointer into it identifies a common string.
inline constexpr CommonStringBuffer kCommonStringBuffer = CommonStringBufferDetail::Build();

// The offset of a text in the block, or kNotCommonString; usable at compile time.
constexpr uint32_t CommonStringOffset(std::string_view text)
{
    for (size_t i = 0; i < kCommonStringCount; ++i)
    {
        if (CommonStringBufferDetail::kTexts[i] == text)
            return kCommonStringBuffer.offsets[i];
    }
    return kNotCommonString;
}

inline constexpr const char* CommonStringBufferBegin()
{
    return kCommonStringBuffer.bytes;
}
inline constexpr const char* CommonStringBufferEnd()
{
    return kCommonStringBuffer.bytes + kCommonStringBufferSize;
}
// The string at an offset of the block (offsets come from files: check with IsCommonStringOffset).
inline constexpr const char* CommonStringAt(uint32_t offset)
{
    return kCommonStringBuffer.bytes + offset;
}
inline constexpr bool IsCommonStringOffset(uint32_t offset)
{
    return offset < kCommonStringBufferSize;
}
// True for any pointer at or after the block's first byte and before its end. Compared as
// addresses: text usually points into another block, where comparing pointers is unspecified.
inline bool IsInCommonStringBuffer(const char* text)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return address >= reinterpret_cast<uintptr_t>(CommonStringBufferBegin()) &&
           address < reinterpret_cast<uintptr_t>(CommonStringBufferEnd());
}
// The common empty string (the block's last byte).
inline constexpr const char* CommonEmptyString()
{
    return kCommonStringBuffer.bytes + kCommonStringBufferSize - 1;
}

// The layout other builds and files rely on.
static_assert(kCommonStringCount == 108);
static_assert(kCommonStringBufferSize == 1153);
static_assert(CommonStringOffset("AABB") == 0);
static_assert(CommonStringOffset("Base") == 55);
static_assert(CommonStringOffset("int") == 222);
static_assert(CommonStringOffset("m_Name") == 427);
static_assert(CommonStringOffset("m_Script") == 490);
static_assert(CommonStringOffset("string") == 840);
static_assert(CommonStringOffset("Transform") == 884);
static_assert(CommonStringOffset("m_PrefabAsset") == 1138);
static_assert(CommonStringOffset("") == 1152);
