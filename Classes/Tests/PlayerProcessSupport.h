#pragma once
// What the player's tests share: temporary folders, commands run through the shell, a copy of the
// built player with a data folder the data builder writes (ctest names both programs in QUARN_PLAYER
// and QUARN_DATA_BUILDER), the player run in a test's own process, touch scripts, file damage, and
// finding live objects by name.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class LogCapture;

namespace PlayerStartupTests
{
// A new folder for a death-test child, in the test process's scratch folder (removed at the process's
// end); empty when it cannot be made.
std::string MakeTemporaryFolder();

// A copied player keeps its Library and Documents in "home" beside its program, the test's own
// folder: the shell command that runs it so (the program quoted, options to follow), and its
// environment for ChildProcess::Start.
std::string PlayerCommand(const std::string& program);
std::vector<std::string> PlayerEnvironment(const std::string& program);
std::string PlayerHome(const std::string& program);

// The file's bytes; empty when it does not read.
std::string ReadFileBytes(const std::string& path);

// A saved PNG frame as 8-bit RGB rows, top first; empty when the file does not read.
std::vector<uint8_t> ReadRgb(const std::string& path, int32_t& width, int32_t& height);

struct ProcessResult
{
    int exitCode = -1;
    std::string output;
};

// Runs a command through the shell, standard output and errors together.
ProcessResult RunCommand(const std::string& command);

// Writes each line of a child's captured output where a sanitizer's runtime faulted (LeakSanitizer's
// tracer at the child's exit) to the test's own error output: captured text is shown only with a failed
// assertion, and the test entry's failure patterns and its second run read only the test's output.
// RunCommand and ChildProcess::Wait pass on what they read.
void ForwardSanitizerFaults(const std::string& output);

// A program running in a child process while the test goes on: its standard output and errors come
// through one pipe, so that the test can wait for a line, send a signal and then take the exit status.
// A child still running when the object goes is killed (SIGKILL) and reaped.
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Runs the program with the arguments and this process's environment plus `environment`
    // ("NAME=value" each, replacing a variable of that name). False when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    // Reads the output until it holds the text: false when the child closed its output or `seconds`
    // passed first.
    bool WaitForOutput(const std::string& text, int seconds);
    bool Signal(int signal);
    // Reads the rest of the output and waits for the end: the exit status, -1 when a signal ended the
    // child or it was still running after `seconds` (then it is killed).
    int Wait(int seconds);

    const std::string& Output() const { return m_Output; }

private:
    // Appends what the pipe holds within the milliseconds; false at its end.
    bool ReadSome(int milliseconds);
    void Reap();

    int m_Pid = -1;
    int m_Pipe = -1;
    std::string m_Output;
};

// A copy of the player in a folder of its own: the player looks for "Data" beside its program.
// Empty when the test runs without QUARN_PLAYER.
std::string InstallPlayer(const std::string& folder);

// The sample data folder the data builder writes with its options, copied into the folder (made as
// the builder makes it: its parent must exist); false when the builder or the copy failed. The
// builder runs once a test process for each set of options.
bool WriteDataFolder(const std::string& dataFolder, const std::string& options = "");

// In a death-test child, the engine started as the player starts it in its own process: the statics,
// the script runtime and then the engine with graphics, on a new temporary application folder holding
// the data builder's "Data" folder. `beforeEngine` runs just before the engine's start (a log capture
// made there sees what the engine logs). The child ends through `fail` with 2 when the data is not
// written, 3 without a script runtime, 4 when the engine does not start (`fail` does not return).
// The application folder.
std::string StartEngineOnSampleData(void (*fail)(int status, const char* why),
                                    const std::function<void()>& beforeEngine = nullptr);

// What a test's player folder starts with besides the program.
enum class PlayerData
{
    None,
    EmptyFolder,
    Built,
};

// A temporary folder holding a copy of the player and, as asked, its "Data" folder (the built one
// with the player's boot configuration); removed at scope end, also when an assertion ends the test
// early. Run the player through Command(): its preferences and saves stay in the folder.
class InstalledPlayer
{
public:
    InstalledPlayer() = default;
    InstalledPlayer(const InstalledPlayer&) = delete;
    InstalledPlayer& operator=(const InstalledPlayer&) = delete;
    ~InstalledPlayer();

    testing::AssertionResult Install(PlayerData data, const std::string& builderOptions = "");
    std::string Command() const { return PlayerCommand(program); }

    std::string folder;
    std::string program;
};

// The player in a death-test child's own process, so that the test reaches its objects: the shell on
// a folder of the run's own with the built data folder, the test's checks in its first scene or after
// its frames' rendering. The child ends through FinishRun: _Exit runs no destructors, so it removes the
// folder itself.

// The name that heads FinishRun's messages.
void NameRun(const char* name);
// A new folder for the run holding the data builder's data folder (written with its options) and the
// player's boot configuration, removed by FinishRun; the run ends with status 100 when the builder fails.
const std::string& MakeRunFolder(const std::string& builderOptions = "");
// Ends the child with the status after printing why (with the run's name) and removing the run's folder.
[[noreturn]] void FinishRun(int status, const char* why = nullptr);
// Ends the run with the status when the log holds an error, an exception or an assert (a warning
// too when asked), printing each such entry.
void FinishRunOnLoggedErrors(const LogCapture& log, int status, bool warningsToo = false);

// What the player is started with: its command line after the program's name, and the shell's calls
// the test replaces (null: the shell's own).
struct RunStart
{
    std::vector<std::string> options{};
    void (*loadFirstScene)() = nullptr;
    void (*initNoGraphics)(const char* applicationFolder) = nullptr;
    // The application folder; empty: the one MakeRunFolder made.
    std::string folder{};
};
// Parses the options as the player's command line and reads the run's options from it (the run
// driver's build script, the level), then runs the application's events on the folder: the status
// the application ended with.
int RunPlayer(const RunStart& start);
// The same for a test whose checks end the run: a player that ends first ends it with 101 (status 0)
// or 102.
[[noreturn]] void RunPlayerUntilTheTestEnds(const RunStart& start);

// Calls `after` right after each frame's rendering step. Installed into the player's step table, so
// called from the run's first scene, once the player has filled the table.
void CallAfterEachRendering(void (*after)());

// The test's own player frames, each one step of a clock the test moves while this object lives;
// `beforeEach` runs in each once the clock moved, before the player loop (what the shell does besides).
class SteppedFrames
{
public:
    explicit SteppedFrames(double seconds, std::function<void()> beforeEach = nullptr)
        : m_Seconds(seconds), m_BeforeEach(std::move(beforeEach))
    {
    }
    void Step(int count = 1);

private:
    FakeLoopClock m_Clock;
    double m_Seconds;
    std::function<void()> m_BeforeEach;
};

// The touch script's time of the events frame `frame` delivers (counted from 1): frames are one fixed
// time step (0.02 s) apart from the first at 0, and an event just before a frame's time is its.
double TouchScriptTime(int frame);
// A touch script line: the touch in the phase at that view point (from the top left) in the frame.
std::string TouchScriptLine(int frame, int touch, TouchPhase phase, int x, int y);
// The headless screen, in pixels (one a view point).
constexpr int32_t kHeadlessWidth = 1280;
constexpr int32_t kHeadlessHeight = 720;
// A touch script line at a point of an overlay canvas on the headless screen (one unit a pixel, the
// origin at the screen's centre, y up): at the nearest view point.
std::string CanvasTouchLine(int frame, int touch, TouchPhase phase, float x, float y);

// Cuts the file to its first `keep` bytes (negative: that many bytes before the end of its metadata,
// whose size the header holds big-endian in its first four bytes).
bool TruncateFile(const std::string& path, long keep);

// The live game object of that name, or null.
GameObject* FindGameObjectNamed(const char* name);

// The first script component of class T on the live game object of that name, or null.
template <class T> ScriptRuntime::Ref<T> ScriptOn(const char* objectName)
{
    GameObject* owner = FindGameObjectNamed(objectName);
    if (owner == nullptr)
        return ScriptRuntime::Ref<T>();
    for (size_t i = 0; i < owner->GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(owner->GetComponentPtrAtIndex(i)))
            if (ScriptRuntime::Ref<T> instance = ScriptRuntime::As<T>(behaviour->GetInstance()))
                return instance;
    return ScriptRuntime::Ref<T>();
}

// The first engine component of the named live object whose script class is T (its script wrapper), or null.
template <class T> ScriptRuntime::Ref<T> ComponentOn(const char* objectName)
{
    GameObject* owner = FindGameObjectNamed(objectName);
    if (owner == nullptr)
        return ScriptRuntime::Ref<T>();
    for (size_t i = 0; i < owner->GetComponentCount(); ++i)
        if (ScriptRuntime::Ref<T> component = ScriptRuntime::As<T>(GetOrCreateScriptingWrapper(owner->GetComponentPtrAtIndex(i))))
            return component;
    return ScriptRuntime::Ref<T>();
}
} // namespace PlayerStartupTests
