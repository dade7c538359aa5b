#include "Runtime/MonoSerialization/TransferScriptingTraits.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace TransferScriptingTraitsCpp
{
// Indexed by transfer kind; null where no table is registered. Main thread writes, any thread reads.
// A plain array: it is never destroyed, so tables still registered at process exit stay reachable.
constexpr size_t kKindCapacity = 32;
TransferFunctionScriptingTraits* s_Tables[kKindCapacity] = {};
IIMGUIStyleProvider* s_IMGUI = nullptr;
InitCleanupNode s_TraitsNode;

constexpr int32_t kTraitsOrder = 0;

struct RowSpec
{
    bool corlib;
    const char* name; // corlib class name; else unused
    ScriptingClassPtr CoreScriptingClasses::*core;
    FieldMetaFlags metaFlags;
    bool fixedBuffer;
};

// In TraitsRow order.
const RowSpec kRows[] = {
    {true, "Int32", nullptr, 0, true},
    {true, "Boolean", nullptr, kMetaToggleAppearance, true},
    {true, "Single", nullptr, 0, true},
    {true, "String", nullptr, 0, false},
    {false, nullptr, &CoreScriptingClasses::vector3, 0, false},
    {false, nullptr, &CoreScriptingClasses::vector3Int, 0, false},
    {false, nullptr, &CoreScriptingClasses::vector2, 0, false},
    {false, nullptr, &CoreScriptingClasses::vector2Int, 0, false},
    {false, nullptr, &CoreScriptingClasses::quaternion, 0, false},
    {false, nullptr, &CoreScriptingClasses::color, 0, false},
    {false, nullptr, &CoreScriptingClasses::bounds, 0, false},
    {false, nullptr, &CoreScriptingClasses::boundsInt, 0, false},
    {true, "Byte", nullptr, 0, true},
    {true, "Int16", nullptr, 0, true},
    {true, "Int64", nullptr, 0, true},
    {true, "Char", nullptr, 0x2000000, true},
    {false, nullptr, &CoreScriptingClasses::vector4, 0, false},
    {false, nullptr, &CoreScriptingClasses::rect, 0, false},
    {false, nullptr, &CoreScriptingClasses::rectInt, 0, false},
    {false, nullptr, &CoreScriptingClasses::matrix4x4, 0, false},
    {false, nullptr, &CoreScriptingClasses::color32, 0, false},
    {false, nullptr, &CoreScriptingClasses::layerMask, 0, false},
    {false, nullptr, &CoreScriptingClasses::propertyName, 0, false},
    {false, nullptr, &CoreScriptingClasses::sphericalHarmonicsL2, 0, false},
    {false, nullptr, &CoreScriptingClasses::animationCurve, 0, false},
    {false, nullptr, &CoreScriptingClasses::gradient, 0, false},
    {false, nullptr, &CoreScriptingClasses::rectOffset, 0, false},
    {true, "SByte", nullptr, 0, true},
    {true, "UInt16", nullptr, 0, true},
    {true, "UInt32", nullptr, 0, true},
    {true, "UInt64", nullptr, 0, true},
    {true, "Double", nullptr, 0, true},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == static_cast<size_t>(TraitsRow::Count), "one spec per row");

void FreeTable(TransferFunctionScriptingTraits* table)
{
    QUARN_DELETE(table, kMemSerialization);
}

void InitializeTraits(void*)
{
    SetScriptingAssembliesLoadedHook(&BuildBuiltinTransferScriptingTraits);
}

void CleanupTraits(void*)
{
    SetScriptingAssembliesLoadedHook(nullptr);
    DestroyTransferScriptingTraits();
}
} // namespace TransferScriptingTraitsCpp

void FillTraitsRows(TransferFunctionScriptingTraits& table, const RowFunctions* rows, const RowFunctions* guiStyle)
{
    using namespace TransferScriptingTraitsCpp;
    table.entries.clear();
    table.entries.shrink_to_fit();
    CoreScriptingClasses* core = GetCoreScriptingClasses();
    ScriptingImagePtr corlib = ScriptingGetCorlib();
    for (size_t i = 0; i < static_cast<size_t>(TraitsRow::Count); ++i)
    {
        const RowSpec& spec = kRows[i];
        ScriptingTypeCommands row;
        row.scriptClass = spec.corlib ? ScriptingClassFromName(corlib, "System", spec.name)
                                      : (core != nullptr ? core->*spec.core : nullptr);
        row.fieldCommand = rows[i].field;
        row.arrayCommand = rows[i].array;
        row.fixedBufferCommand = spec.fixedBuffer ? rows[i].fixedBuffer : nullptr;
        row.metaFlags = spec.metaFlags;
        row.mayHoldObjectReferences = false;
        table.entries.push_back(row);
    }
    if (guiStyle != nullptr && s_IMGUI != nullptr)
    {
        ScriptingTypeCommands row;
        row.scriptClass = s_IMGUI->GetGUIStyleClass();
        row.fieldCommand = guiStyle->field;
        row.arrayCommand = guiStyle->array;
        row.mayHoldObjectReferences = true;
        if (row.scriptClass != nullptr)
            table.entries.push_back(row);
    }
    table.nestedClassCommands.scriptClass = nullptr;
    table.nestedClassCommands.metaFlags = 0;
    table.nestedClassCommands.mayHoldObjectReferences = false;
    table.managedReferenceCommands.scriptClass = nullptr;
    table.managedReferenceCommands.metaFlags = 0;
    table.managedReferenceCommands.mayHoldObjectReferences = false;
    table.objectReferenceCommands.scriptClass = core != nullptr ? core->object : nullptr;
    table.objectReferenceCommands.metaFlags = 0;
    table.objectReferenceCommands.mayHoldObjectReferences = true;
}

void SetIMGUIStyleProvider(IIMGUIStyleProvider* provider)
{
    TransferScriptingTraitsCpp::s_IMGUI = provider;
}

IIMGUIStyleProvider* GetIMGUIStyleProvider()
{
    return TransferScriptingTraitsCpp::s_IMGUI;
}

TransferFunctionScriptingTraits* GetTransferScriptingTraits(uint8_t kind)
{
    using namespace TransferScriptingTraitsCpp;
    return kind < kKindCapacity ? s_Tables[kind] : nullptr;
}

void RegisterTransferScriptingTraits(uint8_t kind, TransferFunctionScriptingTraits* table)
{
    using namespace TransferScriptingTraitsCpp;
    if (kind >= kKindCapacity)
    {
        ErrorString(Format("Transfer kind %d is beyond the %d kinds the traits cache holds; its table is dropped",
                           static_cast<int>(kind), static_cast<int>(kKindCapacity))
                        .c_str());
        FreeTable(table);
        return;
    }
    if (s_Tables[kind] != nullptr && s_Tables[kind] != table)
        TransferScriptingTraitsCpp::FreeTable(s_Tables[kind]);
    s_Tables[kind] = table;
}

void BuildBuiltinTransferScriptingTraits()
{
    // Lists built from older tables would keep their function pointers and classes.
    SerializationCache::Clear();
    struct Builtin
    {
        uint8_t kind;
        void (*fill)(TransferFunctionScriptingTraits&);
    };
    const Builtin builtins[] = {{kTransferKindStreamedBinaryRead, &FillStreamedBinaryReadTraits},
                                {kTransferKindStreamedBinaryWrite, &FillStreamedBinaryWriteTraits},
                                {kTransferKindGenerateTypeTree, &FillGenerateTypeTreeTraits},
                                {kTransferKindRemapPPtr, &FillRemapPPtrTraits},
                                {kTransferKindSafeBinaryRead, &FillSafeBinaryReadTraits}};
    for (const Builtin& builtin : builtins)
    {
        TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
        builtin.fill(*table);
        RegisterTransferScriptingTraits(builtin.kind, table);
    }
}

void DestroyTransferScriptingTraits()
{
    using namespace TransferScriptingTraitsCpp;
    SerializationCache::Clear();
    for (TransferFunctionScriptingTraits*& table : s_Tables)
    {
        FreeTable(table);
        table = nullptr;
    }
}

void RegisterDirectMemoryTransferStatics()
{
    using namespace TransferScriptingTraitsCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    if (!registry.Contains(s_TraitsNode))
        registry.AddNode(s_TraitsNode, &InitializeTraits, &CleanupTraits, kTraitsOrder, nullptr);
    RegisterSerializationCacheStatics();
    InstallScriptFieldTransfer();
}
