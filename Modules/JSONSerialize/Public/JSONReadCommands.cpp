// The JSON-read commands of script objects: the named-member read commands (NamedReadCommands.h)
// over the JSON reader.
#include "Modules/JSONSerialize/Public/JSONReadCommands.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/NamedReadCommands.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"

namespace JSONReadCommandsCpp
{
// Builds under the same key, this transfer kind with 0, that RunJSONReadCommands runs with. The
// two must stay equal, or a run would look for another list than the one built here.
void BuildJSONReadList(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool* depthErrorReported)
{
    BuildCommandsForKey({kTransferKindJSONRead, 0}, klass, entry, depthErrorReported);
}
} // namespace JSONReadCommandsCpp

void FillJSONReadTraits(TransferFunctionScriptingTraits& table)
{
    NamedReadCommands<JSONRead>::Fill(table);
}

void RegisterJSONReadTraits()
{
    // The table is filled and registered before the builder is announced, so a list built from
    // then on finds its table in place.
    TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
    FillJSONReadTraits(*table);
    RegisterTransferScriptingTraits(kTransferKindJSONRead, table);
    SerializationCache::RegisterCommandListBuilder(&JSONReadCommandsCpp::BuildJSONReadList, 1);
}

void UnregisterJSONReadTraits()
{
    // Undone in reverse order: the builder goes first, so no new list is begun once the table is
    // gone.
    SerializationCache::UnregisterCommandListBuilder(&JSONReadCommandsCpp::BuildJSONReadList);
    RegisterTransferScriptingTraits(kTransferKindJSONRead, nullptr);
}

void RunJSONReadCommands(JSONRead& reader, ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    SerializationCommandContext context;
    context.transfer = &reader;
    // The reader's type name is the owner under which renamed fields are looked up. It is put back
    // afterwards, so a caller in the middle of another read keeps its own owner.
    const char* previousType = reader.GetTypeName();
    reader.SetTypeName(ScriptingClassGetName(ScriptingObjectGetClass(object)));
    CommandSupport::RunTopLevelCommands({kTransferKindJSONRead, 0}, object, context);
    reader.SetTypeName(previousType);
}

void ReadScriptObjectFromJSON(const char* text, ScriptingObjectPtr object, InstructionFlags flags,
                              const TransferNameConversions* formerNames)
{
    if (object == nullptr || text == nullptr)
        return;
    JSONRead reader(text, flags);
    reader.SetFormerNames(formerNames);
    // The registry lives on this stack frame and the reader holds only a pointer to it, which is
    // cleared before the registry goes out of scope.
    ManagedReferenceRegistry registry;
    reader.SetManagedReferenceRegistry(&registry);
    RunJSONReadCommands(reader, object);
    registry.ApplyFixups();
    reader.SetManagedReferenceRegistry(nullptr);
}
