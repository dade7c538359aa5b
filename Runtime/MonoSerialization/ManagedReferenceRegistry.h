#pragma once
// The objects that "SerializeReference" fields hold, for one transfer of one script object: each object (null included)
// gets a dense id in order of first encounter, the fields store only the id, and the objects themselves are transferred
// once each after the owning object's fields. While reading, fields record fix-ups (where the object of an id must be
// stored) that are applied once the registry's objects have been read.
//
// One per TransferScriptingObject call, on that call's thread. Objects in the table are raw pointers: while writing
// they are held by the fields that refer to them; objects created while reading are owned by the calling thread's
// deferred-release list until a fix-up stores them.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/MonoSerialization/SerializationCommand.h"

class ManagedReferenceRegistry
{
public:
    // The object's id: its index when it is in the table, else it is appended (null too).
    int32_t GetOrAssignId(ScriptingObjectPtr object);

    int32_t GetObjectCount() const { return static_cast<int32_t>(m_Objects.size()); }
    ScriptingObjectPtr GetObject(int32_t id) const { return m_Objects[static_cast<size_t>(id)]; }
    void SetObject(int32_t id, ScriptingObjectPtr object) { m_Objects[static_cast<size_t>(id)] = object; }

    // Where the object of id must be stored once it is read. An id not below the table's size first
    // grows the table by one null slot (so damaged ids cannot make it huge).
    void RecordFieldFixup(int32_t id, const SerializationCommandContext& context, int32_t fieldOffset);
    void RecordElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index);
    int32_t GetFixupCount() const { return static_cast<int32_t>(m_Fixups.size()); }
    // Stores each id's object (null for ids beyond the table) into every place recorded for it.
    void ApplyFixups();

private:
    struct Fixup
    {
        int32_t id;
        ScriptingArrayPtr array; // element fix-up when not null
        int32_t index;
        uint8_t* slot;           // field fix-up: the field's address
    };
    void GrowFor(int32_t id);

    dynamic_array<ScriptingObjectPtr> m_Objects{kMemSerialization};
    dynamic_array<Fixup> m_Fixups{kMemSerialization};
};

// The class handle of the end marker's type: never a real class (every byte of the handle is 0xFA),
// so it must not be used as one.
ScriptingClassPtr TerminusScriptingClass();

// The type triple of a referenced object's class: "Outer/Inner" names, the outermost class's
// namespace, the assembly name; three empty strings for null; the reserved names for the terminus.
struct ReferencedManagedType
{
    core::string className{kMemSerialization};
    core::string nameSpace{kMemSerialization};
    core::string assemblyName{kMemSerialization};

    static ReferencedManagedType Of(ScriptingClassPtr klass);
    static ReferencedManagedType Terminus(); // "Terminus", "QuarnEngine.DMAT", "FAKE_ASM"
    bool IsTerminus() const;
    bool IsEmpty() const { return className.empty() && nameSpace.empty() && assemblyName.empty(); }
    // The class it names: the terminus class for the reserved names, null for an empty triple or a
    // class that is not loaded.
    ScriptingClassPtr Resolve() const;
};

// The field name of an entry in the type-tree form: 8 upper-case hexadecimal digits.
core::string RegistryIndexName(int32_t id);

class StreamedBinaryRead;
class StreamedBinaryWrite;
class SafeBinaryRead;
class GenerateTypeTree;
class RemapPPtrTransfer;

// The registry passes, run by TransferScriptingObject after the owning object's list (see there).
void WriteManagedReferences(StreamedBinaryWrite& transfer, ManagedReferenceRegistry& registry);
void ReadManagedReferences(StreamedBinaryRead& transfer, ManagedReferenceRegistry& registry);
void SafeReadManagedReferences(SafeBinaryRead& transfer, ManagedReferenceRegistry& registry);
void DescribeManagedReferences(GenerateTypeTree& transfer, ManagedReferenceRegistry& registry);
void RemapManagedReferences(RemapPPtrTransfer& transfer, ManagedReferenceRegistry& registry);
