/*
 * Indexes the strings of the built-in block by hash, so that a text of equal content resolves to
 * the block's own address. The constructor walks the block once to fill the buckets; Find hashes
 * the text, scans one bucket and returns the stored pointer. FindCommonString does the same
 * through the process-wide table, once RegisterCommonStringTable has registered it and it has been
 * created.
 */
#include "Runtime/Containers/CommonStringTable.h"

#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

namespace CommonStringTableLocal
{
constexpr uint32_t kFnvOffsetBasis = 0x811c9dc5u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr int32_t kTableOrder = -1;

constinit RuntimeStatic<CommonStringTable, RuntimeStaticCreation::AtStartup> s_Table(kMemString, kTableOrder);
} // namespace CommonStringTableLocal

CommonStringTable::CommonStringTable(MemLabelId label) : m_Label(label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(label);
    // Steps over each text and its NUL: "AABB" at 0 leads to offset 5. The final empty string
    // advances by one byte, which lands exactly on the end.
    for (const char* text = CommonStringBufferBegin(); text != CommonStringBufferEnd(); text += strlen(text) + 1)
    {
        const uint32_t hash = Hash(text);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
    }
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.shrink_to_fit();
}

uint32_t CommonStringTable::Hash(const char* text)
{
    uint32_t hash = CommonStringTableLocal::kFnvOffsetBasis;
    // Read as unsigned char, so bytes above 127 are not sign-extended before the XOR.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        hash = (hash ^ *p) * CommonStringTableLocal::kFnvPrime;
    return hash;
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    if (IsInCommonStringBuffer(text))
        return text;
    const uint32_t hash = Hash(text);
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
    {
        // Different texts can share a hash, so strcmp decides; comparing hashes first spares most
        // calls.
        if (entry.hash == hash && strcmp(entry.text, text) == 0)
            return entry.text;
    }
    return nullptr;
}

CommonStringTable* GetCommonStringTable()
{
    return CommonStringTableLocal::s_Table.GetIfCreated();
}

const char* FindCommonString(const char* text)
{
    if (text != nullptr && IsInCommonStringBuffer(text))
        return text;
    const CommonStringTable* table = GetCommonStringTable();
    return table != nullptr ? table->Find(text) : nullptr;
}

void RegisterCommonStringTable()
{
    using namespace CommonStringTableLocal;
    s_Table.SetAllocationNames("Core", "CommonStringTable");
    s_Table.Register();
}
