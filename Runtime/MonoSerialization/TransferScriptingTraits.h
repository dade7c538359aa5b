#pragma once
// The per-backend building blocks of command lists. A traits table holds, for each script class that
// a backend serializes in its own way (numbers, text, vectors, colours, curves...), the commands of a
// plain field, of an array or list element run and (for primitive numbers and characters) of a
// fixed-size buffer; plus the special commands: callbacks, the array relay, nested classes, managed
// references and engine-object references. Every backend's table has the same rows in the same order:
// the 32 below, then the GUI style row when an immediate-mode GUI is present.
#include "Runtime/MonoSerialization/SerializationCommand.h"

// One row.
struct ScriptingTypeCommands
{
    ScriptingClassPtr scriptClass = nullptr; // null in the special rows that serve any class
    SerializationCommandFunction fieldCommand = nullptr;
    SerializationCommandFunction arrayCommand = nullptr;
    SerializationCommandFunction fixedBufferCommand = nullptr;
    FieldMetaFlags metaFlags = 0;
    bool mayHoldObjectReferences = false; // kept in the references-only remapping list
};

// The rows in table order (row n of every backend is the class listed n-th here).
enum class TraitsRow : int32_t
{
    Int32, Boolean, Single, String, Vector3, Vector3Int, Vector2, Vector2Int, Quaternion, Color, Bounds,
    BoundsInt, Byte, Int16, Int64, Char, Vector4, Rect, RectInt, Matrix4x4, Color32, LayerMask, PropertyName,
    SphericalHarmonicsL2, AnimationCurve, Gradient, RectOffset, SByte, UInt16, UInt32, UInt64, Double,
    Count, // 32; the GUI style row, when present, follows
};

// The cache holds one table per transfer kind, built after the script assemblies are loaded (the
// classes are resolved then) and before any script object is transferred; tables are written on the
// main thread during start-up and shutdown and read by any thread without a lock afterwards.
struct TransferFunctionScriptingTraits
{
    dynamic_array<ScriptingTypeCommands> entries{kMemSerialization};
    SerializationCommandFunction invokeCallbackCommand = nullptr;
    SerializationCommandFunction arrayFieldCommand = nullptr;
    ScriptingTypeCommands nestedClassCommands;
    ScriptingTypeCommands managedReferenceCommands;
    ScriptingTypeCommands objectReferenceCommands; // scriptClass: the engine's Object class
};

// The commands of one row for each kind of field; null where the row has none.
struct RowFunctions
{
    SerializationCommandFunction field = nullptr;
    SerializationCommandFunction array = nullptr;
    SerializationCommandFunction fixedBuffer = nullptr;
};

// Empties table, then appends the 32 rows with their classes (core library and core script classes),
// flags and the given functions, the GUI style row when guiStyle is given and a GUI interface exists,
// and sets the special rows' classes and flags. rows has TraitsRow::Count entries.
void FillTraitsRows(TransferFunctionScriptingTraits& table, const RowFunctions* rows, const RowFunctions* guiStyle);

// Every backend names its commands alike inside its own namespace; expanded where that namespace is
// in scope, these fill what is the same in every backend's table.
// Row entries (for QUARN_RAW_TRAITS_ROWS / QUARN_NATIVE_TRAITS_ROWS) of a backend whose commands are
// Field/Array/FixedBuffer and NativeField/NativeArray, into an array named rows.
#define QUARN_BACKEND_RAW_ROW(Row, T, HasFixed)                                                                        \
    rows[static_cast<size_t>(TraitsRow::Row)] = {&Field<T>, &Array<T>, HasFixed ? &FixedBuffer<T> : nullptr};
#define QUARN_BACKEND_NATIVE_ROW(Row, N)                                                                               \
    rows[static_cast<size_t>(TraitsRow::Row)] = {&NativeField<N>, &NativeArray<N>, nullptr};
// The callback, array-field, nested-class, managed-reference and object-reference commands.
#define QUARN_SET_BACKEND_SPECIAL_COMMANDS(table)                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        (table).invokeCallbackCommand = &InvokeCallbackCommand;                                                        \
        (table).arrayFieldCommand = &ArrayFieldCommand;                                                                \
        (table).nestedClassCommands.fieldCommand = &NestedField;                                                       \
        (table).nestedClassCommands.arrayCommand = &NestedArray;                                                       \
        (table).managedReferenceCommands.fieldCommand = &ManagedReferenceField;                                        \
        (table).managedReferenceCommands.arrayCommand = &ManagedReferenceArray;                                        \
        (table).objectReferenceCommands.fieldCommand = &ObjectReferenceField;                                          \
        (table).objectReferenceCommands.arrayCommand = &ObjectReferenceArray;                                          \
    } while (false)

// The immediate-mode GUI as the traits see it: the script class of its style, or null when no GUI
// module is present (tests install one).
struct IIMGUIStyleProvider
{
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    virtual ~IIMGUIStyleProvider() = default;
};
void SetIMGUIStyleProvider(IIMGUIStyleProvider* provider); // main thread, before the tables are built
IIMGUIStyleProvider* GetIMGUIStyleProvider();

// The cache: the table of a kind, or null when none is registered.
TransferFunctionScriptingTraits* GetTransferScriptingTraits(uint8_t kind);
// Stores a table (allocated with kMemSerialization) in the slot of kind; the cache owns it from then on.
void RegisterTransferScriptingTraits(uint8_t kind, TransferFunctionScriptingTraits* table);
// Builds the five built-in tables (kinds 1, 3, 6, 7, 5 in that order) from the loaded classes,
// replacing older ones. The script manager's start-up calls it after the assemblies are loaded.
void BuildBuiltinTransferScriptingTraits();
// Frees every table and the cache's array.
void DestroyTransferScriptingTraits();

// The builders of the built-in tables (one per backend, each in its backend's command file).
void FillStreamedBinaryReadTraits(TransferFunctionScriptingTraits& table);
void FillStreamedBinaryWriteTraits(TransferFunctionScriptingTraits& table);
void FillGenerateTypeTreeTraits(TransferFunctionScriptingTraits& table);
void FillRemapPPtrTraits(TransferFunctionScriptingTraits& table);
void FillSafeBinaryReadTraits(TransferFunctionScriptingTraits& table);

// Enters the traits cache and the command cache into the init/clean-up registry and installs the
// traits build into the script manager's start-up. Called from RegisterRuntimeStatics; a second call
// does nothing more.
void RegisterDirectMemoryTransferStatics();
