#pragma once
// The player's frame pacing from its command line. "-frames N" runs exactly N frames in stepped
// mode (the engine clock advances one frame period per frame, no waiting) and then quits: batch
// runs and scripts/run end on their own. Without it the player paces frames in real time until
// it is asked to quit.
//
// Threads: main thread, at start-up, after the command line was parsed.
#include "Classes/FrameDriver/FrameDriver.h"

#include <cstdint>

struct PlayerFrameOptions
{
    FrameDriverMode mode = FrameDriverMode::RealTime;
    int64_t frameCount = -1; // -1: until a quit request
};

// False, with an error entry naming the option and the value, when "-frames" has no value or one
// that is not a whole number from 0 to 100000000; options then keep their defaults.
bool ReadPlayerFrameOptions(PlayerFrameOptions& options);
