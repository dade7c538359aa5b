// Reading type trees from the metadata of serialized files: the blob layouts (one block of nodes,
// one block of strings) and the older recursive layout. Every read stays inside [cursor, end).
#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"

#include <cstring>

namespace TypeTreeReadLocal
{
// Compared as unsigned, so a negative count from the data is refused as well.
constexpr uint32_t kMaxChildCount = 5000;
// The root is read at depth 0, so nodes down to depth 49 are accepted and recursion stops at 50.
constexpr int kMaxDepth = 50;
constexpr size_t kLegacyNodeSize = 24;  // file versions 10 and 12 to 17
constexpr size_t kNodeSize = 32;        // from version 18 on
constexpr int32_t kFirstLargeNodeVersion = 18;

// The value is copied bytewise, so the cursor needs no alignment. On failure neither cursor nor
// value changes. The cursor must not be past end, or the unsigned remainder would come out huge.
template <class T> bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    if (static_cast<size_t>(end - cursor) < sizeof(T))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        ByteSwapValue(value);
    return true;
}

// The text is not copied: it points into the buffer and stays valid only as long as that does. An
// unterminated string or an empty range fails and leaves the cursor where it was.
bool ReadCString(const uint8_t*& cursor, const uint8_t* end, const char*& text)
{
    const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (nul == nullptr)
        return false;
    text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(nul) + 1;
    return true;
}

void SwapNode(TypeTreeNode& node)
{
    ByteSwapValue(node.m_Version);
    ByteSwapValue(node.m_TypeStrOffset);
    ByteSwapValue(node.m_NameStrOffset);
    ByteSwapValue(node.m_ByteSize);
    ByteSwapValue(node.m_Index);
    ByteSwapValue(node.m_MetaFlag);
}

// Older trees name 32-bit integers by their width; current trees say "int" and "unsigned int".
uint32_t CurrentTypeName(uint32_t offset)
{
    // Matching is done on offsets, so it takes effect only when the name was interned as a common
    // string.
    if (offset == (TypeTreeNode::kCommonStringBit | CommonStringOffset("SInt32")))
        return TypeTreeNode::kCommonStringBit | CommonStringOffset("int");
    if (offset == (TypeTreeNode::kCommonStringBit | CommonStringOffset("UInt32")))
        return TypeTreeNode::kCommonStringBit | CommonStringOffset("unsigned int");
    return offset;
}
} // namespace TypeTreeReadLocal

bool TypeTree_Read(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap)
{
    // Version 11 falls between the blob versions and still uses the recursive layout.
    if (version == 10 || version >= 12)
        return TypeTree_ReadBlob(tree, cursor, end, version, swap);
    TypeTreeData& data = tree.GetData();
    // The recursive reader fills an existing node, so position 0 has to be there first.
    if (data.m_Nodes.empty())
        data.m_Nodes.emplace_back();
    return TypeTree_ReadNodeRecursive(data, 0, cursor, end, version, swap, 0);
}

bool TypeTree_ReadBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t version, bool swap)
{
    using namespace TypeTreeReadLocal;
    // Reading goes through a copy of the cursor, and the size checks come before the tree is
    // touched, so a false return leaves both the caller's cursor and the tree as they were.
    const uint8_t* read = cursor;
    uint32_t nodeCount = 0;
    if (!ReadValue(read, end, swap, nodeCount))
        return false;
    if (nodeCount == 0)
    {
        // Only the count: the tree keeps its default root, and the next field follows at once.
        cursor = read;
        return true;
    }
    uint32_t stringBufferSize = 0;
    if (!ReadValue(read, end, swap, stringBufferSize))
        return false;
    const size_t nodeSize = version >= kFirstLargeNodeVersion ? kNodeSize : kLegacyNodeSize;
    // Computed in 64 bits because 134217728 nodes of 32 bytes make 2^32, which 32 bits would turn
    // into 0.
    const uint64_t nodeBytes = uint64_t(nodeCount) * nodeSize;
    const uint64_t available = static_cast<uint64_t>(end - read);
    // The second test subtracts only after the first has passed, so it cannot wrap. With 100 bytes
    // left, 3 nodes of 32 bytes take 96 and leave room for at most 4 bytes of strings.
    if (nodeBytes > available || stringBufferSize > available - nodeBytes)
        return false;

    TypeTreeData& data = tree.GetData();
    data.m_Nodes.resize_uninitialized(nodeCount);
    data.m_Strings.resize_uninitialized(stringBufferSize);
    // The string index and the byte offsets describe the previous content and must not outlive it.
    data.ResetStringIndex();
    data.m_ByteOffsets.clear();
    if (nodeSize == kNodeSize)
    {
        std::memcpy(static_cast<void*>(data.m_Nodes.data()), read, static_cast<size_t>(nodeBytes));
        read += nodeBytes;
    }
    else
    {
        // The 24-byte node is the 32-byte one without its last word.
        for (uint32_t i = 0; i < nodeCount; ++i, read += kLegacyNodeSize)
        {
            TypeTreeNode& node = data.m_Nodes[i];
            std::memcpy(static_cast<void*>(&node), read, kLegacyNodeSize);
            // The array was resized without initialisation, so this word would otherwise hold
            // garbage.
            node.m_Reserved = 0;
        }
    }
    if (stringBufferSize > 0)
        std::memcpy(data.m_Strings.data(), read, stringBufferSize);
    read += stringBufferSize;

    for (TypeTreeNode& node : data.m_Nodes)
    {
        if (swap)
            SwapNode(node);
        // Before version 19 the byte held the array flag only.
        if (nodeSize == kLegacyNodeSize)
            node.m_TypeFlags = node.m_TypeFlags != 0 ? TypeTreeNode::kArrayFlag : 0;
    }
    cursor = read;
    return true;
}

// Reads one node and then its subtree, moving the caller's cursor as it goes, so a false return
// can leave the cursor midway and the nodes read so far in the tree. With two empty names, a leaf
// takes 30 bytes in version 2, 18 in version 3 and 26 in the other versions.
bool TypeTree_ReadNodeRecursive(TypeTreeData& data, size_t nodePosition, const uint8_t*& cursor,
                                const uint8_t* end, int32_t version, bool swap, int depth)
{
    using namespace TypeTreeReadLocal;
    const char* typeName = nullptr;
    const char* fieldName = nullptr;
    if (!ReadCString(cursor, end, typeName) || !ReadCString(cursor, end, fieldName))
        return false;
    const uint32_t typeOffset = CurrentTypeName(TypeTree_InternString(data, typeName));
    const uint32_t nameOffset = TypeTree_InternString(data, fieldName);

    int32_t byteSize = 0;
    int32_t index = -1;
    int32_t isArray = 0;
    int32_t nodeVersion = 0;
    uint32_t metaFlags = 0;
    int32_t childCount = 0;
    if (!ReadValue(cursor, end, swap, byteSize))
        return false;
    if (version == 2)
    {
        int32_t reserved;
        if (!ReadValue(cursor, end, swap, reserved))
            return false;
    }
    // Version 3 stores neither index nor meta flags; the defaults -1 and 0 stay.
    if (version != 3 && !ReadValue(cursor, end, swap, index))
        return false;
    if (!ReadValue(cursor, end, swap, isArray) || !ReadValue(cursor, end, swap, nodeVersion))
        return false;
    if (version != 3 && !ReadValue(cursor, end, swap, metaFlags))
        return false;
    if (!ReadValue(cursor, end, swap, childCount))
        return false;

    // This reference is not used once children are added, since growing the array can move the
    // nodes; that is also why a position is passed instead of a pointer.
    TypeTreeNode& node = data.m_Nodes[nodePosition];
    node.m_TypeStrOffset = typeOffset;
    node.m_NameStrOffset = nameOffset;
    node.m_ByteSize = byteSize;
    node.m_Index = index;
    node.m_TypeFlags = isArray != 0 ? TypeTreeNode::kArrayFlag : 0;
    node.m_Version = static_cast<int16_t>(nodeVersion);
    node.m_MetaFlag = metaFlags;

    QUARN_FAIL_RETURN_IF(static_cast<uint32_t>(childCount) > kMaxChildCount || depth >= kMaxDepth, false,
                         "Fatal error while reading file. Header is invalid!");
    for (int32_t i = 0; i < childCount; ++i)
    {
        // Each child's subtree is read completely before the next child is added, which gives the
        // parent-first order the iterator relies on.
        const size_t child = TypeTree_AddChildNode(data, nodePosition);
        if (!TypeTree_ReadNodeRecursive(data, child, cursor, end, version, swap, depth + 1))
            return false;
    }
    return true;
}
