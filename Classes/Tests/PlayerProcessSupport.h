#pragma once
// What the player's tests share: temporary folders, commands run through the shell, a copy of the
// built player with a data folder the data builder writes (ctest names both programs in QUARN_PLAYER
// and QUARN_DATA_BUILDER), file damage, and finding live objects by name.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// A saved PNG frame as 8-bit RGB rows, top first; empty when the file does not read.
std::vector<uint8_t> ReadRgb(const std::string& path, int32_t& width, int32_t& height);

struct ProcessResult
{
    int exitCode = -1;
    std::string output;
};

// Runs a command through the shell, standard output and errors together.
ProcessResult RunCommand(const std::string& command);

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

// The sample data folder, written by the data builder with its options; false when it failed.
bool WriteDataFolder(const std::string& dataFolder, const std::string& options = "");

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
