/*
 * Runs the engine's static start-up stage and the clean-up of that stage.
 */
#include "Runtime/Misc/PlayerStaticInit.h"

#include "Runtime/Misc/EngineStartup.h"

void PlayerStaticInit(const StartupOptions& options)
{
    RunStartup(StartupStage::Static, options);
}

void PlayerStaticCleanup()
{
    RunCleanup(StartupStage::Static);
}
