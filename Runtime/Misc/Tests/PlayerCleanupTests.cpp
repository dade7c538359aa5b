// The player's shut-down: paused, the quit announced to its listeners while the engine still runs,
// then the engine's stages cleaned up. In a child process: it tears the engine down.
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerCleanup.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace PlayerCleanupTestsLocal
{
int g_Quitting = 0;
bool g_PausedWhileQuitting = false;
bool g_ClassesUpWhileQuitting = false;
} // namespace PlayerCleanupTestsLocal

using namespace PlayerCleanupTestsLocal;

TEST(PlayerCleanupDeathTest, AnnouncesTheQuitWhilePausedAndBeforeTheEngineGoes)
{
    EXPECT_EXIT(
        {
            GetGlobalCallbacks().playerQuitting.Register([] {
                ++g_Quitting;
                g_PausedWhileQuitting = GetPlayerPauseState() == 2;
                g_ClassesUpWhileQuitting = GetTypeManager().AreTypesInitialized();
            });
            if (!PlayerCleanup(true))
                std::_Exit(2);
            std::_Exit(g_Quitting == 1 && g_PausedWhileQuitting && g_ClassesUpWhileQuitting ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}
