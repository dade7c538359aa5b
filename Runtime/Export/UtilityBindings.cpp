// Natives of small script classes with no engine object behind them: job batches, hashes, property
// names. Any thread unless a native says otherwise.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Backend/ScriptingStringText.h"
#include "Runtime/Utilities/Hash128.h"

namespace JobHandleBindings
{
// Main thread: the global dispatcher is.
void ScheduleBatchedJobs()
{
    ::ScheduleBatchedJobs();
}
} // namespace JobHandleBindings

namespace Hash128Bindings
{
ScriptingStringPtr Internal_Hash128ToString_Injected(const Hash128* hash)
{
    return ScriptingStringNew(Hash128ToString(*hash).c_str());
}
} // namespace Hash128Bindings

namespace PropertyNameUtilsBindings
{
// A property name is a struct of one int: its id.
void PropertyNameFromString_Injected(ScriptingStringPtr name, int32_t* result)
{
    *result = static_cast<int32_t>(PropertyNameFromString(name));
}
} // namespace PropertyNameUtilsBindings
