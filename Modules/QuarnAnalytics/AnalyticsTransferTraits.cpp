/*
 * Registers a JSON-writing field transfer table for the analytics transfer kind once scripting is
 * ready, and removes it again. Installing both follows the scripting announcement and covers the
 * case where it has already happened.
 */
#include "Modules/QuarnAnalytics/AnalyticsTransferTraits.h"

#include "Modules/JSONSerialize/Public/JSONWriteCommands.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/MonoSerialization/SerializationCommand.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"

namespace QuarnEngine::Analytics
{
namespace AnalyticsTransferTraitsCpp
{
// May run more than once; each run fills a new table and registers it under the same kind.
void BuildTable()
{
    TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
    FillJSONWriteTraits(*table);
    RegisterTransferScriptingTraits(kTransferKindAnalytics, table);
}
} // namespace AnalyticsTransferTraitsCpp

void InstallAnalyticsTransferTraits()
{
    using AnalyticsTransferTraitsCpp::BuildTable;
    // The check keeps a repeated install from building the table twice per announcement.
    GlobalCallbacks& global = GetGlobalCallbacks();
    if (!global.didInitializeScripting.IsRegistered(&BuildTable))
        global.didInitializeScripting.Register(&BuildTable);
    // A module started after the runtime's load: its announcement has passed.
    if (GetTransferScriptingTraits(kTransferKindStreamedBinaryRead) != nullptr)
        BuildTable();
}

void RemoveAnalyticsTransferTraits()
{
    // Unregistered first, so that no later announcement builds the table again after it is
    // dropped.
    GetGlobalCallbacks().didInitializeScripting.Unregister(&AnalyticsTransferTraitsCpp::BuildTable);
    RegisterTransferScriptingTraits(kTransferKindAnalytics, nullptr);
}
} // namespace QuarnEngine::Analytics
