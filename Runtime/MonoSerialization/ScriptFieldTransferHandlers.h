#pragma once
// The global set of script-field transfer handlers: modules whose transfer kinds have no entry point of
// the direct-memory transfer (the analytics module's configuration-tree reader, kind 13) add a handler
// when they load and remove it when they unload; a transfer of such a kind asks the handlers in the
// order they were added until one takes it. The set changes on the main thread only, while no
// transfer runs; TransferScriptFieldsByHandler runs on any thread attached to the script runtime.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// One transfer of an object's script fields: the backend's own source or target is behind transfer,
// of the type its kind names (kind 13: the configuration tree's node).
struct ScriptFieldTransferRequest
{
    uint8_t kind = 0;
    const void* transfer = nullptr;
    ScriptingObjectPtr object = nullptr;
    InstructionFlags flags = 0;
};

// True when the handler transferred the request (it is of one of its kinds).
using ScriptFieldTransferHandler = bool (*)(const ScriptFieldTransferRequest& request);

// A handler already in the set, or null, is not added again.
void RegisterTransferHandler(ScriptFieldTransferHandler handler);
void UnregisterTransferHandler(ScriptFieldTransferHandler handler);
bool IsTransferHandlerRegistered(ScriptFieldTransferHandler handler);

// False when no handler took the request: nothing was transferred.
bool TransferScriptFieldsByHandler(const ScriptFieldTransferRequest& request);
