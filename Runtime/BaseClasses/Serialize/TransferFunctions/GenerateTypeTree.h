#pragma once
// The transfer backend that builds the type tree of a class from its transfer function: one node per
// field with type name, field name, byte size (the sum of the children's, -1 as soon as one is
// variable), version, meta flags (a child starts from its parent's, without kMetaDescendantAligns),
// index and the field's byte offset inside the object (or inside the script instance behind a
// script-backed object).
//
// Threads: one thread at a time; the tree is complete (and may be shared) once the transfer ends.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

class GenerateTypeTree : public TransferBackendBase
{
public:
    // Fills tree (reset to its single root node) with the flags also recorded in the tree's data.
    // object and objectSize: the object whose fields get byte offsets.
    GenerateTypeTree(TypeTree& tree, InstructionFlags flags, const void* object = nullptr, uint32_t objectSize = 0);

    static constexpr bool IsGeneratingTypeTree() { return true; }

    void SetScriptRange(const void* start, uint32_t size);

    // Opens a node as a child of the open node (the root when none is open) and makes it current.
    void BeginTransfer(const char* name, const char* typeName, const void* address, FieldMetaFlags metaFlags);
    // Closes the current node, adding its byte size to its father's.
    void EndTransfer();
    // An array node of the given type with its "size" child ("int", 4 bytes); the element follows.
    void BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress, FieldMetaFlags metaFlags);
    void EndArrayTransfer();
    void SetVersion(int16_t version);
    // Marks the open node's last child to align the stream after it (nothing without a child).
    void Align();

    // The open node (for transfers that adjust it, such as compact value types).
    TypeTreeNode& GetActiveNode() { return m_Data->m_Nodes[m_Open.back()]; }
    bool HasActiveNode() const { return !m_Open.empty(); }

    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = kNoMetaFlags)
    {
        BeginTransfer(name, TransferValueTraits<T>::GetTypeString(), TransferValueTraits<T>::Address(value), metaFlags);
        TransferValueTraits<T>::Transfer(value, *this);
        EndTransfer();
    }
    template <class T>
    void TransferWithTypeString(T& value, const char* name, const char* typeName, FieldMetaFlags metaFlags = 0)
    {
        BeginTransfer(name, typeName, TransferValueTraits<T>::Address(value), metaFlags);
        TransferValueTraits<T>::Transfer(value, *this);
        EndTransfer();
    }

    template <class T> void TransferScalar(T& value) { GetActiveNode().m_ByteSize = static_cast<int32_t>(sizeof(T)); }

    template <class Container> void TransferArrayField(Container& container, FieldMetaFlags arrayMetaFlags)
    {
        int32_t size = 0;
        BeginArrayTransfer(CommonTypeName("Array"), CommonTypeName("Array"), &size, arrayMetaFlags);
        ContainerElement<Container> element{};
        Transfer(element, CommonTypeName("data"));
        EndArrayTransfer();
        Align();
    }

    template <class Map> void TransferMapField(Map& map)
    {
        int32_t size = 0;
        BeginArrayTransfer(CommonTypeName("Array"), CommonTypeName("Array"), &size, kNoMetaFlags);
        MapElement<Map> element{};
        Transfer(element, CommonTypeName("data"));
        EndArrayTransfer();
        Align();
    }

    // The two fields of a stored reference.
    void TransferReference(int32_t& instanceID, bool isDirectPointer);

    // Raw bytes: an array node of type "TypelessData" with "size" and one "UInt8" "data" node.
    void TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags = 0);
    void TransferTypelessData(int32_t size, const void* data) {}

private:
    TypeTreeData* m_Data;
    dynamic_array<uint32_t> m_Open; // positions of the open nodes, innermost last
    const uint8_t* m_ObjectStart;
    uint32_t m_ObjectSize;
    const uint8_t* m_ScriptStart = nullptr;
    uint32_t m_ScriptSize = 0;
    int32_t m_NextIndex = 0;
};
