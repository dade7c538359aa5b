// The player's start-up and clean-up through the start-up table, in child processes: the steps
// start threads and change the file system's current directory, and a full clean-up destroys the
// allocators, so none of it may run in the shared test process.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Classes/QuarnAppController.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Startup/PlayerInitEngine.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/GfxDevice/GPUSkinning.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Startup/PlayerStaticInit.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Screen.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace PlayerStartupTests
{
// The player's report once the engine started, before graphics start.
constexpr char kEngineStarted[] = "Engine started (graphics follow at the first activation): ";

TEST(PlayerStartup, RunsEveryStepThenCleansUpWhenTheDataFolderExists)
{
    EXPECT_EXIT(
        {
            const std::string folder = MakeTemporaryFolder();
            if (!WriteDataFolder(folder))
                std::_Exit(6);
            StartupOptions options;
            options.dataFolder = folder.c_str();
            if (!RunStartup(StartupStage::EngineNoGraphics, options))
                std::_Exit(2);
            dynamic_array<const TypeRecord*> types(kMemTempAlloc);
            GetTypeManager().GetRegisteredTypes(types);
            if (types.empty() || GetJobQueue() == nullptr)
                std::_Exit(3);
            types.clear_dealloc();
            if (folder != GetFileSystem().GetCurrentDirectory().c_str())
                std::_Exit(4);
            // The screen manager is up before graphics and gives the input code its height and
            // cameras their screen.
            if (GetScreenManagerPtr() == nullptr)
                std::_Exit(7);
            ReportResizeView(1125, 2436, kScreenOrientationPortrait);
            if (GetScreenHeightForInput() != 2436.0f)
                std::_Exit(8);
            if (GetCameraScreenSize().x != 1125.0f || GetCameraScreenSize().y != 2436.0f)
                std::_Exit(10);
            PlayerCleanupEngineNoGraphics();
            if (GetJobQueue() != nullptr)
                std::_Exit(5);
            if (GetScreenManagerPtr() != nullptr || GetScreenHeightForInput() != 0.0f)
                std::_Exit(9);
            if (GetCameraScreenSize().x != 0.0f)
                std::_Exit(11);
            PlayerStaticCleanup();
            rmdir(folder.c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerStartup, StopsAtAMissingDataFolderAndLeavesNothingStarted)
{
    EXPECT_EXIT(
        {
            LogCapture capture;
            StartupOptions options;
            options.dataFolder = "/nonexistent/quarn/Data";
            const bool started = RunStartup(StartupStage::EngineNoGraphics, options);
            const char* failed = GetFailedStartupStep();
            if (started || failed == nullptr || strcmp(failed, "data folder") != 0)
                std::_Exit(2);
            if (!capture.HasEntryContaining("Data folder '/nonexistent/quarn/Data' is missing"))
                std::_Exit(3);
            if (GetJobQueue() != nullptr)
                std::_Exit(4);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerStartup, AnswersScreenDpiFromTheDeviceProfileWhenStarted)
{
    EXPECT_EXIT(
        {
            const std::string folder = MakeTemporaryFolder();
            if (mkdir((folder + "/Data").c_str(), 0755) != 0 || !WriteDataFolder(folder + "/Data"))
                std::_Exit(2);
            DeviceProfile profile;
            profile.screenDpi = 132.0f;
            SetDeviceProfile(profile);
            InitPlayerNoGraphics(folder.c_str());
            const float dpi = QuarnEngine::Screen::get_dpi();
            if (dpi != 132.0f)
            {
                fprintf(stderr, "Screen.dpi %g\n", static_cast<double>(dpi));
                std::_Exit(3);
            }
            ShutdownPlayer();
            RunCommand("rm -rf '" + folder + "'");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Child process: the player through its application events on a new folder with the built data,
// its first scene loaded by loadFirstScene; exits with the player's status once the folder is
// removed (100 when the folder could not be made). The player's Library, Caches and Documents are in
// the folder too.
[[noreturn]] void RunPlayerAndExit(void (*loadFirstScene)())
{
    const std::string& folder = MakeRunFolder();
    const std::string library = folder + "/Library";
    const std::string caches = library + "/Caches";
    const std::string documents = folder + "/Documents";
    ApplicationFolderPaths folders;
    folders.libraryPath = library.c_str();
    folders.cachesPath = caches.c_str();
    folders.documentsPath = documents.c_str();
    SetApplicationFolders(folders);
    FinishRun(RunPlayer({.loadFirstScene = loadFirstScene}));
}

// The game's quit as the player's frames see it: Application.Quit with this code (none when
// negative) once the first scene is loaded.
int32_t g_GameQuitCode = -1;

void LoadFirstSceneThenQuit()
{
    LoadFirstScene();
    if (g_GameQuitCode < 0)
        QuarnEngine::Application::Quit();
    else
        QuarnEngine::Application::Quit(g_GameQuitCode);
}

TEST(PlayerStartup, EndsWithTheCodeTheGameQuitWithWhenItQuits)
{
    struct Case
    {
        const char* what;
        int32_t quitCode;
        int status;
    };
    const Case cases[] = {{"Quit()", -1, 0}, {"Quit(3)", 3, 3}, {"Quit(0)", 0, 0}, {"Quit(255)", 255, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                g_GameQuitCode = c.quitCode;
                RunPlayerAndExit(&LoadFirstSceneThenQuit);
            },
            testing::ExitedWithCode(c.status), "");
    }
}

// The screen the started player's view reported, in pixels.
int32_t g_ExpectedScreenWidth = 0;
int32_t g_ExpectedScreenHeight = 0;

// Child process: once the first scene (the sample scene, with its main camera) is loaded, exit
// status 0 when the scripts' screen and the camera's aspect are the view's; each failed check has
// its own status.
[[noreturn]] void LoadFirstSceneThenCheckTheScreenAndExit()
{
    LoadFirstScene();
    const int32_t width = QuarnEngine::Screen::get_width();
    const int32_t height = QuarnEngine::Screen::get_height();
    fprintf(stderr, "Screen %d x %d\n", width, height);
    if (width != g_ExpectedScreenWidth || height != g_ExpectedScreenHeight)
        FinishRun(3);
    const QuarnEngine::Rect safeArea = QuarnEngine::Screen::get_safeArea();
    if (safeArea.m_XMin != 0.0f || safeArea.m_YMin != 0.0f || safeArea.m_Width != static_cast<float>(width) ||
        safeArea.m_Height != static_cast<float>(height))
        FinishRun(4);
    const GameObject* cameraObject = FindGameObjectNamed("Main Camera");
    const Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        FinishRun(5);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    fprintf(stderr, "camera aspect %g\n", static_cast<double>(camera->GetAspect()));
    FinishRun(std::fabs(camera->GetAspect() - aspect) <= 1e-5f * aspect ? 0 : 6);
}

TEST(PlayerStartup, ReportsTheDeviceProfilesScreenToScriptsAndCamerasWhenStarted)
{
    struct Case
    {
        const char* what;
        int32_t widthPoints;
        int32_t heightPoints;
        float scale;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"the headless default", 1280, 720, 1.0f, 1280, 720},
        {"a tall screen at three pixels a point", 375, 812, 3.0f, 1125, 2436},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                DeviceProfile profile;
                profile.screenWidthPoints = c.widthPoints;
                profile.screenHeightPoints = c.heightPoints;
                profile.screenScale = c.scale;
                SetDeviceProfile(profile);
                g_ExpectedScreenWidth = c.width;
                g_ExpectedScreenHeight = c.height;
                RunPlayerAndExit(&LoadFirstSceneThenCheckTheScreenAndExit);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(PlayerProcess, StartsAndStopsOnItsDataFolder)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string& program = player.program;

    // A fixed number of stepped frames: without it the player runs frames until the game quits.
    const ProcessResult result = RunCommand(PlayerCommand(program) + " -frames 3");

    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(kEngineStarted), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Loading player data from"), std::string::npos) << "no data archive, no line";
    EXPECT_EQ(result.output.find("corrupted"), std::string::npos) << result.output;
    // The application's events in the platform's order: the engine starts at the launch, graphics
    // at the first activation, frames run, and the player shuts down at termination.
    size_t position = 0;
    for (const char* line : {"Built from '", "-> registered mono modules ", "-> applicationDidFinishLaunching()\n",
                             kEngineStarted, "Rendering API: ", "-> applicationDidBecomeActive()\n",
                             "Frames run: 3 (stepped)\n", "-> applicationWillResignActive()\n",
                             "-> applicationDidEnterBackground()\n", "-> applicationWillTerminate()\n"})
    {
        SCOPED_TRACE(line);
        position = result.output.find(line, position);
        ASSERT_NE(position, std::string::npos) << result.output;
    }
}

// A player a test starts keeps its preferences and its save file in the test's folder: the home it
// was given (an empty folder, as a user's shell would give it, without XDG folders) stays empty.
TEST(PlayerProcess, KeepsItsPreferencesAndSaveFileInItsOwnFolderAndLeavesTheHomeUntouched)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const ScopedTestFolder home("home");
    ASSERT_FALSE(home.Path().empty());

    const ProcessResult result = RunCommand("env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME='" + home.Path() + "' " +
                                            player.Command() + " -frames 3 -quality-level 2");

    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string written;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path(), error))
        written += " " + entry.path().string();
    EXPECT_TRUE(written.empty()) << "the player wrote into the home:" << written;
    const std::string library = PlayerHome(player.program) + "/data/quarn3d";
    EXPECT_TRUE(std::filesystem::exists(library + "/Preferences/quarn-player.defaults", error)) << result.output;
    EXPECT_TRUE(std::filesystem::exists(library + "/Documents/progress.sav", error)) << result.output;
}

TEST(PlayerProcess, RunsFramesWithATouchScriptAndQuitsThroughTheQuitFlag)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string& folder = player.folder;
    const std::string& program = player.program;
    // Frames are one fixed time step (0.02 s) apart; the script's clock starts at the first frame,
    // and its touches reach the table from the second (the first sampled frame resets the touch
    // state).
    const std::string script = folder + "/drag.touches";
    FILE* file = fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("# a drag across three frames and a tap within one\n"
          "0.00 1 0 10 10\n"
          "0.09 1 1 30 10\n"
          "0.09 2 0 50 50\n"
          "0.095 2 3 50 50\n"
          "0.19 1 3 30 10\n",
          file);
    fclose(file);
    // HOME unset, as it may be for root: the preferences go beside the program instead.
    const ProcessResult result =
        RunCommand("env -u HOME -u XDG_DATA_HOME '" + program + "' -frames 12 -touchscript '" + script + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("First scene loaded"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Unable to find"), std::string::npos) << "no script lookups without scripts";
    EXPECT_NE(result.output.find("Touch script: " + script + ", 5 events"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Quit flag after frame 12: shutting the player down"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Frame touches from the touch script: 2 began, 1 moved, 6 stationary, 2 ended, "
                                 "0 cancelled"),
              std::string::npos)
        << result.output;
}

TEST(PlayerProcess, ExitsWithOneAndNamesTheLineWhenTheTouchScriptIsBad)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string& folder = player.folder;
    const std::string& program = player.program;
    struct Case
    {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"0.1 1 0 10 10\n0.05 1 3 10 10\n", ":2: the time goes backwards"},
        {"0.1 1 0 10 10\n0.2 pad 4 leftx 0\n", ":2: the pad is not one of 0 to 3"},
        {"0.1 key 670 down\n", ":1: the key is not a code from 0 to 669"},
        {"0.1 key 5 down\n0.2 wheel 1\n", ":2: unknown kind of line"},
        {"0.1 mouse 1 2 0 0 0 x\n", ":1: the scroll is not a number"},
    };
    const std::string script = folder + "/bad.touches";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        FILE* file = fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(c.text, file);
        fclose(file);
        const ProcessResult result =
            RunCommand(PlayerCommand(program) + " -desktop -frames 3 -touchscript '" + script + "'");
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(script + c.reason), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Frames run"), std::string::npos) << "no frame ran: " << result.output;
    }
}

TEST(PlayerProcess, RunsADesktopScriptOfMouseKeyAndPadLinesWithTheDesktopOption)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string script = player.folder + "/desk.touches";
    FILE* file = fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // A pad and a controller connected until the end: the shut-down frees them (the leak check sees it).
    fputs("0.00 1 0 10 10\n0.05 mouse 30 40 1 0 0 1\n0.05 key 32 down\n0.10 pad 0 leftx 0.5\n"
          "0.12 controller connect 1 basic\n0.15 1 3 10 10\n",
          file);
    fclose(file);
    const ProcessResult result = RunCommand(player.Command() + " -desktop -frames 8 -touchscript '" + script + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Desktop input: mouse, keys and game pads"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Touch script: " + script + ", 6 events"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Frames run: 8"), std::string::npos) << result.output;
}

TEST(PlayerProcess, ServesEveryLabelFromTheDebugAllocatorWhenTheCommandLineAsks)
{
    // The boot scene alone: the level's script classes and objects would need more mappings than a
    // process may have.
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-boot-scene-only"));
    const std::string& program = player.program;
    struct Case
    {
        const char* arguments;
        const char* allocators;
    };
    const Case cases[] = {
        {"", "Allocators: ALLOC_DEFAULT ALLOC_TEMP_JOB_1_FRAME"},
        {" -debugallocator", "Allocators: ALLOC_DEBUG ALLOC_TEMP_THREAD (guard pages: no access)\n"},
        {" -debugallocator 1", "Allocators: ALLOC_DEBUG ALLOC_TEMP_THREAD (guard pages: read-only)\n"},
        {" -DebugAllocator 0", "Allocators: ALLOC_DEBUG ALLOC_TEMP_THREAD (guard pages: none)\n"},
    };
    // Without address randomisation the system's mappings start right below the stack, with the
    // least room above them: the layout of the hosts where the debug allocator once ran out of
    // addresses. Each case runs in it too, so the outcome does not depend on the host's layout
    // (where setarch may not turn randomisation off, the randomised run alone is left).
    std::vector<std::string> layouts = {""};
    if (RunCommand("setarch -R true").exitCode == 0)
        layouts.push_back("setarch -R ");
    for (const std::string& layout : layouts)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(layout + c.arguments);
            const ProcessResult result = RunCommand(layout + PlayerCommand(program) + c.arguments + " -frames 1");
            EXPECT_EQ(result.exitCode, 0) << result.output;
            EXPECT_NE(result.output.find(c.allocators), std::string::npos) << result.output;
            EXPECT_NE(result.output.find(kEngineStarted), std::string::npos) << result.output;
        }
    }
}

TEST(PlayerProcess, ExitsWithOneAndNamesTheOptionWhenTheFrameCountIsBad)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string& program = player.program;

    const ProcessResult result = RunCommand(PlayerCommand(program) + " -frames ten");

    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Command line option -frames: \"ten\" is not a frame count"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Frames run:"), std::string::npos) << result.output;
    // The player still shuts down in order.
    EXPECT_NE(result.output.find("-> applicationWillTerminate()\n"), std::string::npos) << result.output;
}

// Every option that takes a number refuses a value that is missing, not a whole number or outside its
// range: status 1 before the first frame, with one error naming the option, the value and the range;
// the range's ends are taken. The boot scene alone, which the debug allocator's mappings can hold.
TEST(PlayerProcess, ExitsWithOneNamingTheOptionAndItsRangeWhenANumberOptionIsBad)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-boot-scene-only"));
    const std::string frame = player.folder + "/frame.png";
    const std::string frames = "(a whole number from 0 to 100000000)";
    const std::string workers = "(a whole number from 1 to 128)";
    const std::string levels = "(a whole number from 0 to 2147483647)";
    const std::string guards = "(a whole number from 0 to 1)";
    struct Case
    {
        std::string options; // "-frames 2" is added after them: the first of an option wins
        int exitCode;
        std::string expected;
    };
    const std::string jobWorkers = "Command line option -job-worker-count: \"";
    const Case cases[] = {
        {"-frames -1", 1, "Command line option -frames: \"-1\" is not a frame count " + frames},
        {"-frames 100000001", 1, "Command line option -frames: \"100000001\" is not a frame count " + frames},
        {"-frames 2.5", 1, "Command line option -frames: \"2.5\" is not a frame count " + frames},
        {"-frames -desktop", 1, "Command line option -frames: \"\" is not a frame count " + frames},
        {"-job-worker-count 0", 1, jobWorkers + "0\" is not a worker count " + workers},
        {"-job-worker-count 129", 1, jobWorkers + "129\" is not a worker count " + workers},
        {"-job-worker-count abc", 1, jobWorkers + "abc\" is not a worker count " + workers},
        {"-job-worker-count", 1, jobWorkers + "\" is not a worker count " + workers},
        {"-job-worker-count 1", 0, "1 job workers"},
        {"-job-worker-count 128", 0, "128 job workers"},
        {"-quality-level -1", 1, "Command line option -quality-level: \"-1\" is not a level number " + levels},
        {"-quality-level 2147483648", 1,
         "Command line option -quality-level: \"2147483648\" is not a level number " + levels},
        {"-quality-level", 1, "Command line option -quality-level: \"\" is not a level number " + levels},
        {"-screenshot 0 '" + frame + "'", 1,
         "Command line option -screenshot: \"0\" is not a frame number (a whole number from 1 to 2)"},
        {"-screenshot 3 '" + frame + "'", 1,
         "Command line option -screenshot: \"3\" is not a frame number (a whole number from 1 to 2)"},
        {"-debugallocator 2", 1, "Command line option -debugallocator: \"2\" is not a guard mode " + guards},
        {"-debugallocator none", 1, "Command line option -debugallocator: \"none\" is not a guard mode " + guards},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        const ProcessResult result = RunCommand(player.Command() + " " + c.options + " -frames 2");
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        const size_t at = result.output.find(c.expected);
        EXPECT_NE(at, std::string::npos) << result.output;
        if (c.exitCode == 0)
            continue;
        EXPECT_EQ(result.output.find(c.expected, at + 1), std::string::npos) << "one error\n" << result.output;
        EXPECT_EQ(result.output.find("Frames run:"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("-> applicationWillTerminate()\n"), std::string::npos) << result.output;
    }
    // The worker count is a boot option too: the data's boot.config is read the same way.
    std::ofstream(player.folder + "/Data/boot.config", std::ios::app) << "job-worker-count=200\n";
    const ProcessResult fromFile = RunCommand(player.Command() + " -frames 2");
    EXPECT_EQ(fromFile.exitCode, 1) << fromFile.output;
    EXPECT_NE(fromFile.output.find("boot.config option job-worker-count: \"200\" is not a worker count " + workers),
              std::string::npos)
        << fromFile.output;
}

// The quality level survives a restart through the preference: a run that selects a level leaves it in
// the preferences (written at the shut-down), the next run starts on it, and a run without the
// preference starts on the data's current level. The runs keep their preferences in the test's folder.
TEST(PlayerProcess, StartsOnTheQualityLevelTheLastRunSelectedUntilThePreferenceIsRemoved)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string preferences = PlayerHome(player.program) + "/data/quarn3d/Preferences/quarn-player.defaults";
    // The sample's levels: "Low", "Medium" (the data's current one) and "High".
    struct Step
    {
        bool removePreferences;
        const char* options;
        int exitCode;
        const char* expected; // the lines, in order
        bool selects;
    };
    const Step steps[] = {
        {false, "-show-quality-level -quality-level 2", 0,
         "Quality level at start: 1 \"Medium\"\nQuality level: 2 \"High\"\n", true},
        {false, "-show-quality-level", 0, "Quality level at start: 2 \"High\"\n", false},
        {false, "-show-quality-level -quality-level 99", 0,
         "Quality level at start: 2 \"High\"\nQuality level: 2 \"High\"\n", true},
        {true, "-show-quality-level", 0, "Quality level at start: 1 \"Medium\"\n", false},
        {false, "-quality-level high", 1,
         "Command line option -quality-level: \"high\" is not a level number (a whole number from 0 to 2147483647)",
         false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.options);
        if (step.removePreferences)
        {
            ASSERT_EQ(remove(preferences.c_str()), 0) << preferences;
        }
        const ProcessResult result = RunCommand(player.Command() + " -nographics -frames 2 " + step.options);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.output;
        EXPECT_NE(result.output.find(step.expected), std::string::npos) << result.output;
        struct stat status = {};
        if (step.selects)
            EXPECT_EQ(stat(preferences.c_str(), &status), 0) << "the preferences are in the test's folder";
        else
            EXPECT_EQ(result.output.find("Quality level: "), std::string::npos) << result.output;
    }
}

TEST(PlayerProcess, ExitsWithOneAndSaysWhyWhenTheDataFolderIsMissing)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::None));
    const std::string& folder = player.folder;
    const std::string& program = player.program;

    const ProcessResult result = RunCommand(PlayerCommand(program) + " -frames 1");

    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Data folder '" + folder + "/Data' is missing"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\n   engine initialization failed\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(kEngineStarted), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("-> applicationDidBecomeActive()"), std::string::npos) << result.output;
}
// A "data.quarn3d" holding "level0" and "shared.assets", written into the folder.
bool WriteDataArchive(const std::string& folder)
{
    using namespace ArchiveTestAssembler;
    const Bytes data = MakeText(20000, 4);
    const Bytes archive =
        AssembleFS(SplitIntoBlocks(data, 8192, 2), {{0, 12000, 4, "level0"}, {12000, 8000, 4, "shared.assets"}});
    FILE* file = fopen((folder + "/data.quarn3d").c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    return fclose(file) == 0 && ok;
}

std::string ReadThroughFileSystem(const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), FileOpenMode::Read))
        return "<none>";
    std::string out(size_t(file.GetSize()), '\0');
    uint64_t got = 0;
    file.Read(out.size(), out.data(), got);
    out.resize(size_t(got));
    return out;
}

TEST(PlayerStartup, MountsTheDataArchiveAndTheModulesThenRemovesThemAtCleanUp)
{
    EXPECT_EXIT(
        {
            const std::string folder = MakeTemporaryFolder();
            if (!WriteDataArchive(folder) || !WriteDataFolder(folder))
                std::_Exit(2);
            StartupOptions options;
            options.dataFolder = folder.c_str();
            if (!RunStartup(StartupStage::EngineNoGraphics, options))
                std::_Exit(3);
            const ArchiveTestAssembler::Bytes data = ArchiveTestAssembler::MakeText(20000, 4);
            if (strcmp(GetFileSystem().GetRootHandler()->GetName(), "Chain") != 0)
                std::_Exit(4);
            // Relative to the current directory (the data folder), as the player names its files.
            if (ReadThroughFileSystem(folder + "/level0") != std::string(data.begin(), data.begin() + 12000))
                std::_Exit(5);
            if (GetIAssetBundle() == nullptr || strcmp(GetIAssetBundle()->GetArchivePrefix(), "archive:/") != 0)
                std::_Exit(6);
            PlayerCleanupEngineNoGraphics();
            if (strcmp(GetFileSystem().GetRootHandler()->GetName(), "Local") != 0 || GetIAssetBundle() != nullptr)
                std::_Exit(7);
            PlayerStaticCleanup();
            RunCommand("rm -rf '" + folder + "'");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerProcess, SaysWhichDataArchiveItLoadsAndGoesOnWithoutAnUnreadableOne)
{
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        const ScopedTestFolder scoped("player");
        const std::string& folder = scoped.Path();
        ASSERT_FALSE(folder.empty());
        const std::string data = folder + "/Data";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        ASSERT_TRUE(WriteDataFolder(data));
        if (readable)
            ASSERT_TRUE(WriteDataArchive(data));
        else
            RunCommand("echo 'not an archive' > '" + data + "/data.quarn3d'");
        const std::string program = InstallPlayer(folder);
        ASSERT_FALSE(program.empty()) << "QUARN_PLAYER does not name the player program (ctest sets it)";

        const ProcessResult result = RunCommand(PlayerCommand(program) + " -frames 1");

        // The archive's "level0" is text, not a scene: the run goes on without it, and as its first scene did
        // not load, its fixed frames end with status 1 and the reason.
        EXPECT_EQ(result.exitCode, readable ? 1 : 0) << result.output;
        EXPECT_EQ(result.output.find("Run failed: the data did not load (") != std::string::npos, readable)
            << result.output;
        EXPECT_NE(result.output.find("Loading player data from " + data + "/data.quarn3d"), std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("Failed to install Player data archive: " + data + "/data.quarn3d!") !=
                      std::string::npos,
                  !readable)
            << result.output;
        EXPECT_NE(result.output.find(kEngineStarted), std::string::npos) << result.output;
    }
}

TEST(PlayerProcess, ExitsWithOneAndNamesTheDataFolderWhenTheFirstDataFileIsMissing)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::EmptyFolder));
    const std::string& folder = player.folder;
    const std::string& program = player.program;

    const ProcessResult result = RunCommand(PlayerCommand(program) + " -frames 1");

    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("No GlobalGameManagers file was found at " + folder + "/Data, quitting player!\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("InitializeEngine failed"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\n   engine initialization failed\n"), std::string::npos) << result.output;
}

TEST(PlayerStartup, FindsTheDefaultResourcesInTheApplicationFolderWhenStarted)
{
    EXPECT_EXIT(
        {
            const std::string application = MakeTemporaryFolder();
            const std::string data = application + "/Data";
            if (mkdir(data.c_str(), 0755) != 0 || !WriteDataFolder(data))
                std::_Exit(2);
            StartupOptions options;
            options.dataFolder = data.c_str();
            options.applicationFolder = application.c_str();
            if (!RunStartup(StartupStage::ObjectModel, options))
                std::_Exit(3);
            {
                // A file of one object (a player settings record at path ID 1) as the resources.
                PlayerSettings* settings = Object::Produce<PlayerSettings>();
                settings->Reset();
                TypeTree tree;
                GenerateTypeTree generate(tree, 0, settings, sizeof(PlayerSettings));
                settings->TransferTypeTree(generate);
                SerializedFileDescription file;
                WriterTypeRecord type;
                type.classID = PlayerSettings::GetTypeStatic()->classID;
                type.tree = &tree;
                file.types.push_back(type);
                WriterObject object;
                object.pathID = 1;
                object.data = WriteObjectData(*settings, ReferenceTable());
                file.objects.push_back(object);
                DestroySingleObject(settings);
                if (!WriteBytesToFile(data + "/quarn default resources", WriteSerializedFile(file)))
                    std::_Exit(4);
            }
            if (!RunStartup(StartupStage::EngineNoGraphics, options))
                std::_Exit(5);
            const int32_t id =
                GetPersistentManagerPtr()->GetInstanceIDFromPathAndFileID("library/quarn default resources", 1);
            if (DynamicObjectCast<PlayerSettings>(InstanceIDToObject(id)) == nullptr)
                std::_Exit(6);
            PlayerCleanupEngineNoGraphics();
            PlayerStaticCleanup();
            RunCommand("rm -rf '" + application + "'");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Child process: exit status 0 when every manager reads back from the builder's file.
[[noreturn]] void CheckBuiltManagersAndExit()
{
    const std::string data = MakeTemporaryFolder() + "/Data";
    if (!WriteDataFolder(data))
        std::_Exit(2);
    LogCapture capture;
    StartupOptions options;
    options.dataFolder = data.c_str();
    if (!RunStartup(StartupStage::EngineNoGraphics, options))
        std::_Exit(3);
    PersistentManager& manager = *GetPersistentManagerPtr();
    const std::string path = data + "/globalgamemanagers";
    const auto load = [&](int64_t pathID)
    { return InstanceIDToObject(manager.GetInstanceIDFromPathAndFileID(path.c_str(), pathID)); };
    const PlayerSettings* player = DynamicObjectCast<PlayerSettings>(load(1));
    const BuildSettings* build = DynamicObjectCast<BuildSettings>(load(11));
    if (player == nullptr || build == nullptr)
        std::_Exit(4);
    if (player->productName != "Quarn" || player->m_StackTraceTypes.size() != 6 || player->mobileMTRenderingBaked)
        std::_Exit(5);
    if (build->GetSceneCount() != 3 || build->GetVersion() != BuildSettings::kOldestCompatibleVersion ||
        build->usesOnMouseEvents)
        std::_Exit(6);
    const struct
    {
        int64_t pathID;
        const char* className;
    } managers[] = {{2, "InputManager"},     {3, "TagManager"},      {6, "MonoManager"},
                    {7, "GraphicsSettings"}, {8, "TimeManager"},     {9, "DelayedCallManager"},
                    {12, "QualitySettings"}, {13, "ResourceManager"}, {15, "Physics2DSettings"},
                    {17, "RuntimeInitializeOnLoadManager"}};
    for (const auto& m : managers)
    {
        const Object* object = load(m.pathID);
        if (object == nullptr || strcmp(object->GetTypeRecord()->name, m.className) != 0)
            std::_Exit(7);
    }
    if (capture.HasEntryContaining("corrupted"))
        std::_Exit(8);
    // Every tier renders forward with HDR; the built-in features keep their default mode.
    const GraphicsSettings* graphics = DynamicObjectCast<GraphicsSettings>(load(7));
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        const TierGraphicsSettings& settings = graphics->GetTierSettings(tier);
        if (settings.renderingPath != 1 || settings.hdrMode != 1 || !settings.useHDR)
            std::_Exit(9);
    }
    if (graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode != 1 ||
        graphics->GetTransparencySortAxis() != Vector3f(0.0f, 0.0f, 1.0f))
        std::_Exit(10);
    // The deferred paths and motion vectors name their shaders in the default resources.
    const struct
    {
        BuiltinShaderType slot;
        int64_t shaderPathID;
    } named[] = {{kBuiltinShaderDeferredShading, 79},
                 {kBuiltinShaderDeferredReflections, 80},
                 {kBuiltinShaderLegacyDeferredLighting, 88},
                 {kBuiltinShaderMotionVectors, 78}};
    for (const auto& n : named)
        if (graphics->GetBuiltinShaderSettings(n.slot).m_Shader.instanceID !=
            manager.GetInstanceIDFromPathAndFileID("library/quarn default resources", n.shaderPathID))
            std::_Exit(11);
    std::_Exit(0);
}

TEST(PlayerStartup, ReadsTheManagersTheDataBuilderWroteAtTheirSlotsPlusOne)
{
    EXPECT_EXIT(CheckBuiltManagersAndExit(), testing::ExitedWithCode(0), "");
}

// The lightmap settings each integrated scene brought from its file, in load order.
std::vector<int32_t> g_LoadedLightmapSettings;

void RecordLoadedLightmapSettings(int32_t, AwakeFromLoadQueue& loaded, int32_t)
{
    for (int bucket = 0; bucket < kAwakeBucketCount; ++bucket)
        for (const AwakeFromLoadQueue::Item& item : loaded.GetBucketItems(bucket))
            if (item.object != nullptr && item.object->GetTypeRecord() == LightmapSettings::GetTypeStatic())
                g_LoadedLightmapSettings.push_back(item.instanceID);
}

// The first scene's hook: every scene file of the built folder holds one lightmap settings object, and
// every scene loaded brings its own. Once the first scene is in (its boot loader has had the menu scene
// loaded by then, and the unused assets unloaded), the active scene's managers are in their slots: the
// lightmap settings of its file, without lightmaps, and the render settings made for it. Exits 0 when so.
void CheckSceneLightmapSettingsAndExit()
{
    GetGlobalCallbacks().didIntegrateLoadedScene.Register(&RecordLoadedLightmapSettings);
    LoadFirstScene();
    GetGlobalCallbacks().didIntegrateLoadedScene.Unregister(&RecordLoadedLightmapSettings);
    PersistentManager& manager = *GetPersistentManagerPtr();
    for (const char* scene : {"level0", "level1", "level2"})
    {
        // The player names its scene files as it loads them, in its data folder.
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<const TypeRecord*> types(kMemTempAlloc);
        manager.GetAllFileIDsAndTypes(scene, pathIDs, types);
        size_t found = 0;
        for (const TypeRecord* type : types)
            found += type == LightmapSettings::GetTypeStatic() ? 1 : 0;
        if (pathIDs.empty() || found != 1)
        {
            fprintf(stderr, "%s: %zu objects, %zu lightmap settings\n", scene, pathIDs.size(), found);
            FinishRun(2);
        }
    }
    const QuarnScene* active = GetSceneManager() != nullptr ? GetSceneManager()->GetActiveScene() : nullptr;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (active == nullptr || settings == nullptr || settings != &GetLightmapSettings() ||
        settings != active->GetLevelManager(kLightmapSettingsSlot) ||
        GetManagerPtrFromContext(kRenderSettingsSlot) == nullptr)
        FinishRun(3);
    if (g_LoadedLightmapSettings.size() != 2 || settings->GetInstanceID() != g_LoadedLightmapSettings.back())
    {
        fprintf(stderr, "%zu scenes brought lightmap settings; the active one's are not its file's\n",
                g_LoadedLightmapSettings.size());
        FinishRun(4);
    }
    const SharedLightmapSettingsData& shared = settings->GetSharedData();
    if (!settings->GetLightmaps().empty() || !shared.m_LightmapTextures.empty() || shared.m_HasShadowMasks ||
        !shared.m_RealtimeLightmaps.empty() || settings->GetLightmapsMode() != static_cast<int32_t>(LightmapsMode::Directional))
        FinishRun(5);
    FinishRun(0);
}

TEST(PlayerStartup, LoadsEachBuiltScenesEmptyLightmapSettingsAsTheActiveScenes)
{
    EXPECT_EXIT(RunPlayerAndExit(&CheckSceneLightmapSettingsAndExit), testing::ExitedWithCode(0), "");
}

TEST(PlayerProcess, SaysWhyAndExitsWithOneWhenTheFirstDataFilesCannotBeUsed)
{
    const char* const kFailedToLoad =
        "Failed to load %s (internal index #%s).\r\nMost likely data file is corrupted, or "
        "built with mismatching\r\neditor and platform support versions.";
    const auto failedToLoad = [&](const char* className, const char* index)
    {
        std::string text = "PlayerInitEngineNoGraphics settings: " + std::string(kFailedToLoad);
        text.replace(text.find("%s"), 2, className);
        text.replace(text.find("%s"), 2, index);
        return text;
    };
    struct Case
    {
        const char* name;
        const char* builderOptions;
        const char* damagedFile; // cut as `keep` says, or removed when keep is 0
        long keep;
        int exitCode;
        std::string expected;
        const char* stage; // the shell's failure line, or null
        bool runsItsFrames = false; // the start-up goes on with what it read, to the shut-down
    };
    const Case cases[] = {
        {"data of an older engine", "-build-version 4.7.2f1", nullptr, 0, 1, "Incompatible build settings.", nullptr},
        {"header cut", "", "globalgamemanagers", 12, 1, failedToLoad("PlayerSettings", "0"),
         "engine initialization failed"},
        {"object table cut", "", "globalgamemanagers", -60, 1, failedToLoad("PlayerSettings", "0"),
         "engine initialization failed"},
        {"a start-up manager missing", "-omit-input-manager", nullptr, 0, 1, failedToLoad("InputManager", "1"),
         "engine initialization failed"},
        {"no preload data", "", "globalgamemanagers.assets", 0, 1,
         "PlayerInitEngineGraphics: PreloadData is missing. It should always be there.", "gfx intialization failed"},
        // A damaged object leaves the start-up going on, and the run ends with status 1 after its frames.
        {"damaged object data", "-corrupt-player-settings", nullptr, 0, 1, "is corrupted!", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScopedTestFolder scoped("player");
        const std::string& folder = scoped.Path();
        ASSERT_FALSE(folder.empty());
        const std::string data = folder + "/Data";
        ASSERT_TRUE(WriteDataFolder(data, c.builderOptions));
        if (c.damagedFile != nullptr)
        {
            const std::string path = data + "/" + c.damagedFile;
            ASSERT_TRUE(c.keep != 0 ? TruncateFile(path, c.keep) : unlink(path.c_str()) == 0);
        }
        const std::string program = InstallPlayer(folder);
        ASSERT_FALSE(program.empty()) << "QUARN_PLAYER does not name the player program (ctest sets it)";

        // A start-up that fails with status 1 frees what it made too: a leak would make the status 23.
        const ProcessResult result = RunCommand(PlayerCommand(program) + " -frames 1");

        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
        if (c.stage != nullptr)
        {
            EXPECT_NE(result.output.find("\n   " + std::string(c.stage) + "\n"), std::string::npos) << result.output;
        }
        if (c.runsItsFrames)
        {
            EXPECT_NE(result.output.find("-> applicationWillTerminate()"), std::string::npos) << result.output;
            EXPECT_NE(result.output.find("Run failed: the data did not load (1 report, the first for '" + data +
                                         "/globalgamemanagers')"),
                      std::string::npos)
                << result.output;
        }
    }
}

// The data builder checks every file it makes: a write that fails (past a file size limit, as on a full
// disk, here in 512-byte blocks with the signal the limit raises ignored) or a folder it cannot make
// stops it with status 1 naming the file and why, and leaves no cut file under the file's name.
TEST(PlayerDataBuilder, StopsNamingTheFileAndWhyWhenAWriteFailsAndLeavesNoCutFile)
{
    const char* builder = getenv("QUARN_DATA_BUILDER");
    ASSERT_TRUE(builder != nullptr && *builder != '\0') << "QUARN_DATA_BUILDER does not name the data builder";
    const ScopedTestFolder scoped("builder");
    const std::string& folder = scoped.Path();
    ASSERT_FALSE(folder.empty());
    const std::string data = folder + "/Data";
    struct Case
    {
        const char* what;
        std::string limit;    // the shell's commands before the builder's
        std::string dataFolder;
        std::string expected; // the start of the error, the file's name follows
        std::string reason;   // after the file's name
        bool checksShaders;   // without remembered shader checks, so that the checks write their files
    };
    const Case cases[] = {
        {"a data file past the limit", "trap '' XFSZ; ulimit -f 40; ", data, "cannot write " + data + "/",
         ": File too large", false},
        {"the shader check's file past the limit", "trap '' XFSZ; ulimit -f 2; ", data, "cannot write /tmp/quarn-shader-",
         ": File too large", true},
        {"a folder whose parent is missing", "", folder + "/missing/Data", "cannot make the folder " + folder + "/missing/Data",
         ": No such file or directory", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data);
        const ProcessResult result = RunCommand(std::string(c.checksShaders ? "unset QUARN_SHADER_CHECK_CACHE; " : "") +
                                                c.limit + "'" + builder + "' '" + c.dataFolder + "'");
        EXPECT_EQ(result.exitCode, 1) << result.output;
        const size_t at = result.output.find(c.expected);
        ASSERT_NE(at, std::string::npos) << result.output;
        const size_t end = result.output.find(c.reason, at);
        ASSERT_NE(end, std::string::npos) << result.output;
        EXPECT_EQ(result.output.find('\n', at), end + c.reason.size()) << "the reason ends the line\n" << result.output;
        constexpr std::string_view kWrite = "cannot write ";
        if (!c.expected.starts_with(kWrite))
            continue;
        const std::string file = result.output.substr(at + kWrite.size(), end - at - kWrite.size());
        struct stat status{};
        EXPECT_NE(stat(file.c_str(), &status), 0) << "no cut file is left at " << file;
    }
}

// A child whose leak check faulted (LeakSanitizer's tracer) while the test read its output: the fault's
// lines reach the test's own error output, where its entry sees them; other lines stay captured.
TEST(PlayerProcessSupport, PassesTheSanitizerFaultsOfACapturedChildsOutputOnToTheTestsOwn)
{
    testing::internal::CaptureStderr();
    const ProcessResult result = RunCommand("echo 'a line of its own'; echo '==1==Tracer caught signal 11: addr=0x0'; "
                                            "echo '==1==LeakSanitizer has encountered a fatal error.'");
    const std::string forwarded = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("a line of its own"), std::string::npos);
    // Compared without the patterns' own words, so that this output matches no entry's failure pattern.
    EXPECT_EQ(forwarded.find("own"), std::string::npos);
    EXPECT_NE(forwarded.find("child process: ==1==Tracer caught"), std::string::npos);
    EXPECT_NE(forwarded.find("child process: ==1==LeakSanitizer has encountered"), std::string::npos);
}

// A build that fails while it plans the built-in shaders (the shader check cannot run: no
// glslangValidator on the path) stops with status 1 and the check's reason, and leaves nothing it made
// behind: the leak check at its exit finds nothing (the script assets made on first use included).
TEST(PlayerDataBuilder, StopsWithTheShaderChecksReasonAndNoLeakWhenTheCheckCannotRun)
{
    const char* builder = getenv("QUARN_DATA_BUILDER");
    ASSERT_TRUE(builder != nullptr && *builder != '\0') << "QUARN_DATA_BUILDER does not name the data builder";
    const ScopedTestFolder scoped("builder-shaders");
    ASSERT_FALSE(scoped.Path().empty());
    const ProcessResult result = RunCommand("unset QUARN_SHADER_CHECK_CACHE; PATH=/nonexistent '" +
                                            std::string(builder) + "' '" + scoped.Path() + "/Data'");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("glslangValidator rejected a built-in shader stage"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("LeakSanitizer"), std::string::npos) << result.output;
}

} // namespace PlayerStartupTests

namespace
{
// The script runtime with the player's bindings and script modules, before the engine starts (as
// InitPlayerNoGraphics starts it): the data's scripting manager finds its classes.
bool StartScriptRuntimeAsThePlayerDoes()
{
    const char* const scriptArguments[] = {""};
    InstallScriptingRuntimeLists();
    return InitializeScriptingRuntime("", "", 1, scriptArguments);
}
} // namespace

// The built-in names live with the property-name registry, from the runtime statics on; while
// graphics run the device layer resolves property names through the property-name service.
TEST(PlayerStartup, KnowsTheBuiltinShaderParamNamesAndPropertyIDsWhileGraphicsRun)
{
    EXPECT_EXIT(
        {
            const std::string folder = PlayerStartupTests::MakeTemporaryFolder();
            if (!PlayerStartupTests::WriteDataFolder(folder) || !StartScriptRuntimeAsThePlayerDoes())
                std::_Exit(2);
            StartupOptions options;
            options.dataFolder = folder.c_str();
            if (!RunStartup(StartupStage::EngineNoGraphics, options))
                std::_Exit(3);
            if (!FindBuiltinVectorParam("_ProjectionParams", nullptr) || ResolveGfxPropertyName("_MainTex") != -1)
                std::_Exit(4);
            if (!RunStartup(StartupStage::EngineGraphics, options))
                std::_Exit(5);
            int32_t index = -1;
            if (!FindBuiltinVectorParam("_ProjectionParams", &index) || index != kShaderVecProjectionParams)
                std::_Exit(6);
            const int32_t id = ResolveGfxPropertyName("_MainTex");
            if (id < 0 || id != FastPropertyName::ToID("_MainTex"))
                std::_Exit(7);
            RunCleanup(StartupStage::EngineGraphics);
            if (!FindBuiltinVectorParam("_ProjectionParams", nullptr) || ResolveGfxPropertyName("_MainTex") != -1)
                std::_Exit(8);
            RunCleanup(StartupStage::EngineNoGraphics);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerStartup, StartsWithoutDefaultResourcesAndReportsBuiltinLookupsWhenTheFileIsMissing)
{
    EXPECT_EXIT(
        {
            const std::string folder = PlayerStartupTests::MakeTemporaryFolder();
            if (!PlayerStartupTests::WriteDataFolder(folder) || !StartScriptRuntimeAsThePlayerDoes())
                std::_Exit(2);
            StartupOptions options;
            options.dataFolder = folder.c_str();
            if (!RunStartup(StartupStage::EngineGraphics, options))
                std::_Exit(3);
            if (!IsBatchDeleteThreadRunning() || GetBuiltinResourceCount() != 99)
                std::_Exit(4);
            LogCapture log;
            const TypeRecord* settings = PlayerSettings::GetTypeStatic();
            if (GetBuiltinResource(settings, core::string("Arial.ttf")) != nullptr ||
                !log.HasEntryContaining("The resource Arial.ttf could not be loaded from the resource file!"))
                std::_Exit(5);
            // The device's skinning shaders are looked up in the default resources.
            if (FindBuiltinComputeShader(kSkinningComputeShaderName) != nullptr ||
                !log.HasEntryContaining("The resource Internal-Skinning.compute could not be loaded from the "
                                        "resource file!"))
                std::_Exit(7);
            RunCleanup(StartupStage::EngineNoGraphics);
            if (IsBatchDeleteThreadRunning() || GetBuiltinResourceCount() != 0)
                std::_Exit(6);
            log.Clear();
            if (FindBuiltinComputeShader(kSkinningComputeShaderName) != nullptr || !log.GetEntries().empty())
                std::_Exit(8);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
