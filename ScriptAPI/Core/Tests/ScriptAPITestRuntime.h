#pragma once
// The script runtime of the script API's tests: started once with the production script modules
// only (the ones the player links), never torn down. Main thread.

namespace ScriptAPITests
{
// Starts the runtime and registers "QuarnEngine.CoreModule.dll" on the first call.
void EnsureCoreModuleScripts();
} // namespace ScriptAPITests
