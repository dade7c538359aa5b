#include "Runtime/Misc/PlayerStaticInit.h"

// Interim: filled in as the memory manager and thread record land.
void PlayerStaticInit() {}
void PlayerStaticCleanup() {}
