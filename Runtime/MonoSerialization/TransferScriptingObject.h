#pragma once
// The entry points of the direct-memory transfer: one per backend, each running the script object's
// command list of its kind (from the class's cache entry, built on the class's first transfer) over
// the object, then transferring the managed-reference registry when fields met any. Called by the
// transfer of script-backed engine objects, on the thread that transfers them (attached to the script
// runtime); the object's fields must not change meanwhile.
#include "Runtime/MonoSerialization/SerializationCache.h"

class StreamedBinaryRead;
class StreamedBinaryWrite;
class SafeBinaryRead;
class GenerateTypeTree;
class RemapPPtrTransfer;

// object may be null only for GenerateTypeTree (a class described without an instance). cacheRecord,
// when given, keeps the class's entry between calls: read when set, set when null.
void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord = nullptr);
void TransferScriptingObject(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord = nullptr);
void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord = nullptr);
void TransferScriptingObject(GenerateTypeTree& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord = nullptr);
void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::CacheEntry** cacheRecord = nullptr);

// Installs the entry points above as the script-field transfer of script behaviours. Called with the
// other start-up statics of the direct-memory transfer.
void InstallScriptFieldTransfer();
