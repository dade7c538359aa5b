#include "Runtime/MonoSerialization/TransferScriptingObject.h"

#include "Runtime/MonoSerialization/ManagedReferenceRegistry.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace TransferScriptingObjectCpp
{
template <class Transfer, class RegistryPass>
void Run(Transfer& transfer, CommandListKey key, ScriptingObjectPtr object, ScriptingClassPtr klass,
         SerializationCache::CacheEntry** cacheRecord, RegistryPass pass)
{
    if (klass == nullptr)
        return;
    SerializationCache::CacheEntry* entry = cacheRecord != nullptr ? *cacheRecord : nullptr;
    if (entry == nullptr)
    {
        entry = SerializationCache::GetOrCreateEntry(klass);
        if (cacheRecord != nullptr)
            *cacheRecord = entry;
    }
    const SerializationCommandList* list = entry != nullptr ? entry->FindCommands(key) : nullptr;
    SerializationCommandList temporary;
    if (list == nullptr)
    {
        if (!BuildTemporaryCommands(key, klass, temporary))
            return;
        list = &temporary;
    }

    ManagedReferenceRegistry registry;
    void* previous = transfer.GetManagedReferenceRegistry();
    transfer.SetManagedReferenceRegistry(&registry);
    SerializationCommandContext context;
    context.target = object;
    context.targetClass = klass;
    context.transfer = &transfer;
    const SerializationCommand* begin = list->commands.data();
    const int32_t count = static_cast<int32_t>(list->commands.size());
    RunSerializationCommands(CommandSpan{begin, begin + count, count}, context);
    if (registry.GetObjectCount() > 0)
        pass(transfer, registry);
    transfer.SetManagedReferenceRegistry(previous);
}
} // namespace TransferScriptingObjectCpp

using TransferScriptingObjectCpp::Run;

void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord)
{
    if (object == nullptr)
        return;
    Run(transfer, {kTransferKindStreamedBinaryRead, 0}, object, klass, cacheRecord, &ReadManagedReferences);
}

void TransferScriptingObject(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord)
{
    if (object == nullptr)
        return;
    Run(transfer, {kTransferKindStreamedBinaryWrite, 0}, object, klass, cacheRecord, &WriteManagedReferences);
}

void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord)
{
    if (object == nullptr)
        return;
    Run(transfer, {kTransferKindSafeBinaryRead, 0}, object, klass, cacheRecord,
        [](SafeBinaryRead& reader, ManagedReferenceRegistry& registry)
        {
            if (reader.BeginTransfer("references", "ManagedReferencesRegistry", nullptr, true) <= 0)
                return;
            SafeReadManagedReferences(reader, registry);
            reader.EndTransfer();
        });
}

void TransferScriptingObject(GenerateTypeTree& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord)
{
    Run(transfer, {kTransferKindGenerateTypeTree, 0}, object, klass, cacheRecord,
        [](GenerateTypeTree& describer, ManagedReferenceRegistry& registry)
        {
            describer.BeginTransfer("references", "ManagedReferencesRegistry", nullptr, kMetaHidden);
            DescribeManagedReferences(describer, registry);
            describer.EndTransfer();
        });
}

void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord)
{
    if (object == nullptr)
        return;
    Run(transfer, RemapCommandListKey(transfer.GetFlags()), object, klass, cacheRecord, &RemapManagedReferences);
}

void InstallScriptFieldTransfer()
{
    static const ScriptFieldTransfer s_Transfer = {
        [](StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass)
        { TransferScriptingObject(transfer, object, klass); },
        [](StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass)
        { TransferScriptingObject(transfer, object, klass); },
        [](SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass)
        { TransferScriptingObject(transfer, object, klass); },
        [](GenerateTypeTree& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass)
        { TransferScriptingObject(transfer, object, klass); },
        [](RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass)
        { TransferScriptingObject(transfer, object, klass); },
    };
    SetScriptFieldTransfer(&s_Transfer);
}
