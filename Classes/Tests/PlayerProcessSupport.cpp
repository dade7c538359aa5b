/*
 * Runs the player for tests in two ways. In a process of its own, the program is linked or copied
 * into a folder beside its data, then run through the shell to its end or as a forked child read
 * over a pipe. Inside a death-test child, the run's folder, arguments and callbacks live in
 * file-level variables until FinishRun removes the folder and exits. There MakeRunFolder comes
 * before RunPlayer unless the start names a folder. The remaining helpers write touch script
 * lines, cut files short, read PNG pixels and look up live objects.
 */
#include "Classes/Tests/PlayerProcessSupport.h"

#include "Classes/PlayerRun.h"
#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Startup/EngineStartup.h"
#include "Tests/TestFolders.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <png.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PlayerStartupTests
{
// A death-test child ends with _Exit and cannot remove what it made: its folders go to the test
// process's scratch folder, which the process removes at its end.
std::string MakeTemporaryFolder()
{
    return TestFolders::MakeFolderIn(TestFolders::ScratchFolder(), "player");
}

std::string PlayerCommand(const std::string& program)
{
    // The paths stand in single quotes for the shell, so spaces survive, but a path must not hold
    // a single quote itself.
    const std::string home = PlayerHome(program);
    return "env HOME='" + home + "' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home + "/cache' '" + program +
           "'";
}

std::vector<std::string> PlayerEnvironment(const std::string& program)
{
    const std::string home = PlayerHome(program);
    return {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache"};
}

std::string PlayerHome(const std::string& program)
{
    // "/tmp/a/quarn-player" gives "/tmp/a/home". The path needs a slash: without one rfind returns
    // npos and the whole name is kept as the folder.
    return program.substr(0, program.rfind('/')) + "/home";
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ProcessResult RunCommand(const std::string& command)
{
    ProcessResult result;
    // The redirection is appended to the text, so in a list of commands it covers just the last
    // one.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, read);
    const int status = pclose(pipe);
    // This is the shell's own status. The -1 stands for a shell ended by a signal and for a pclose
    // that failed, and the default -1 for a pipe that could not be opened.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ForwardSanitizerFaults(result.output);
    return result;
}

void ForwardSanitizerFaults(const std::string& output)
{
    // The patterns of QUARN_SANITIZER_FAULT_PATTERNS (cmake/QuarnArea.cmake).
    static const char* const kFaults[] = {"Tracer caught signal", "LeakSanitizer has encountered a fatal error"};
    size_t begin = 0;
    while (begin < output.size())
    {
        size_t end = output.find('\n', begin);
        // A last line without a newline counts too: for "a\nb" the second line runs from 2 to 3,
        // then begin becomes 4 and the loop ends.
        if (end == std::string::npos)
            end = output.size();
        const std::string_view line(output.data() + begin, end - begin);
        for (const char* fault : kFaults)
            if (line.find(fault) != std::string_view::npos)
            {
                // The view points into the output and has no terminator of its own, so the length
                // must be passed as the precision.
                std::fprintf(stderr, "child process: %.*s\n", static_cast<int>(line.size()), line.data());
                break;
            }
        begin = end + 1;
    }
}

ChildProcess::~ChildProcess()
{
    // The test for a positive id matters: kill with -1 would signal every process this one may
    // signal. The kill comes before Reap, which waits without a time limit.
    if (m_Pid > 0)
    {
        kill(m_Pid, SIGKILL);
        Reap();
    }
    if (m_Pipe >= 0)
        close(m_Pipe);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
{
    int ends[2];
    // The running child is tested first, so that no pipe is made, and left open, when the object
    // is already in use.
    if (m_Pid > 0 || pipe(ends) != 0)
        return false;
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        // The "=" is part of the comparison, so a given "HOME=/x" replaces HOME but leaves a
        // variable such as HOMEDIR alone.
        for (const std::string& given : environment)
            replaced = replaced || given.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // The pointers are taken once the list is complete: a later push_back could move the strings
    // and leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid == 0)
    {
        dup2(ends[1], STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. Start has returned true in the parent by then, so the
        // failure shows as exit status 127 from Wait. _exit skips the exit handlers and stdio
        // buffers inherited from the test process, which would otherwise run or print twice.
        _exit(127);
    }
    // While the parent held a write end, the pipe would not report its end after the child closed
    // its own.
    close(ends[1]);
    m_Pid = pid;
    m_Pipe = ends[0];
    return true;
}

// True means that reading may go on, not that something came: a timeout and an interrupted call
// return true as well.
bool ChildProcess::ReadSome(int milliseconds)
{
    if (m_Pipe < 0)
        return false;
    pollfd readable{m_Pipe, POLLIN, 0};
    const int ready = poll(&readable, 1, milliseconds);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char buffer[4096];
    const ssize_t count = read(m_Pipe, buffer, sizeof(buffer));
    if (count < 0)
        return errno == EINTR;
    // Zero bytes mean that all write ends are closed. With m_Pipe at -1, later calls return false
    // at once and the destructor does not close the descriptor again.
    if (count == 0)
    {
        close(m_Pipe);
        m_Pipe = -1;
        return false;
    }
    m_Output.append(buffer, static_cast<size_t>(count));
    return true;
}

bool ChildProcess::WaitForOutput(const std::string& text, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The whole output so far is searched, so text split over two reads is found, and text that
    // came before this call matches at once. Waiting in slices of 100 ms keeps the overrun past
    // the deadline short.
    while (m_Output.find(text) == std::string::npos)
        if (std::chrono::steady_clock::now() >= end || !ReadSome(100))
            return m_Output.find(text) != std::string::npos;
    return true;
}

bool ChildProcess::Signal(int signal)
{
    // After Wait has collected the child m_Pid is -1, which must not reach kill.
    return m_Pid > 0 && kill(m_Pid, signal) == 0;
}

int ChildProcess::Wait(int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The output is drained before the exit is awaited: a child blocked on a full pipe would not
    // end. Both loops share one deadline, so slow output leaves less time for the exit.
    while (std::chrono::steady_clock::now() < end && ReadSome(100))
    {
    }
    int status = 0;
    pid_t ended = 0;
    // waitpid returns 0 while the child runs. It is asked before the clock is read, so a child
    // that has ended is still collected when the deadline passed during the reading.
    while (m_Pid > 0 && (ended = waitpid(m_Pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        usleep(10000);
    if (m_Pid <= 0 || ended != m_Pid)
        return -1; // the destructor kills a child still running
    // Once collected, the id may be given to another process, so it is forgotten before the
    // destructor could signal it.
    m_Pid = -1;
    ForwardSanitizerFaults(m_Output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Reap()
{
    int status = 0;
    while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    m_Pid = -1;
}

std::string InstallPlayer(const std::string& folder)
{
    const char* built = getenv("QUARN_PLAYER");
    if (built == nullptr || *built == '\0')
        return "";
    const std::string program = folder + "/quarn-player";
    // A hard link saves copying the program, but shares its bytes with the built one, so a test
    // must not write into it in place. Linking fails across file systems, and cp takes over.
    if (link(built, program.c_str()) != 0)
        RunCommand("cp '" + std::string(built) + "' '" + program + "'");
    return program;
}

namespace
{
// The data builder's folder for the options, written once for the test process and its death-test
// children (they share its scratch folder, which the process removes at its end); empty when the
// builder failed. Its output depends on its options alone, and each test gets a copy of its own, so
// no test sees another's changes nor depends on which test wrote it. A folder is written aside and
// moved into place whole, so a half-written one is never read.
std::string BuiltDataFolder(const std::string& options)
{
    const char* builder = getenv("QUARN_DATA_BUILDER");
    if (builder == nullptr || *builder == '\0')
        return "";
    // Every character that could not stand in a file name is written as its hex code, so each set of
    // options has a name of its own.
    std::string name = TestFolders::ScratchFolder() + "/built-data-";
    // "-a b" becomes "-a_20b". The underscore is itself written as "_5f", so an escaped character
    // cannot be confused with a literal one. The casts keep bytes above 127 from turning negative,
    // which isalnum does not allow and which would print more than two digits.
    for (const char c : options)
    {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-')
            name += c;
        else
        {
            char code[4];
            std::snprintf(code, sizeof(code), "_%02x", static_cast<unsigned char>(c));
            name += code;
        }
    }
    std::error_code missing;
    if (std::filesystem::is_directory(name, missing))
        return name;
    // Staging lies in the same scratch folder as the final name, so the rename stays within one
    // file system and moves the folder in one step.
    const std::string staging = TestFolders::MakeFolderIn(TestFolders::ScratchFolder(), "building");
    if (staging.empty())
        return "";
    // The options stand unquoted so that the shell splits them into separate arguments.
    const bool built = RunCommand("'" + std::string(builder) + "' '" + staging + "/Data' " + options).exitCode == 0;
    // Another process of the same scratch folder may have moved its copy there first: either serves.
    const bool moved = built && (rename((staging + "/Data").c_str(), name.c_str()) == 0 ||
                                 std::filesystem::is_directory(name, missing));
    TestFolders::RemoveFolder(staging);
    return moved ? name : "";
}
} // namespace

bool WriteDataFolder(const std::string& dataFolder, const std::string& options)
{
    const std::string built = BuiltDataFolder(options);
    if (built.empty())
        return false;
    // As the builder does: the folder itself is made, its parent must be there.
    std::error_code error;
    // A folder that is already there is accepted, since Install and MakeRunFolder make "Data"
    // before they call this. Files in it that the build also has are overwritten, others stay.
    if (mkdir(dataFolder.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    std::filesystem::copy(built, dataFolder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}

std::string StartEngineOnSampleData(void (*fail)(int status, const char* why), const std::function<void()>& beforeEngine)
{
    const std::string application = MakeTemporaryFolder();
    const std::string data = application + "/Data";
    if (!WriteDataFolder(data))
        fail(2, "the data builder failed");
    const char* const scriptArguments[] = {""};
    RunStartup(StartupStage::Static);
    InstallScriptingRuntimeLists();
    if (!InitializeScriptingRuntime("", "", 1, scriptArguments))
        fail(3, "no script runtime");
    // An empty function is allowed and skipped; calling it would throw.
    if (beforeEngine)
        beforeEngine();
    // The options take plain pointers into data and application, so both strings must outlive the
    // startup call below.
    StartupOptions options;
    options.dataFolder = data.c_str();
    // The built-in resource file where the player finds it: in the data folder beside the player.
    options.applicationFolder = application.c_str();
    if (!RunStartup(StartupStage::EngineGraphics, options))
        fail(4, "the engine did not start on the data");
    return application;
}

namespace
{
// The built data folder holds the player's boot configuration too, as the build's does: false, with
// why, when it is there and cannot be copied.
bool CopyBootConfig(const std::string& dataFolder, std::string& error)
{
    const char* built = getenv("QUARN_PLAYER");
    const std::string bootConfig =
        built != nullptr ? std::string(built).substr(0, std::string(built).rfind('/')) + "/Data/boot.config" : "";
    std::error_code copied;
    // A missing boot.config leaves the code clear and counts as success. Without an overwrite
    // option, copy_file reports an error when the target exists, so the data folder must not hold
    // a boot.config yet.
    if (!bootConfig.empty() && std::filesystem::exists(bootConfig, copied))
        std::filesystem::copy_file(bootConfig, dataFolder + "/boot.config", copied);
    if (copied)
        error = "cannot copy " + bootConfig + ": " + copied.message();
    return !copied;
}
} // namespace

InstalledPlayer::~InstalledPlayer()
{
    // The name stays empty when Install was not called or could not make the folder.
    if (!folder.empty())
        TestFolders::RemoveFolder(folder);
}

testing::AssertionResult InstalledPlayer::Install(PlayerData data, const std::string& builderOptions)
{
    folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "player");
    if (folder.empty())
        return testing::AssertionFailure() << "no temporary folder could be made";
    if (data != PlayerData::None && mkdir((folder + "/Data").c_str(), 0755) != 0)
        return testing::AssertionFailure() << "cannot make " << folder << "/Data";
    if (data == PlayerData::Built && !WriteDataFolder(folder + "/Data", builderOptions))
        return testing::AssertionFailure() << "the data builder failed (ctest names it in QUARN_DATA_BUILDER)";
    std::string error;
    if (data == PlayerData::Built && !CopyBootConfig(folder + "/Data", error))
        return testing::AssertionFailure() << error;
    program = InstallPlayer(folder);
    if (program.empty())
        return testing::AssertionFailure() << "QUARN_PLAYER does not name the player program (ctest sets it)";
    return testing::AssertionSuccess();
}

namespace
{
// The in-process run's state: a death-test child runs one.
std::string s_RunName = "player run";
std::string s_RunFolder;
// The run's command line, kept for the run: the parsed options point into it.
std::vector<std::string> s_Arguments;
// Points into the strings of s_Arguments, so it must be rebuilt whenever that list changes.
std::vector<const char*> s_Argv;
PlayerLoopCallback s_RenderingStep = nullptr;
void (*s_AfterRendering)() = nullptr;

// Takes the place of the rendering step in the table: runs the step it displaced, if there was
// one, then the test's function, which must not be null.
void RenderAndCallTheTest()
{
    if (s_RenderingStep != nullptr)
        s_RenderingStep();
    s_AfterRendering();
}
} // namespace

void NameRun(const char* name)
{
    s_RunName = name;
}

const std::string& MakeRunFolder(const std::string& builderOptions)
{
    s_RunFolder = MakeTemporaryFolder();
    std::string error;
    // FinishRun does not return, so the code below runs on a complete data folder only.
    if (s_RunFolder.empty() || mkdir((s_RunFolder + "/Data").c_str(), 0755) != 0 ||
        !WriteDataFolder(s_RunFolder + "/Data", builderOptions))
        FinishRun(100, "the data builder failed");
    if (!CopyBootConfig(s_RunFolder + "/Data", error))
        FinishRun(100, error.c_str());
    return s_RunFolder;
}

void FinishRun(int status, const char* why)
{
    if (why != nullptr)
        fprintf(stderr, "%s: %s\n", s_RunName.c_str(), why);
    if (!s_RunFolder.empty())
        TestFolders::RemoveFolder(s_RunFolder);
    // _Exit does not flush stdio: text still buffered for standard output is lost, so reasons go
    // to standard error.
    std::_Exit(status);
}

void FinishRunOnLoggedErrors(const LogCapture& log, int status, bool warningsToo)
{
    bool logged = false;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (entry.type == LogType::Error || entry.type == LogType::Exception || entry.type == LogType::Assert ||
            (warningsToo && entry.type == LogType::Warning))
        {
            fprintf(stderr, "logged: %s\n", entry.message.c_str());
            logged = true;
        }
    // Checked after the loop, so that all matching entries are printed before the process ends.
    // With none, the function returns and the run goes on.
    if (logged)
        FinishRun(status, warningsToo ? "the run logged an error or a warning" : "the run logged an error");
}

int RunPlayer(const RunStart& start)
{
    s_Arguments = {"quarn-player"};
    s_Arguments.insert(s_Arguments.end(), start.options.begin(), start.options.end());
    // The pointers are collected after s_Arguments has its final size, as growth would move the
    // strings.
    s_Argv.clear();
    for (const std::string& argument : s_Arguments)
        s_Argv.push_back(argument.c_str());
    ParseCommandLineOptions(static_cast<int>(s_Argv.size()), s_Argv.data());
    // The shell reads them after the first scene, which a test's own frames may never leave.
    ReadRunOptions();
    PlayerShellCalls calls = PlayerShellCalls::Default();
    if (start.loadFirstScene != nullptr)
        calls.loadFirstScene = start.loadFirstScene;
    if (start.initNoGraphics != nullptr)
        calls.initNoGraphics = start.initNoGraphics;
    QuarnAppController controller(start.folder.empty() ? s_RunFolder.c_str() : start.folder.c_str(), calls);
    return RunApplicationMain(controller);
}

void RunPlayerUntilTheTestEnds(const RunStart& start)
{
    FinishRun(RunPlayer(start) == 0 ? 101 : 102, "the player ended before the test did");
}

void CallAfterEachRendering(void (*after)())
{
    PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPostLateUpdateFinishFrameRendering];
    // On a second call the slot already holds RenderAndCallTheTest. Saving that as the displaced
    // step would make it call itself without end, so just the test's function is exchanged.
    if (slot != &RenderAndCallTheTest)
        s_RenderingStep = slot;
    s_AfterRendering = after;
    slot = &RenderAndCallTheTest;
}

void SteppedFrames::Step(int count)
{
    for (int i = 0; i < count; ++i)
    {
        m_Clock.Advance(m_Seconds);
        if (m_BeforeEach)
            m_BeforeEach();
        PlayerLoop();
    }
}

double TouchScriptTime(int frame)
{
    // Frame 1 gives -0.005 and frame 2 gives 0.015, which lies after frame 1's time of 0 and
    // before frame 2's 0.02. The quarter step of margin keeps rounding from moving an event into
    // the next frame.
    return (frame - 1) * 0.02 - 0.005;
}

std::string TouchScriptLine(int frame, int touch, TouchPhase phase, int x, int y)
{
    char line[96];
    std::snprintf(line, sizeof(line), "%.3f %d %d %d %d\n", TouchScriptTime(frame), touch, static_cast<int>(phase), x, y);
    return line;
}

std::string CanvasTouchLine(int frame, int touch, TouchPhase phase, float x, float y)
{
    // Canvas point (100, 50) becomes view point (740, 310): 640 + 100 across and 360 - 50 down,
    // since y changes direction.
    return TouchScriptLine(frame, touch, phase, static_cast<int>(std::lround(kHeadlessWidth * 0.5f + x)),
                           static_cast<int>(std::lround(kHeadlessHeight * 0.5f - y)));
}

bool TruncateFile(const std::string& path, long keep)
{
    // With header bytes 0, 0, 1, 2 the metadata size is 258, so a keep of -10 becomes 268, ten
    // bytes before the metadata's end. A file shorter than four bytes is refused.
    if (keep < 0)
    {
        FILE* file = fopen(path.c_str(), "rb");
        uint8_t header[4] = {};
        const bool read = file != nullptr && fread(header, 1, 4, file) == 4;
        if (file != nullptr)
            fclose(file);
        if (!read)
            return false;
        const long metadataSize =
            (long(header[0]) << 24) | (long(header[1]) << 16) | (long(header[2]) << 8) | header[3];
        keep += 20 + metadataSize; // the header of this format version is 20 bytes
    }
    // truncate also lengthens: a keep beyond the file's size fills it up with zero bytes.
    return truncate(path.c_str(), keep) == 0;
}

GameObject* FindGameObjectNamed(const char* name)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), found);
    // Of several objects with the same name, the first in the order FindObjectsOfType gave is
    // returned.
    for (Object* object : found)
        if (strcmp(object->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    return nullptr;
}

// 8-bit RGB rows, top first; empty when the file does not read.
std::vector<uint8_t> ReadRgb(const std::string& path, int32_t& width, int32_t& height)
{
    // libpng's simplified reader needs a zeroed structure with its version set before the first
    // call.
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return rgb;
    // The format is set before the size is taken, because PNG_IMAGE_SIZE depends on it: 640 by 360
    // in RGB needs 691200 bytes. The row stride of 0 below means rows without padding.
    reader.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr))
        return {};
    // Width and height are written on success only; after a failure they keep the caller's values.
    width = static_cast<int32_t>(reader.width);
    height = static_cast<int32_t>(reader.height);
    return rgb;
}
} // namespace PlayerStartupTests
