#pragma once
// The command model of the direct-memory transfer of script objects: for every script class and transfer backend a flat
// list of commands (one per serialized field, plus the serialization callbacks), built once and run over an object's
// memory at each transfer. A command reads or writes its field's bytes in place, at the field's offset inside the
// managed object (or inside a value held inline in one). Nested serializable classes are inlined into the same list:
// their commands follow the command of the field that holds them, which takes them out of the running span.
//
// Lists are immutable once built and may be run by any thread attached to the script runtime; every run owns its
// context.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The backends that run command lists, by their slot in the traits cache.
enum TransferKind : uint8_t
{
    kTransferKindStreamedBinaryRead = 1,
    kTransferKindStreamedBinaryWrite = 3,
    kTransferKindSafeBinaryRead = 5,
    kTransferKindGenerateTypeTree = 6,
    kTransferKindRemapPPtr = 7,
    kTransferKindJSONWrite = 8,
    kTransferKindJSONRead = 9,
    kTransferKindConfigTreeRead = 13, // the analytics module's reader of its configuration tree
};

// A transfer kind and a variant: 0 for every kind but the reference remapping, whose variant 1 is the
// list of the fields that can hold object references.
struct CommandListKey
{
    uint8_t kind = 0;
    uint8_t variant = 0;
    friend bool operator==(CommandListKey a, CommandListKey b) { return a.kind == b.kind && a.variant == b.variant; }
};

// The remapping key of a transfer: variant 1 (references only) unless the references are file-relative.
inline CommandListKey RemapCommandListKey(InstructionFlags flags)
{
    const uint16_t word = static_cast<uint16_t>(((flags & 1u) << 8) ^ 0x107u);
    return CommandListKey{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

struct SerializationCommand;
struct SerializationCommandContext;
using SerializationCommandFunction = void (*)(const SerializationCommand& command, SerializationCommandContext& context);

// Type kinds of the runtime's type encoding that the build tests.
constexpr uint8_t kFieldTypeValueType = 17;
constexpr uint8_t kFieldTypeClass = 18;
constexpr uint8_t kFieldTypeGenericInstance = 21;
constexpr uint8_t kFieldTypeArray = 29;

// Meta flag of a fixed-size buffer's command.
constexpr FieldMetaFlags kMetaFixedBuffer = 0x8000000;

struct SerializationCommand
{
    SerializationCommandFunction execute = nullptr;
    ScriptingFieldPtr field = nullptr;   // null in callback commands
    const char* name = nullptr;          // the field's name (runtime-owned text)
    const char* typeName = nullptr;      // the name of the field's class
    ScriptingClassPtr fieldClass = nullptr;
    uint8_t typeKind = 0;
    bool isManagedReference = false;     // the field carries SerializeReference
    bool isValueType = false;            // the field's (or nested) class is a value type
    bool isBeforeSerializeCallback = false;
    bool isAfterDeserializeCallback = false;
    uint8_t elementTypeKind = 0;
    int32_t offset = 0;                  // inside the object, counting the 16-byte header
    FieldMetaFlags metaFlags = 0;
    // The element class of an array or list; for any other field the field's own class.
    ScriptingClassPtr elementClass = nullptr;
    const char* elementTypeName = nullptr;
    SerializationCommandFunction elementExecute = nullptr; // per-element function of array commands
    int32_t nestedCommandCount = 0;      // commands right after this one that belong to a nested class
    ScriptingMethodPtr callbackMethod = nullptr;
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands{kMemDynamicArray};
    bool depthErrorReported = false;
};

// The running part of a list: the executor moves next past each command it runs; a nested command
// takes its sub-span out of the same span, so the outer loop skips it.
struct CommandSpan
{
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0;

    CommandSpan TakeNested(int32_t count)
    {
        const int32_t available = static_cast<int32_t>(end - next);
        if (count > available)
            count = available;
        CommandSpan nested{next, next + count, count};
        next += count;
        remaining = static_cast<int32_t>(end - next);
        return nested;
    }
};

// The container an array command works on: the managed array and the element count (for a list its
// size); length -1 while there is no array.
struct ArrayInfo
{
    ScriptingArrayPtr array = nullptr;
    int32_t length = -1;
};

struct SerializationCommandContext
{
    bool isManagedObject = true;
    // The managed object, or the memory holding the inline value; null when the backend runs
    // without an instance.
    void* target = nullptr;
    ScriptingClassPtr targetClass = nullptr;
    // Where the inline value lies in target, counted like a field offset; -1 for managed objects.
    int32_t valueOffset = -1;
    CommandSpan* commands = nullptr;
    void* transfer = nullptr;        // the backend instance
    ArrayInfo* arrayInfo = nullptr;  // element commands only

    // The address of a field of the target (runtime offsets count the header an inline value lacks).
    uint8_t* FieldAddress(int32_t offset) const
    {
        uint8_t* base = static_cast<uint8_t*>(target);
        return isManagedObject ? base + offset : base + offset + valueOffset - 16;
    }
    uint8_t* FieldAddress(const SerializationCommand& command) const { return FieldAddress(command.offset); }
    template <class Transfer> Transfer& GetTransfer() const { return *static_cast<Transfer*>(transfer); }
    // The context of a nested value-type field of this target.
    SerializationCommandContext NestedValue(const SerializationCommand& command) const;
};

inline SerializationCommandContext SerializationCommandContext::NestedValue(const SerializationCommand& command) const
{
    SerializationCommandContext nested = *this;
    nested.isManagedObject = false;
    nested.targetClass = command.fieldClass;
    nested.valueOffset = isManagedObject ? command.offset : command.offset + valueOffset - 16;
    nested.arrayInfo = nullptr;
    return nested;
}

// Runs a span of commands in order against context's target with context's transfer (every backend's
// executor). The context's command span is pointed at span for the run.
void RunSerializationCommands(CommandSpan span, SerializationCommandContext context);
