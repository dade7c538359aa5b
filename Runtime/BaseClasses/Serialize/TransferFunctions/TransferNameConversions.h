#pragma once
// Renames of serialized fields: for a pair (type name, current field name) the old field names under
// which older data stored the field. The converting reader (SafeBinaryRead) takes a stored child
// whose name is an old name of the requested field in its second lookup pass. The type name is that
// of the enclosing field: the class name for an object's fields, the structure's type name for a
// nested structure's fields, the script class for a script component's fields. Threads: filled on
// the main thread at start-up, then read from any thread without a lock.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

class TransferNameConversions
{
public:
    // Old names of one field, ordered as text.
    class OldNameSet
    {
    public:
        explicit OldNameSet(MemLabelId label) : m_Names(label) {}
        bool Contains(const char* name) const;
        size_t size() const { return m_Names.size(); }
        const char* operator[](size_t i) const { return m_Names[i]; }

    private:
        friend class TransferNameConversions;
        dynamic_array<const char*> m_Names;
    };

    // ownsStrings: names are copied under the label (and a copy is freed again when the name was
    // already present). The process-wide table stores the registered static text itself.
    explicit TransferNameConversions(MemLabelId label, bool ownsStrings = false);
    ~TransferNameConversions();
    TransferNameConversions(const TransferNameConversions&) = delete;
    TransferNameConversions& operator=(const TransferNameConversions&) = delete;

    // Adds oldName to the old names of (typeName, newName); the same triple twice changes nothing.
    void Add(const char* typeName, const char* oldName, const char* newName);
    // The same for names made at run time (read from script metadata): each name that enters the
    // table is copied under its label, also when the table does not own its strings.
    void AddCopied(const char* typeName, const char* oldName, const char* newName);
    size_t GetKeyCount() const { return m_Entries.size(); }

    // The process-wide table (null before start-up and after shutdown), and registration into it.
    static TransferNameConversions* Get();
    static void Register(const char* typeName, const char* oldName, const char* newName);
    static void RegisterCopied(const char* typeName, const char* oldName, const char* newName);
    // The old names of a field, or null (also for a null table).
    static const OldNameSet* Find(const TransferNameConversions* table, const char* typeName, const char* fieldName);
    static bool Contains(const OldNameSet* set, const char* name) { return set != nullptr && set->Contains(name); }

private:
    struct Entry
    {
        const char* typeName;
        const char* fieldName;
        OldNameSet oldNames;
    };

    void AddNames(const char* typeName, const char* oldName, const char* newName, bool copy);
    const char* Keep(const char* text, bool copy);
    void Drop(const char* text);
    Entry* LowerBound(const char* typeName, const char* fieldName);

    MemLabelId m_Label;
    bool m_OwnsStrings;
    dynamic_array<Entry> m_Entries; // ordered by type name, then field name
    dynamic_array<char*> m_Copies;  // what AddCopied copied into a table that does not own its strings
};

// The renames of the engine's classes, one row per renamed field.
void RegisterBuiltinFieldRenames(TransferNameConversions& table);
// One process-wide table lives between the start-up and shutdown passes of the init/clean-up
// registry (RegisterTransferNameConversions); the built-in renames are added by one explicit list
// when it is created.
//
// Enters the process-wide table into the init/clean-up registry: created (and filled with the
// built-in renames) by the start-up pass, freed by the shutdown pass. Called from
// RegisterRuntimeStatics.
void RegisterTransferNameConversions();
