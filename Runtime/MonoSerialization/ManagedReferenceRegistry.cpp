/*
 * Transfers the objects behind reference fields once each, in id order, in five passes: binary
 * write, binary read, converting read, type-tree description and ID remap. Each pass asks for the
 * object count again on every turn, because running one object's commands can add further objects
 * to the end of the table. The write, describe and remap passes start from objects already in the
 * table. The two read passes start from null slots reserved while fix-ups were recorded, fill
 * those slots, and then store the objects through ApplyFixups. The binary form relies on position
 * alone, while the converting reader finds entries by name.
 */
#include "Runtime/MonoSerialization/ManagedReferenceRegistry.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/CityHash.h"

#include <cstring>

// Objects are compared by pointer and the index serves as the id, so ids stay dense and nulls
// share one slot: A, null, A, null on an empty table gives 0, 1, 0, 1.
int32_t ManagedReferenceRegistry::GetOrAssignId(ScriptingObjectPtr object)
{
    // Registries hold a handful of objects: a linear search beats a map's allocations.
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Objects[i] == object)
            return static_cast<int32_t>(i);
    }
    m_Objects.push_back(object);
    return static_cast<int32_t>(m_Objects.size() - 1);
}

// Adds at most one slot per recorded reference: with two slots, either id 2 or a damaged id 900
// grows the table to three, and a negative id adds nothing.
void ManagedReferenceRegistry::GrowFor(int32_t id)
{
    if (id >= 0 && static_cast<size_t>(id) >= m_Objects.size())
        m_Objects.push_back(nullptr);
}

// The field's address is computed now, while its context is at hand, and has to stay valid until
// ApplyFixups runs.
void ManagedReferenceRegistry::RecordFieldFixup(int32_t id, const SerializationCommandContext& context, int32_t fieldOffset)
{
    GrowFor(id);
    m_Fixups.push_back(Fixup{id, nullptr, 0, context.FieldAddress(fieldOffset)});
}

// Keeps the array and index instead of an address. The array must not be null, because ApplyFixups
// takes a null array as the sign of a field fix-up and would use the slot, which is null here.
void ManagedReferenceRegistry::RecordElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index)
{
    GrowFor(id);
    m_Fixups.push_back(Fixup{id, array, index, nullptr});
}

// Has to run after the objects are read, since an id can name an entry stored further on and
// objects can refer to each other. Fix-ups with the same id store the same pointer, so a shared
// object stays shared.
void ManagedReferenceRegistry::ApplyFixups()
{
    for (const Fixup& fixup : m_Fixups)
    {
        // An id of -1 or one past the table's end stores null instead of indexing outside
        // m_Objects.
        const bool known = fixup.id >= 0 && static_cast<size_t>(fixup.id) < m_Objects.size();
        ScriptingObjectPtr object = known ? m_Objects[static_cast<size_t>(fixup.id)] : nullptr;
        if (fixup.array != nullptr)
            ScriptingArraySetObject(fixup.array, fixup.index, object);
        else
            ScriptingObjectStoreField(fixup.slot, object);
    }
    m_Fixups.clear();
}

ScriptingClassPtr TerminusScriptingClass()
{
    uintptr_t handle;
    std::memset(&handle, 0xFA, sizeof(handle));
    return reinterpret_cast<ScriptingClassPtr>(handle);
}

ReferencedManagedType ReferencedManagedType::Of(ScriptingClassPtr klass)
{
    ReferencedManagedType type;
    if (klass == nullptr)
        return type;
    // Has to come before the class queries below, because the terminus handle points to no class.
    if (klass == TerminusScriptingClass())
        return Terminus();
    type.assemblyName = ScriptingClassGetAssemblyName(klass);
    ScriptingClassPtr outermost = klass;
    core::string name(ScriptingClassGetName(klass), kMemSerialization);
    // Each turn puts the next outer name in front: for C inside B inside A the name goes from C to
    // B/C to A/B/C, and outermost ends as A, which supplies the namespace.
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringType(klass); outer != nullptr;
         outer = ScriptingClassGetDeclaringType(outer))
    {
        name = core::string(ScriptingClassGetName(outer), kMemSerialization) + "/" + name;
        outermost = outer;
    }
    type.className = name;
    type.nameSpace = ScriptingClassGetNamespace(outermost);
    return type;
}

ReferencedManagedType ReferencedManagedType::Terminus()
{
    ReferencedManagedType type;
    type.className = "Terminus";
    type.nameSpace = "QuarnEngine.DMAT";
    type.assemblyName = "FAKE_ASM";
    return type;
}

bool ReferencedManagedType::IsTerminus() const
{
    return className == "Terminus" && nameSpace == "QuarnEngine.DMAT" && assemblyName == "FAKE_ASM";
}

ScriptingClassPtr ReferencedManagedType::Resolve() const
{
    // The reserved names are answered here so that they do not reach the class lookup.
    if (IsTerminus())
        return TerminusScriptingClass();
    // A triple with an empty class name but another part filled also gives null, although IsEmpty
    // is false for it; ReadManagedReferences treats the two cases differently.
    if (IsEmpty() || className.empty())
        return nullptr;
    return GetOptionalScriptingClass(assemblyName.c_str(), nameSpace.c_str(), className.c_str());
}

core::string RegistryIndexName(int32_t id)
{
    // The unsigned cast keeps the bit pattern: 26 gives 0000001A and -1 gives FFFFFFFF.
    return Format("%08X", static_cast<uint32_t>(id));
}

namespace ManagedReferenceRegistryCpp
{
// Runs an object's own list of key (from its class's cache entry, or built for this call).
void RunObjectCommands(CommandListKey key, ScriptingObjectPtr object, void* transfer)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    // Declared outside the branch that fills it because list may point to it until the commands
    // have run.
    SerializationCommandList temporary;
    const SerializationCommandList* list = nullptr;
    if (SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(klass))
        list = entry->FindCommands(key);
    if (list == nullptr)
    {
        BuildTemporaryCommands(key, klass, temporary);
        list = &temporary;
    }
    SerializationCommandContext context;
    context.target = object;
    context.targetClass = klass;
    context.transfer = transfer;
    const SerializationCommand* begin = list->commands.data();
    RunSerializationCommands(CommandSpan{begin, begin + list->commands.size(), static_cast<int32_t>(list->commands.size())},
                             context);
}

// A script class's hash for the type-tree cache: Hash64Bytes of its assembly, namespace and name, kept in
// the script-class hash cache under the class's identity.
uint64_t ScriptClassHash(ScriptingClassPtr klass)
{
    const uint64_t identity = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
    // A result of 0 counts as not cached, and the hash is then computed from the names.
    if (const uint64_t known = TypeTreeCache::FindScriptClassHash(identity))
        return known;
    const ReferencedManagedType type = ReferencedManagedType::Of(klass);
    // Class Inner inside Outer, with namespace Game and assembly Main, gives the text
    // Main:Game.Outer/Inner.
    core::string text(type.assemblyName, kMemTempAlloc);
    text += ":";
    text += type.nameSpace;
    text += ".";
    text += type.className;
    const uint64_t hash = Hash64Bytes(text.c_str(), text.size());
    TypeTreeCache::InsertScriptClassHash(identity, hash);
    return hash;
}

// The binary writer and reader share this function, which keeps their order the same: class,
// namespace, assembly.
template <class Transfer> void TransferTriple(ReferencedManagedType& type, Transfer& transfer)
{
    TransferValueTraits<core::string>::Transfer(type.className, transfer);
    TransferValueTraits<core::string>::Transfer(type.nameSpace, transfer);
    TransferValueTraits<core::string>::Transfer(type.assemblyName, transfer);
}
} // namespace ManagedReferenceRegistryCpp

using namespace ManagedReferenceRegistryCpp;

// Writes for each id the type triple and then the object's data, with the terminus triple last.
// The id itself is not written, as the position gives it. A null object is three empty strings
// with no data after them.
void WriteManagedReferences(StreamedBinaryWrite& transfer, ManagedReferenceRegistry& registry)
{
    for (int32_t id = 0; id < registry.GetObjectCount(); ++id) // the table grows while objects are written
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ReferencedManagedType type = ReferencedManagedType::Of(object != nullptr ? ScriptingObjectGetClass(object) : nullptr);
        TransferTriple(type, transfer);
        if (object != nullptr)
            RunObjectCommands({kTransferKindStreamedBinaryWrite, 0}, object, &transfer);
    }
    ReferencedManagedType end = ReferencedManagedType::Terminus();
    TransferTriple(end, transfer);
}

void ReadManagedReferences(StreamedBinaryRead& transfer, ManagedReferenceRegistry& registry)
{
    // Without recorded references the pass returns before it touches the stream.
    if (registry.GetFixupCount() == 0)
        return;
    bool stopped = false;
    for (int32_t id = 0; id < registry.GetObjectCount() && !stopped; ++id)
    {
        ReferencedManagedType type;
        TransferTriple(type, transfer);
        // The bounds test is needed beside the terminus test: a triple read past the end of the
        // data must not be resolved to a class.
        if (transfer.GetCachedReader().IsOutOfBounds() || type.IsTerminus())
        {
            stopped = true; // fewer entries stored than ids recorded: the rest stay null
            break;
        }
        // An empty triple is a stored null: no data follows it, so its slot is set to null and the
        // loop goes on to the next entry. Only a null class with some part of the triple filled
        // ends the read.
        ScriptingClassPtr klass = type.Resolve();
        if (klass == nullptr && !type.IsEmpty())
        {
            // An entry's data carries no size: a vanished class's data cannot be stepped over, so the
            // registry read stops here; later ids stay null and the fix-ups still run.
            stopped = true;
            break;
        }
        ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
        if (object != nullptr)
            RunObjectCommands({kTransferKindStreamedBinaryRead, 0}, object, &transfer);
        // Stored by index after the object's own commands have run, as those may have grown the
        // table with new fix-ups.
        registry.SetObject(id, object);
    }
    // One more triple is read after the last counted id. If it names a real class, that entry's
    // data is read into an object that gets no slot. The marker's handle is kept away from
    // ScriptingObjectNew because it is no class.
    if (!stopped)
    {
        ReferencedManagedType end;
        TransferTriple(end, transfer);
        ScriptingClassPtr klass = end.Resolve();
        const bool real = klass != nullptr && klass != TerminusScriptingClass();
        if (ScriptingObjectPtr dropped = real ? ScriptingObjectNew(klass) : nullptr)
            RunObjectCommands({kTransferKindStreamedBinaryRead, 0}, dropped, &transfer);
    }
    registry.ApplyFixups();
}

namespace ManagedReferenceRegistryCpp
{
// One entry of the converting reader's registry: false when it is not stored.
ScriptingObjectPtr SafeReadEntry(SafeBinaryRead& transfer, const char* name)
{
    // EndTransfer is called only for a BeginTransfer that returned more than 0. The type member is
    // closed before data is opened, since both lie directly inside the entry.
    if (transfer.BeginTransfer(name, "ReferencedObject", nullptr, true) <= 0)
        return nullptr;
    ScriptingObjectPtr object = nullptr;
    if (transfer.BeginTransfer("type", "ReferencedManagedType", nullptr, true) > 0)
    {
        ReferencedManagedType type;
        transfer.Transfer(type.className, "class");
        transfer.Transfer(type.nameSpace, "ns");
        transfer.Transfer(type.assemblyName, "asm");
        transfer.EndTransfer();
        ScriptingClassPtr klass = type.Resolve();
        if (klass == TerminusScriptingClass())
            klass = nullptr; // the end marker has no data
        // An unknown class or absent data leaves object null. Because entries are found by name,
        // that costs only this id, whereas ReadManagedReferences has to stop.
        if (klass != nullptr && transfer.BeginTransfer("data", "ReferencedObjectData", nullptr, true) > 0)
        {
            object = ScriptingObjectNew(klass);
            if (object != nullptr)
                RunObjectCommands({kTransferKindSafeBinaryRead, 0}, object, &transfer);
            transfer.EndTransfer();
        }
    }
    transfer.EndTransfer();
    return object;
}
} // namespace ManagedReferenceRegistryCpp

void SafeReadManagedReferences(SafeBinaryRead& transfer, ManagedReferenceRegistry& registry)
{
    if (registry.GetFixupCount() == 0)
        return;
    // The temporary name lives until SafeReadEntry returns; id 10 is looked up as 0000000A.
    for (int32_t id = 0; id < registry.GetObjectCount(); ++id)
        registry.SetObject(id, SafeReadEntry(transfer, RegistryIndexName(id).c_str()));
    SafeReadEntry(transfer, "EndOfObjectListMarker");
    registry.ApplyFixups();
}

// A single entry node describes the shape for all ids. Its data node gets no children here,
// because the fields depend on each object's class; the loop below describes those classes
// separately.
void DescribeManagedReferences(GenerateTypeTree& transfer, ManagedReferenceRegistry& registry)
{
    transfer.BeginTransfer("xxxxxxxx", "ReferencedObject", nullptr, 0);
    core::string text(kMemTempAlloc);
    transfer.BeginTransfer("type", "ReferencedManagedType", nullptr, 0);
    transfer.GetActiveNode().m_MetaFlag |= kMetaCompactValue;
    transfer.Transfer(text, "class");
    transfer.Transfer(text, "ns");
    transfer.Transfer(text, "asm");
    transfer.EndTransfer();
    transfer.BeginTransfer("data", "ReferencedObjectData", nullptr, 0);
    transfer.EndTransfer();
    transfer.EndTransfer();
    transfer.GetActiveNode().m_TypeFlags |= 4;

    // Each referenced object's class gets a tree of its own in the type-tree cache (no byte offsets);
    // objects its fields register extend the table and are reached by the loop.
    for (int32_t id = 0; id < registry.GetObjectCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        if (object == nullptr)
            continue;
        ScriptingClassPtr klass = ScriptingObjectGetClass(object);
        TypeTree tree(kMemTypeTree);
        // A generator of its own keeps the class's fields out of the owner's tree, while the
        // shared registry lets references in those fields join the same table.
        GenerateTypeTree describe(tree, transfer.GetFlags());
        describe.SetManagedReferenceRegistry(&registry);
        describe.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, 0);
        RunObjectCommands({kTransferKindGenerateTypeTree, 0}, object, &describe);
        describe.EndTransfer();
        TypeTreeCache::AddScriptTypeTree(ScriptClassHash(klass), transfer.GetFlags(), tree);
    }
}

void RemapManagedReferences(RemapPPtrTransfer& transfer, ManagedReferenceRegistry& registry)
{
    // Stays pushed for the whole pass, so it is in force for the visits made by each object's
    // commands.
    transfer.PushMetaFlag(kMetaHidden);
    const CommandListKey key = RemapCommandListKey(transfer.GetFlags());
    // Reference cycles end: if A refers to B and B back to A, GetOrAssignId finds A's existing
    // slot, the table stops growing and each object runs once.
    for (int32_t id = 0; id < registry.GetObjectCount(); ++id)
    {
        if (ScriptingObjectPtr object = registry.GetObject(id))
            RunObjectCommands(key, object, &transfer);
    }
    transfer.PopMetaFlag();
}
