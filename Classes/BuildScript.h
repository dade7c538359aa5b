#pragma once
// The build script, a small text format of ours that builds a bridge and runs it in a level as a
// player would, by touch (the player's -buildscript option; the run driver of SampleGame/Scripts plays
// it). One command a line; "#" starts a comment:
//
//   drag <from> <to>     a drag from a joint to a joint or a grid point: each end is a joint the level
//                        names (its anchors: "left-anchor") or a grid point "x,y" in model units, x and
//                        y multiples of 0.5 ("2,0", "1.5,1.5"); the start must be a joint by the time
//                        the step comes (an anchor, or the end of an earlier drag)
//   wait <frames>        that many frames without input, 0 to 1000000
//   start [<steps>]      presses start and runs that many simulation steps, 1 to 1000000 (1500, 30 s
//                        at 0.02 s, when not given); nothing may follow it
//
// A line that does not read (an unknown command, a missing or extra word, a number out of range, a
// point off the grid) refuses the whole script with the file and line, before any frame runs. Whether a
// named joint exists is the level's to say: the driver finds out when the step comes. Main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class BuildStepKind : int32_t
{
    Drag = 0,
    Wait = 1,
    Start = 2,
};

// One end of a drag: a joint's name, or (name empty) a grid point.
struct BuildStepEnd
{
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
};

struct BuildStep
{
    BuildStepKind kind = BuildStepKind::Wait;
    int32_t line = 0;
    BuildStepEnd from;
    BuildStepEnd to;
    int32_t count = 0; // wait: frames; start: steps
};

constexpr int32_t kDefaultStartSteps = 1500;
constexpr int32_t kMaxBuildScriptCount = 1000000;
// Grid points stay within this many model units of the origin.
constexpr float kMaxBuildScriptCoordinate = 10000.0f;

// The steps of a script's text; false (logged: "<source>:<line>: <problem>") when a line does not read.
bool ParseBuildScript(const char* text, size_t size, const char* sourceName, std::vector<BuildStep>& out);
// The file read whole, then parsed; a file that cannot be read is logged too.
bool LoadBuildScript(const char* path, std::vector<BuildStep>& out);
