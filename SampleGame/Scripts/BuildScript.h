#pragma once
// The build script, the sample's text format that builds a bridge by touch (the player's -buildscript
// option; the format is in the top-level README): click, tap, drag, wait, console and start, one a line. Its
// lines come through the replay scripts' one reader (StandIns/UIKit/ScriptFile.h); a line that does not
// read refuses the whole script with the file and line before any step is played. A console line names
// a method the reader is told of (the run driver's methods marked for the developer console) with one
// argument a parameter. Whether a named joint exists, or an object a click names, is the scene's to say:
// the run driver finds out when the step comes. Main thread.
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
    Click = 3,
    Console = 4,
    // A tap on a control of a canvas at its place, through the scene's event system.
    Tap = 5,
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
    std::string path;  // click, tap: the object's path, its words joined by single blanks
    std::string method;                  // console: the method's name
    std::vector<std::string> arguments; // console: one text a parameter
};

// A method a console line may name: its name and its parameters' names, in order.
struct BuildScriptConsoleMethod
{
    std::string name;
    std::vector<std::string> parameters;
};

constexpr int32_t kDefaultStartSteps = 1500;
constexpr int32_t kMaxBuildScriptCount = 1000000;
// Grid points stay within this many model units of the origin.
constexpr float kMaxBuildScriptCoordinate = 10000.0f;

// The steps of a script's text; false (logged: "<source>:<line>: <problem>; the build script is not
// used") when a line does not read, out then unchanged. A console line reads only when it names one of
// consoleMethods with as many arguments as it has parameters.
bool ParseBuildScript(const char* text, size_t size, const char* sourceName, std::vector<BuildStep>& out,
                      const std::vector<BuildScriptConsoleMethod>& consoleMethods = {});
// The file read whole, then parsed; a file that cannot be read is logged too.
bool LoadBuildScript(const char* path, std::vector<BuildStep>& out,
                     const std::vector<BuildScriptConsoleMethod>& consoleMethods = {});
