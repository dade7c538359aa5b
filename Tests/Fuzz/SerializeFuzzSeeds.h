#pragma once
// Seed writers shared by the serialization fuzz targets: a type tree in the stored layouts (the blob
// layouts and the recursive one, either byte order), and the seed file every seed writer writes
// through (WriteSeed). Built into a target only when it is compiled
// with QUARN_FUZZ_SEED_WRITER, which turns the target into a program that writes its corpus:
//     the build makes each such program as Fuzz<Name>Seeds; run it with Tests/Fuzz/Corpus/<Name>
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace SerializeFuzzSeeds
{
using Bytes = std::vector<uint8_t>;

template <class T> void Put(Bytes& out, T value, bool bigEndian)
{
    if (bigEndian)
        ByteSwapValue(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// nodeCount, string bytes, nodes (32 bytes, or 24 without the last word), strings.
inline void AppendBlob(const TypeTree& tree, Bytes& out, bool largeNodes, bool bigEndian)
{
    const TypeTreeData& data = tree.GetData();
    Put(out, static_cast<uint32_t>(data.m_Nodes.size()), bigEndian);
    Put(out, static_cast<uint32_t>(data.m_Strings.size()), bigEndian);
    for (const TypeTreeNode& node : data.m_Nodes)
    {
        Put(out, node.m_Version, bigEndian);
        out.push_back(node.m_Level);
        out.push_back(node.m_TypeFlags);
        Put(out, node.m_TypeStrOffset, bigEndian);
        Put(out, node.m_NameStrOffset, bigEndian);
        Put(out, node.m_ByteSize, bigEndian);
        Put(out, node.m_Index, bigEndian);
        Put(out, node.m_MetaFlag, bigEndian);
        if (largeNodes)
            Put(out, node.m_Reserved, bigEndian);
    }
    out.insert(out.end(), data.m_Strings.begin(), data.m_Strings.end());
}

// The recursive layout of a format version (2, 3 and 4 to 9 and 11 store slightly different fields).
inline void AppendRecursive(const TypeTreeIterator& node, Bytes& out, int version, bool bigEndian)
{
    const auto text = [&out](const char* s) { out.insert(out.end(), s, s + std::strlen(s) + 1); };
    text(node.Type());
    text(node.Name());
    const TypeTreeNode& n = node.GetNode();
    Put(out, n.m_ByteSize, bigEndian);
    if (version == 2)
        Put(out, int32_t(0), bigEndian);
    if (version != 3)
        Put(out, n.m_Index, bigEndian);
    Put(out, int32_t(n.IsArray() ? 1 : 0), bigEndian);
    Put(out, int32_t(n.m_Version), bigEndian);
    if (version != 3)
        Put(out, n.m_MetaFlag, bigEndian);
    int32_t children = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++children;
    Put(out, children, bigEndian);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        AppendRecursive(child, out, version, bigEndian);
}

inline bool WriteSeed(const std::string& folder, const char* name, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty seed writes nothing: its data() may be null, which fwrite must not be given.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace SerializeFuzzSeeds
