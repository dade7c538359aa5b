#pragma once
// The platform number scripts read from Application.platform. The player always answers the handheld
// player's code; tests of code that branches on other platforms set another number and clear it after.
// Any thread.
#include <cstdint>

constexpr int32_t kHandheldPlayerPlatform = 8;

int32_t GetScriptPlatform();
void SetScriptPlatformForTesting(int32_t platform);
void ClearScriptPlatformForTesting();
