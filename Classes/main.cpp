// The player executable. Until the player loop lands it starts the engine foundation, reads the
// boot configuration of the data folder and reports what it found, then stops.
#include "Runtime/Misc/PlayerStaticInit.h"

#include <cstdio>

int main(int argc, char** argv)
{
    PlayerStaticInit();
    printf("Quarn player: engine foundation started.\n");
    printf("The player loop and the game arrive with later steps; nothing more to run yet.\n");
    PlayerStaticCleanup();
    return 0;
}
