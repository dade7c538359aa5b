#pragma once
// A position in a type tree's flat node array. The first child of a node is the next node when it is
// one level deeper; the next sibling is the first following node not deeper than the node, when it
// is at the same level; the father is the nearest earlier node one level up. Every step stays
// inside the array, whatever levels a tree read from a file holds.
//
// A plain value; valid while the tree's data lives and is not changed.
#include "Runtime/BaseClasses/Serialize/TypeTree.h"

#include <cstdint>

class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTreeData* data, uint32_t position) : m_Data(data), m_Position(position) {}

    bool IsNull() const { return m_Data == nullptr; }
    const TypeTreeNode& GetNode() const { return m_Data->m_Nodes[m_Position]; }
    const TypeTreeData* GetData() const { return m_Data; }
    uint32_t GetPosition() const { return m_Position; }

    const char* Name() const { return TypeTree_GetString(*m_Data, GetNode().m_NameStrOffset); }
    const char* Type() const { return TypeTree_GetString(*m_Data, GetNode().m_TypeStrOffset); }

    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator LastChild() const;
    // The byte offset recorded for the node, or kNoByteOffset beyond the recorded offsets.
    uint32_t GetByteOffset() const;

    friend bool operator==(const TypeTreeIterator& a, const TypeTreeIterator& b)
    {
        return a.m_Data == b.m_Data && (a.m_Data == nullptr || a.m_Position == b.m_Position);
    }

private:
    const TypeTreeData* m_Data = nullptr;
    uint32_t m_Position = 0;
};
