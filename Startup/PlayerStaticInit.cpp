/*
 * Both calls forward to the start-up table's Static stage; only start-up takes options.
 */
#include "Startup/PlayerStaticInit.h"

#include "Startup/EngineStartup.h"

void PlayerStaticInit(const StartupOptions& options)
{
    RunStartup(StartupStage::Static, options);
}

void PlayerStaticCleanup()
{
    RunCleanup(StartupStage::Static);
}
