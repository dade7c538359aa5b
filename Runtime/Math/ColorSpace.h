#pragma once
// The project's active colour space as rendering code asks for it.
#include <cstdint>

// The player settings' active colour space, or -1 while the player settings object does not exist.
int32_t GetActiveColorSpace();
