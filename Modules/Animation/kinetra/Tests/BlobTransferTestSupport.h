#pragma once
// For tests of the runtime records' stored forms: one value through a backend over a byte vector
// (the root field "Base"), and type-tree nodes by name. Test-side.
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace BlobTransferTestSupport
{
using StreamBytes = std::vector<uint8_t>;

inline ByteBuffer BufferOf(const StreamBytes& bytes)
{
    ByteBuffer buffer(kMemTest);
    buffer.assign(bytes.begin(), bytes.end());
    return buffer;
}

template <class T> StreamBytes WriteStream(T& owner)
{
    ByteBuffer bytes(kMemTest);
    WriteValue(owner, bytes);
    return StreamBytes(bytes.begin(), bytes.end());
}

// Returns where the reader ended.
template <class T> size_t ReadStream(T& owner, const StreamBytes& bytes)
{
    return ReadValue(owner, BufferOf(bytes));
}

// Returns where the converting reader's last read ended (alignment after it not counted).
template <class T> size_t SafeReadStream(T& owner, const TypeTree& tree, const StreamBytes& bytes)
{
    return SafeReadValue(owner, tree, BufferOf(bytes));
}

// The direct children of a node as "type name".
inline std::vector<std::string> TypedChildren(const TypeTreeIterator& node)
{
    std::vector<std::string> children;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        children.push_back(std::string(child.Type()) + " " + child.Name());
    return children;
}

inline TypeTreeIterator NamedChild(const TypeTreeIterator& node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    }
    return TypeTreeIterator();
}

// An offset pointer as older data stored it: an "OffsetPtr" node holding its record as "data".
template <class T> struct OldPointer
{
    T data;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(data, "data"); }
};
} // namespace BlobTransferTestSupport
