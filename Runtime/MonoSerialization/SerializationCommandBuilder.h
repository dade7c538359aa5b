#pragma once
// The walk that turns a script class into the command list of one transfer kind: which fields are
// stored (access, markers, depth, unsupported types), in which order (base-most class first), and
// which traits row serves each (exact class, enum underlying type, engine-object references, nested
// serializable classes, managed references, fixed-size buffers). Uses only read-only class queries of
// the runtime and the immutable traits tables, so any thread may build.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"

struct CoreScriptingClasses;

// What the build knows of one field.
struct FieldBuildInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;   // for arrays the array class
    ScriptingClassPtr elementClass = nullptr; // for arrays the element class; else the field class
    ScriptingTypePtr type = nullptr;
    uint8_t typeKind = 0;
    int32_t fieldAttributes = 0;
    const char* name = nullptr;
    CommandListKey key;
    FieldMetaFlags extraMetaFlags = 0;
    int32_t depth = 0;
    const CoreScriptingClasses* coreClasses = nullptr;
    const FieldBuildInfo* container = nullptr; // the field that contains this one; null at the top
};

// The state of one class walk.
struct CommandBuildContext
{
    ScriptingClassPtr klass = nullptr;
    const CoreScriptingClasses* coreClasses = nullptr;
    int32_t depth = 0;
    CommandListKey key;
    const TransferFunctionScriptingTraits* traits = nullptr;
};

// Builds the list of key with its kind's traits into the entry's next slot; ORs the list's depth
// error into *depthErrorReported. Nothing when the kind has no traits table or the entry is full.
void BuildCommandsForKey(CommandListKey key, ScriptingClassPtr klass, SerializationCache::CacheEntry& entry,
                         bool* depthErrorReported);
// A list built for one use (an entry point whose cache entry lacks the key). False without traits.
bool BuildTemporaryCommands(CommandListKey key, ScriptingClassPtr klass, SerializationCommandList& list);

void BuildSerializationCommands(const CommandBuildContext& context, SerializationCommandList& list, bool isBaseClass,
                                const FieldBuildInfo* container);
bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr walkedClass, FieldBuildInfo& info);
void EmitSerializationCommandsForField(const CommandBuildContext& context, const FieldBuildInfo& info,
                                       SerializationCommandList& list);
const ScriptingTypeCommands* FindTypeCommands(const TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass,
                                              const FieldBuildInfo& info);
bool IsSerializableNestedClass(ScriptingClassPtr klass, bool allowAbstract);
// "Namespace::Class.field" (or "Class.field" without a namespace) of the field's declaring class.
core::string GetFieldPath(const FieldBuildInfo& info);

// Nesting depth at which class, array and list fields stop being walked.
constexpr int32_t kSerializationDepthLimit = 8;
