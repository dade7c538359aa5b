/*
 * Keeps renamed fields in an array ordered by type name and current field name, so that a binary
 * search finds a field's old names. A start-up callback creates the process-wide table and adds
 * the built-in renames, and a shutdown callback frees it; outside that span registration does
 * nothing and lookups find nothing. Both ways of adding a rename meet in AddNames, which searches
 * before it inserts and so keeps the order and skips duplicates. Keep decides whether a name is
 * stored as the caller's pointer or as a copy, which settles what the destructor must free.
 */
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>
#include <cstring>

namespace TransferNameConversionsLocal
{
// With the serialization caches: before the order-0 statics that load anything.
constexpr int32_t kTableOrder = -999;

TransferNameConversions* s_Table = nullptr;
InitCleanupNode s_Node;

void CreateTable(void*)
{
    // A repeated start-up call keeps the existing table along with the renames already added to
    // it.
    if (s_Table != nullptr)
        return;
    s_Table = QUARN_NEW_ARGS(TransferNameConversions, kMemSerialization, kMemSerialization, false);
    RegisterBuiltinFieldRenames(*s_Table);
}

void DestroyTable(void*)
{
    QUARN_DELETE(s_Table, kMemSerialization);
    // Makes Get return null again, and lets a later CreateTable build a fresh table.
    s_Table = nullptr;
}

// Compares the characters. The built-in order of const char* would go by address and miss equal
// text stored elsewhere.
bool TextLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0;
}
} // namespace TransferNameConversionsLocal

bool TransferNameConversions::OldNameSet::Contains(const char* name) const
{
    const char* const* at = std::lower_bound(m_Names.begin(), m_Names.end(), name, TransferNameConversionsLocal::TextLess);
    return at != m_Names.end() && std::strcmp(*at, name) == 0;
}

TransferNameConversions::TransferNameConversions(MemLabelId label, bool ownsStrings)
    : m_Label(label), m_OwnsStrings(ownsStrings), m_Entries(label), m_Copies(label)
{
}

TransferNameConversions::~TransferNameConversions()
{
    // Keep fills m_Copies only in a table that does not own its strings, so no name is freed both
    // here and in the loop below.
    for (char* copy : m_Copies)
        FreeWithLabel(copy, m_Label);
    if (!m_OwnsStrings)
        return;
    // Each entry holds its own copy of the type name, even when several entries share a type, so
    // dropping it once per entry is right.
    for (Entry& entry : m_Entries)
    {
        Drop(entry.typeName);
        Drop(entry.fieldName);
        for (const char* name : entry.oldNames.m_Names)
            Drop(name);
    }
}

const char* TransferNameConversions::Keep(const char* text, bool copy)
{
    if (!m_OwnsStrings && !copy)
        return text;
    const size_t size = std::strlen(text) + 1;
    char* kept = static_cast<char*>(AllocateWithLabel(size, m_Label, 1, __FILE__, __LINE__));
    std::memcpy(kept, text, size);
    if (!m_OwnsStrings)
        m_Copies.push_back(kept); // Drop leaves the names of a non-owning table alone
    return kept;
}

void TransferNameConversions::Drop(const char* text)
{
    if (m_OwnsStrings)
        FreeWithLabel(const_cast<char*>(text), m_Label);
}

TransferNameConversions::Entry* TransferNameConversions::LowerBound(const char* typeName, const char* fieldName)
{
    // The 0 is a placeholder that the comparison ignores; the real key is the captured pair of
    // names.
    return std::lower_bound(m_Entries.begin(), m_Entries.end(), 0,
                            [typeName, fieldName](const Entry& entry, int)
                            {
                                const int type = std::strcmp(entry.typeName, typeName);
                                return type < 0 || (type == 0 && std::strcmp(entry.fieldName, fieldName) < 0);
                            });
}

void TransferNameConversions::Add(const char* typeName, const char* oldName, const char* newName)
{
    AddNames(typeName, oldName, newName, false);
}

void TransferNameConversions::AddCopied(const char* typeName, const char* oldName, const char* newName)
{
    AddNames(typeName, oldName, newName, true);
}

void TransferNameConversions::AddNames(const char* typeName, const char* oldName, const char* newName, bool copy)
{
    Entry* entry = LowerBound(typeName, newName);
    // After ("T", "a", "x"), adding ("T", "b", "x") finds the same entry and only extends its old
    // names to a, b. A new entry is made when either the type or the field differs.
    if (entry == m_Entries.end() || std::strcmp(entry->typeName, typeName) != 0 ||
        std::strcmp(entry->fieldName, newName) != 0)
        entry = m_Entries.insert(entry, Entry{Keep(typeName, copy), Keep(newName, copy), OldNameSet(m_Label)});

    dynamic_array<const char*>& names = entry->oldNames.m_Names;
    const char** at = std::lower_bound(names.begin(), names.end(), oldName, TransferNameConversionsLocal::TextLess);
    if (at != names.end() && std::strcmp(*at, oldName) == 0)
        return;
    // The name is kept only once the search has shown it to be absent, so a repeated triple
    // allocates nothing.
    names.insert(at, Keep(oldName, copy));
}

TransferNameConversions* TransferNameConversions::Get()
{
    return TransferNameConversionsLocal::s_Table;
}

void TransferNameConversions::Register(const char* typeName, const char* oldName, const char* newName)
{
    // A rename registered while there is no table is dropped silently, not queued.
    if (TransferNameConversions* table = Get())
        table->Add(typeName, oldName, newName);
}

void TransferNameConversions::RegisterCopied(const char* typeName, const char* oldName, const char* newName)
{
    if (TransferNameConversions* table = Get())
        table->AddCopied(typeName, oldName, newName);
}

const TransferNameConversions::OldNameSet* TransferNameConversions::Find(const TransferNameConversions* table,
                                                                         const char* typeName, const char* fieldName)
{
    if (table == nullptr || typeName == nullptr || fieldName == nullptr)
        return nullptr;
    // LowerBound is not const but only searches, so the cast changes nothing in the table.
    const Entry* entry = const_cast<TransferNameConversions*>(table)->LowerBound(typeName, fieldName);
    if (entry == table->m_Entries.end() || std::strcmp(entry->typeName, typeName) != 0 ||
        std::strcmp(entry->fieldName, fieldName) != 0)
        return nullptr;
    // Points into the entry array: adding another entry can move it, so the result must not be
    // held across additions.
    return &entry->oldNames;
}

void RegisterTransferNameConversions()
{
    using namespace TransferNameConversionsLocal;
    InitCleanupRegistry::Add(s_Node, &CreateTable, &DestroyTable, kTableOrder, nullptr);
}
