#pragma once
// The transfer of a script instance's serialized fields, one function per backend. The script-object
// transfer (a library above this one) installs it at start-up; a script behaviour's transfer calls it
// for its fields after its own. Until it is installed a behaviour's data holds only its own fields.
//
// Threads: installed on the main thread before any behaviour is transferred; read by any thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class StreamedBinaryRead;
class StreamedBinaryWrite;
class SafeBinaryRead;
class GenerateTypeTree;
class RemapPPtrTransfer;

struct ScriptFieldTransfer
{
    // object may be null only for typeTree (a class described without an instance).
    void (*read)(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass) = nullptr;
    void (*write)(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass) = nullptr;
    void (*safeRead)(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass) = nullptr;
    void (*typeTree)(GenerateTypeTree& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass) = nullptr;
    void (*remap)(RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass) = nullptr;
};

// Null uninstalls. The record must outlive its installation (a static).
void SetScriptFieldTransfer(const ScriptFieldTransfer* transfer);
const ScriptFieldTransfer* GetScriptFieldTransfer();
