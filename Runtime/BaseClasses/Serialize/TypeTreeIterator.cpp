/*
 * Steps through a parent-first node array by comparing levels, with no stored links. Each step
 * returns a new iterator, null when there is no such node, and a null iterator yields null again,
 * so steps can be chained. With levels 0, 1, 2, 2, 1, Next from position 1 passes positions 2 and
 * 3 and returns 4, and Father from 3 returns 1.
 */
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

TypeTreeIterator TypeTreeIterator::Children() const
{
    if (m_Data == nullptr)
        return TypeTreeIterator();
    // Widened first, so the largest 32-bit position cannot wrap round to node 0.
    const size_t next = size_t(m_Position) + 1;
    if (next < m_Data->m_Nodes.size() && m_Data->m_Nodes[next].m_Level == GetNode().m_Level + 1)
        return TypeTreeIterator(m_Data, static_cast<uint32_t>(next));
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (m_Data == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    const size_t count = m_Data->m_Nodes.size();
    for (size_t i = size_t(m_Position) + 1; i < count; ++i)
    {
        const uint8_t other = m_Data->m_Nodes[i].m_Level;
        if (other < level)
            return TypeTreeIterator();
        if (other == level)
            return TypeTreeIterator(m_Data, static_cast<uint32_t>(i));
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    if (m_Data == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    if (level == 0)
        return TypeTreeIterator();
    for (uint32_t i = m_Position; i-- > 0;)
    {
        const uint8_t other = m_Data->m_Nodes[i].m_Level;
        if (other == level - 1)
            return TypeTreeIterator(m_Data, i);
        // A shallower node before any father means the levels skip one, as in 0, 2, so there is no
        // father.
        if (other < level - 1)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastChild() const
{
    TypeTreeIterator child = Children();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.Next(); !next.IsNull(); next = next.Next())
        child = next;
    return child;
}

uint32_t TypeTreeIterator::GetByteOffset() const
{
    if (m_Data == nullptr || m_Position >= m_Data->m_ByteOffsets.size())
        return kNoByteOffset;
    return m_Data->m_ByteOffsets[m_Position];
}
