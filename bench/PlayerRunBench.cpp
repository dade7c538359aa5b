// The README's run, end to end, in two pairs that compare like with like. The run's cost: scripts/run's
// player (the release build's program, with its data folder) as a child process under "-nographics",
// against the same level and bridge in this process with the first bridge run's code, which draws
// nothing either (BM_PlayerRun, BM_InProcessRun). The drawing: the same player drawing every frame on
// the OpenGL ES device (llvmpipe), the whole process held to the core the benchmark runs on, against
// the same player under "-nographics" on that core (BM_PlayerDrawingRun, BM_PlayerNoGraphicsRun).
// The particles: the whole player process under "-nographics" on its own data, whose arrival zone
// plays the particle effect, against a copy of the player on a data folder the data builder wrote
// with "-omit-particles" (BM_PlayerParticlesRun, BM_PlayerNoParticlesRun). The sound: the whole player
// process under "-nographics" writing the run's sound with "-audio-wav", against the same command
// without it (BM_PlayerAudioRun, BM_PlayerNoAudioRun).
// Goals: the run's cost within 1.5x of the peer, start-up under 1 s, the drawing run, the whole
// process on one core, under 10 s (what a user waits for the sample run), the run with the
// particles under 1.03x the run without, and the run writing its sound under 1.1x the run without. `--check-goals` times each pair interleaved, medians of 7,
// and exits 1 when a goal is missed.
//   QUARN_BENCH_PLAYER: the player (build/release/Classes/quarn-player by default)
//   QUARN_BENCH_DATA_BUILDER: the data builder
//     (build/release/Tools/PlayerDataBuilder/quarn-data-builder by default)
//   QUARN_BENCH_BUILD_SCRIPT: the build script (SampleGame/Data/bridge.txt by default)
#include "SampleGame/Scripts/BuildScript.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Bridge/BridgeController.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "ScriptAPI/Core/Camera.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sched.h>

namespace PlayerRunBench
{
using ScriptRuntime::Ref;
using Clock = std::chrono::steady_clock;

constexpr int32_t kVehicleCount = 4;
constexpr float kGroundTop = -0.05f; // the sample's: half a deck below the road
constexpr float kSurfaceFriction = 0.9f;
constexpr float kStep = 0.02f;
constexpr float kWorldPerModel = 2.0f;
constexpr uint16_t kMainCameraTag = 5; // a built-in tag

std::string Setting(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::string PlayerPath()
{
    return Setting("QUARN_BENCH_PLAYER", "build/release/Classes/quarn-player");
}

std::string DataBuilderPath()
{
    return Setting("QUARN_BENCH_DATA_BUILDER", "build/release/Tools/PlayerDataBuilder/quarn-data-builder");
}

std::string BuildScriptPath()
{
    return Setting("QUARN_BENCH_BUILD_SCRIPT", "SampleGame/Data/bridge.txt");
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// ---- the subject: the player's run ----------------------------------------------------------------

struct PlayerRun
{
    double wall = 0.0;    // the whole process, start to exit
    double startup = 0.0; // to the build script's line, printed in the first frame
    double frames = 0.0;  // from that line to the summary line, printed after the last frame
    int32_t steps = 0;
    int32_t arrivals = -1;
    int32_t framesRun = -1;       // from the frame count line, printed at the shut-down
    int32_t particleSystems = -1; // from the particle line
    int32_t audioSamples = -1;    // from the sound file's line
    bool ok = false;
};

int32_t NumberAfter(const std::string& line, const char* key)
{
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + std::strlen(key));
}

// Whether the player draws its frames; a drawing run is held to the benchmark's own core, llvmpipe's
// threads with it, as on a device of one core.
enum class Graphics
{
    None,
    DrawnOnOneCore,
};

// One run of the player as scripts/run starts it (its Library and Documents folders in a fresh
// temporary home), its output read line by line as it comes (line-buffered through stdbuf).
// With sound, the run writes its sound file into that home too.
enum class Sound
{
    None,
    WavFile,
};

__attribute__((noinline)) PlayerRun RunPlayer(Graphics graphics, const std::string& program = PlayerPath(),
                                              Sound sound = Sound::None)
{
    char home[] = "/tmp/quarn-player-run-XXXXXX";
    PlayerRun run;
    if (mkdtemp(home) == nullptr)
        return run;
    const std::string pin = graphics == Graphics::DrawnOnOneCore && sched_getcpu() >= 0
                                ? "taskset -c " + std::to_string(sched_getcpu()) + " "
                                : std::string();
    const std::string command = "XDG_DATA_HOME='" + std::string(home) + "' XDG_CACHE_HOME='" + std::string(home) +
                                "' " + pin + "stdbuf -oL '" + program + "' -frames 3000 -buildscript '" +
                                BuildScriptPath() + "'" + (graphics == Graphics::None ? " -nographics" : "") +
                                (sound == Sound::WavFile ? " -audio-wav '" + std::string(home) + "/sample.wav'" : "") +
                                " 2>/dev/null";
    const Clock::time_point start = Clock::now();
    FILE* output = popen(command.c_str(), "r");
    if (output != nullptr)
    {
        char line[4096];
        while (fgets(line, sizeof(line), output) != nullptr)
        {
            if (run.startup == 0.0 && std::strncmp(line, "Build script: ", 14) == 0)
                run.startup = Seconds(Clock::now() - start);
            if (std::strncmp(line, "Frames run: ", 12) == 0)
                run.framesRun = NumberAfter(line, "Frames run: ");
            if (std::strncmp(line, "Particles: ", 11) == 0)
                run.particleSystems = NumberAfter(line, "Particles: ");
            if (std::strncmp(line, "Audio: wrote ", 13) == 0)
                run.audioSamples = NumberAfter(line, " (");
            if (std::strncmp(line, "Run summary: ", 13) == 0)
            {
                run.frames = Seconds(Clock::now() - start) - run.startup;
                run.steps = NumberAfter(line, " steps=");
                run.arrivals = NumberAfter(line, " arrivals=");
            }
        }
        run.ok = pclose(output) == 0 && run.steps > 0;
    }
    run.wall = Seconds(Clock::now() - start);
    std::system(("rm -rf '" + std::string(home) + "'").c_str());
    return run;
}

// A folder under /tmp removed with everything in it when the program ends.
struct ScratchFolder
{
    std::string path;
    ~ScratchFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
};

// A copy of the player beside a data folder the data builder wrote without the arrival zone's particle
// effect (the player's boot configuration copied in), made once; the copy's program, empty when it
// could not be made (the folder, in /tmp, is removed when the program ends).
const std::string& PlayerWithoutParticles()
{
    static ScratchFolder scratch;
    static const std::string program = []() -> std::string
    {
        char folder[] = "/tmp/quarn-player-no-particles-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return "";
        scratch.path = folder;
        const std::string player = PlayerPath();
        const std::string playerFolder = player.substr(0, player.find_last_of('/') + 1);
        const std::string copy = std::string(folder) + "/quarn-player";
        const std::string command = "cp '" + player + "' '" + copy + "' && '" + DataBuilderPath() + "' '" + folder +
                                    "/Data' -omit-particles >/dev/null 2>&1 && cp '" + playerFolder +
                                    "Data/boot.config' '" + folder + "/Data/boot.config'";
        return std::system(command.c_str()) == 0 ? copy : "";
    }();
    return program;
}

// ---- the peer: the same level and bridge in this process --------------------------------------------

double s_Clock = 0.0;
double ReadClock(void*)
{
    return s_Clock;
}
const EngineClockSource kClock{&ReadClock, nullptr};

struct InProcessRun
{
    int32_t steps = 0;
    int32_t arrivals = -1;
    int32_t frames = 0;
};

// The build script's drags as the bridge's links: each end an anchor of the layout (by name) or a grid
// point; level links (a horizontal road or chord) drivable, the others not, as the builder's slope rule
// classes them.
Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> BridgeOfScript(const Brenvik::LevelSceneBuilder& builder,
                                                                    const std::vector<BuildStep>& steps)
{
    using KolvaneProtocolBuffersModel::PackedSegment;
    using KolvaneProtocolBuffersModel::Vector2Message;
    const std::vector<Brenvik::LevelObjectPlacement> placements = builder.Placements();
    const auto pointOf = [&](const BuildStepEnd& end) {
        for (const Brenvik::LevelObjectPlacement& placement : placements)
            if (!end.name.empty() && placement.name == end.name)
                return QuarnEngine::Vector2{placement.position.x / kWorldPerModel, placement.position.y / kWorldPerModel};
        return QuarnEngine::Vector2{end.x, end.y};
    };
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model =
        ScriptRuntime::New<KolvaneProtocolBuffersModel::BridgeModelMessage>();
    model->Shift = KolvaneProtocolBuffersModel::ShiftState::Shifted;
    for (const BuildStep& step : steps)
    {
        if (step.kind != BuildStepKind::Drag)
            continue;
        const QuarnEngine::Vector2 a = pointOf(step.from);
        const QuarnEngine::Vector2 b = pointOf(step.to);
        model->Segments->Add(ScriptRuntime::New<PackedSegment>(2, Vector2Message::FromVector(a.x, a.y),
                                                               Vector2Message::FromVector(b.x, b.y), a.y == b.y ? 1 : 2));
    }
    return model;
}

// The methods the build script's console lines name, each with as many parameters as its line gives:
// the peer plays only the drags and the start (a console line changes no link), and the player, the
// subject, checks the lines against its run driver's own methods.
std::vector<BuildScriptConsoleMethod> ConsoleMethodsNamedIn(const std::string& path)
{
    std::vector<BuildScriptConsoleMethod> methods;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return methods;
    char line[4096];
    while (std::fgets(line, sizeof(line), file) != nullptr)
    {
        std::string text(line);
        text = text.substr(0, text.find('#'));
        std::vector<std::string> words;
        for (size_t at = text.find_first_not_of(" \t\r\n"); at != std::string::npos;
             at = text.find_first_not_of(" \t\r\n", at))
        {
            const size_t end = text.find_first_of(" \t\r\n", at);
            words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end;
        }
        if (words.size() < 2 || words[0] != "console")
            continue;
        BuildScriptConsoleMethod method;
        method.name = words[1];
        for (size_t i = 2; i < words.size(); ++i)
            method.parameters.push_back("argument" + std::to_string(i - 1));
        methods.push_back(std::move(method));
    }
    std::fclose(file);
    return methods;
}

class InProcessLevel
{
public:
    InProcessLevel()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        if (GetManagerFromContext(kTagManagerSlot) == nullptr)
            StandardScriptsBenchEngine::MakeManager<TagManager>(kTagManagerSlot); // the main camera's tag
        GetTimeManager().SetFixedDeltaTime(kStep);
        m_Surface = Object::Produce<::PhysicsMaterial2D>();
        m_Surface->SetFriction(kSurfaceFriction);
        m_ScriptLoaded = LoadBuildScript(BuildScriptPath().c_str(), m_Steps, ConsoleMethodsNamedIn(BuildScriptPath()));
        for (const BuildStep& step : m_Steps)
            if (step.kind == BuildStepKind::Start)
                m_RunSteps = step.count;
        // Stepped frames of one fixed step from a whole second, as the player's.
        s_Clock = std::ceil(GetTimeSinceStartup());
        SetEngineClockSource(&kClock);
    }

    // Builds the scene and the bridge, runs `frames` whole frames as the player's run does (the three
    // of the initialisations, then building until the run's steps are all that is left, then the
    // steps); the tear-down is left to TearDown.
    __attribute__((noinline)) InProcessRun Run(int32_t frames)
    {
        const int32_t framesBefore = s_FramesRun;
        Brenvik::LevelSceneLayout layout;
        layout.vehicleCount = kVehicleCount;
        layout.groundTop = kGroundTop;
        layout.surface = ScriptRuntime::Cast<QuarnEngine::PhysicsMaterial2D>(GetOrCreateScriptingWrapper(m_Surface));
        Brenvik::LevelSceneBuilder builder(layout);
        m_Scene = builder.Build();
        // The main camera the bridge controller looks for every frame, as the level scene's.
        Ref<QuarnEngine::GameObject> camera = GameBenchEngine::MakeObject("Main Camera");
        camera->SetActive(false); // tagged before it joins the active lists
        static_cast<GameObject*>(camera->GetCachedPtr())->SetTag(kMainCameraTag);
        camera->AddComponent<QuarnEngine::Camera>();
        camera->SetActive(true);
        m_Scene.roots.push_back(camera);
        for (int frame = 0; frame < kInitialisationFrames; ++frame)
            Frame(); // the initialisations
        m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        // The player's menu, level load and drags take the frames before its steps: here the level
        // builds over as many.
        for (int32_t frame = kInitialisationFrames + m_RunSteps; frame < frames; ++frame)
            Frame();
        m_Scene.controller->LoadBridge(BridgeOfScript(builder, m_Steps));
        m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        while (m_Scene.stepper->get_stepCount() < m_RunSteps)
            Frame();
        return InProcessRun{m_Scene.stepper->get_stepCount(), m_Scene.zone->get_Count(), s_FramesRun - framesBefore};
    }

    void TearDown()
    {
        for (Ref<QuarnEngine::GameObject>& root : m_Scene.roots)
            if (root)
                QuarnEngine::Object::DestroyImmediate(root);
        if (Ref<Brenvik::ContainerRegistry> registry = Brenvik::ContainerRegistry::get_ExistingInstance())
            QuarnEngine::Object::DestroyImmediate(registry->get_gameObject());
        Ostrevan::ObjectPoolController::ResetForTests();
        OstrevanAudio::AudioController::ClearPlayed();
        m_Scene = Brenvik::LevelScene{};
        Frame();
    }

    int32_t RunSteps() const { return m_RunSteps; }
    static constexpr int32_t kInitialisationFrames = 3;
    // False when the build script did not load (it was logged): the run would build no bridge.
    bool ScriptLoaded() const { return m_ScriptLoaded; }

private:
    static void Frame()
    {
        s_Clock += static_cast<double>(kStep);
        PlayerLoop();
        ++s_FramesRun;
    }

    static inline int32_t s_FramesRun = 0;

    std::vector<BuildStep> m_Steps;
    int32_t m_RunSteps = kDefaultStartSteps;
    bool m_ScriptLoaded = false;
    ::PhysicsMaterial2D* m_Surface = nullptr;
    Brenvik::LevelScene m_Scene;
};

InProcessLevel& GetLevel()
{
    static InProcessLevel* const s_Level = new InProcessLevel();
    return *s_Level;
}

// The frames the player's run takes ("Frames run"), from one run of it made the first time: the peer
// runs as many. -1 when the player did not finish its run.
int32_t PlayerFrames()
{
    static const int32_t s_Frames = [] {
        const PlayerRun run = RunPlayer(Graphics::None);
        return run.ok ? run.framesRun : -1;
    }();
    return s_Frames;
}

// ---- the benchmarks --------------------------------------------------------------------------------

// The subject (under "-nographics") starts, loads the boot and level scenes and the level file, builds
// the sample's bridge by touch from the build script and runs 1500 simulation steps. The peer is the level scene
// builder's scene with the sample's layout, the build script's drags as a bridge model loaded after as
// many building frames as the player's menu, level load and drags take, then 1500 whole player-loop
// frames of one fixed step each, the player's frame count in all; no start-up, data or input (its
// scene's making and bridge load are timed, its tear-down not). Each reports the wall time of
// its run, steps per second and its arrivals. The subject's run is its frames: from the build
// script's line (printed in the first frame, where the driver reads it) to the summary line (printed
// when the last frame raised the quit flag), since the peer has no start-up or tear-down either; its
// start-up (the wall time from its start to its first frame), its shut-down and its whole wall time
// are reported beside it.
void PlayerRunBenchmark(benchmark::State& state, Graphics graphics, bool wholeProcess)
{
    double startup = 0.0;
    double wall = 0.0;
    int32_t steps = 0;
    int32_t arrivals = 0;
    bool finished = true;
    for (auto _ : state)
    {
        const PlayerRun run = RunPlayer(graphics);
        finished = finished && run.ok;
        state.SetIterationTime(wholeProcess ? run.wall : run.frames);
        startup += run.startup;
        wall += run.wall;
        steps += run.steps;
        arrivals = run.arrivals;
    }
    state.counters["startup_s"] = benchmark::Counter(startup, benchmark::Counter::kAvgIterations);
    state.counters["process_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["arrivals"] = arrivals;
    CheckResult(finished, ("the player did not finish its run: " + PlayerPath()).c_str());
    CheckResult(arrivals == kVehicleCount, "the player's run did not carry every vehicle across");
}

// The run's cost: the player's frames under "-nographics" (BM_InProcessRun is its peer).
void BM_PlayerRun(benchmark::State& state)
{
    PlayerRunBenchmark(state, Graphics::None, false);
}

// The drawing pair: the whole process, drawing, on one core, and the same under "-nographics".
void BM_PlayerDrawingRun(benchmark::State& state)
{
    PlayerRunBenchmark(state, Graphics::DrawnOnOneCore, true);
}

void BM_PlayerNoGraphicsRun(benchmark::State& state)
{
    PlayerRunBenchmark(state, Graphics::None, true);
}

// The particle pair: the whole process under "-nographics", with the arrival effect and without it.
void ParticleRunBenchmark(benchmark::State& state, bool particles)
{
    const std::string program = particles ? PlayerPath() : PlayerWithoutParticles();
    CheckResult(!program.empty(), ("no copy of the player on data without particles: " + DataBuilderPath()).c_str());
    bool finished = true;
    int32_t systems = -1;
    for (auto _ : state)
    {
        const PlayerRun run = RunPlayer(Graphics::None, program);
        finished = finished && run.ok && run.arrivals == kVehicleCount;
        systems = run.particleSystems;
        state.SetIterationTime(run.wall);
    }
    state.counters["particle_systems"] = systems;
    CheckResult(finished, ("the player did not finish its run or carry every vehicle across: " + program).c_str());
    CheckResult(systems == (particles ? 1 : 0), "the run's particle line does not count the arrival effect as its data has it");
}

void BM_PlayerParticlesRun(benchmark::State& state)
{
    ParticleRunBenchmark(state, true);
}

void BM_PlayerNoParticlesRun(benchmark::State& state)
{
    ParticleRunBenchmark(state, false);
}

// The sound pair: the whole process under "-nographics", writing the run's sound and not.
void AudioRunBenchmark(benchmark::State& state, Sound sound)
{
    bool finished = true;
    int32_t samples = -1;
    for (auto _ : state)
    {
        const PlayerRun run = RunPlayer(Graphics::None, PlayerPath(), sound);
        finished = finished && run.ok && run.arrivals == kVehicleCount;
        samples = run.audioSamples;
        state.SetIterationTime(run.wall);
    }
    state.counters["audio_samples"] = samples;
    CheckResult(finished, "the player did not finish its run or carry every vehicle across");
    CheckResult((samples > 0) == (sound == Sound::WavFile), "the run's sound file line does not follow -audio-wav");
}

void BM_PlayerAudioRun(benchmark::State& state)
{
    AudioRunBenchmark(state, Sound::WavFile);
}

void BM_PlayerNoAudioRun(benchmark::State& state)
{
    AudioRunBenchmark(state, Sound::None);
}

void BM_InProcessRun(benchmark::State& state)
{
    InProcessLevel& level = GetLevel();
    CheckResult(level.ScriptLoaded(), ("the build script did not load: " + BuildScriptPath()).c_str());
    const int32_t frames = PlayerFrames();
    CheckResult(frames > level.RunSteps(), ("the player did not run, so its frames are not known: " + PlayerPath()).c_str());
    int32_t steps = 0;
    int32_t arrivals = 0;
    for (auto _ : state)
    {
        const InProcessRun run = level.Run(frames);
        steps += run.steps;
        arrivals = run.arrivals;
        CheckResult(run.frames == frames, "the in-process run did not take the player's frames");
        state.PauseTiming();
        level.TearDown();
        state.ResumeTiming();
    }
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["arrivals"] = arrivals;
    state.counters["frames"] = frames;
    CheckResult(arrivals == kVehicleCount, "the in-process run did not carry every vehicle across");
}

BENCHMARK(BM_PlayerRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InProcessRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlayerDrawingRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlayerNoGraphicsRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlayerParticlesRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlayerNoParticlesRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlayerAudioRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlayerNoAudioRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Each pair by turns over 7 pairs; the goals on the median ratio, the median start-up and the drawing
// run's median time.
int CheckGoals()
{
    PinToOneCore(); // the drawing run is held to this core
    InProcessLevel& level = GetLevel();
    CheckResult(level.ScriptLoaded(), ("the build script did not load: " + BuildScriptPath()).c_str());
    const int32_t frames = PlayerFrames();
    CheckResult(frames > level.RunSteps(), ("the player did not run, so its frames are not known: " + PlayerPath()).c_str());
    // The start-up goal reads the start-ups of the same player runs, paired with the same in-process runs.
    std::vector<double> startups, peers;
    const auto playerRun = [&]
    {
        const PlayerRun run = RunPlayer(Graphics::None);
        CheckResult(run.ok, ("the player did not finish its run: " + PlayerPath()).c_str());
        CheckResult(run.framesRun == frames, "the player's runs did not take the same frames");
        startups.push_back(run.startup * 1e6);
        return run.frames * 1e6;
    };
    const auto inProcessRun = [&]
    {
        const Clock::time_point start = Clock::now();
        const InProcessRun inProcess = level.Run(frames);
        const double seconds = Seconds(Clock::now() - start);
        level.TearDown();
        CheckResult(inProcess.arrivals == kVehicleCount, "the in-process run did not carry every vehicle across");
        CheckResult(inProcess.frames == frames, "the in-process run did not take the player's frames");
        peers.push_back(seconds * 1e6);
        return seconds * 1e6;
    };
    size_t pair = 0;
    const bool runMet = MeetsPairGoals(
        {{"player run under -nographics / the in-process run, " + std::to_string(frames) + " frames, " +
              std::to_string(level.RunSteps()) + " steps",
          1.5,
          playerRun, inProcessRun}},
        kMinimumPairs);
    const bool startupMet = MeetsPairGoals({{"player start-up / the in-process run", kNoBound,
                                             [&] { return startups[pair]; }, [&] { return peers[pair++]; }, 1e6}},
                                           kMinimumPairs);
    const auto wholeRun = [](Graphics graphics)
    {
        const PlayerRun run = RunPlayer(graphics);
        CheckResult(run.ok && run.arrivals == kVehicleCount,
                    ("the player did not finish its run or carry every vehicle across: " + PlayerPath()).c_str());
        return run.wall * 1e6;
    };
    const bool drawingMet = MeetsPairGoals(
        {{"player run drawing, the whole process on one core / the same under -nographics", kNoBound,
          [&] { return wholeRun(Graphics::DrawnOnOneCore); }, [&] { return wholeRun(Graphics::None); }, 10e6}},
        kMinimumPairs);
    const std::string withoutParticles = PlayerWithoutParticles();
    CheckResult(!withoutParticles.empty(), ("no copy of the player on data without particles: " + DataBuilderPath()).c_str());
    const auto particleRun = [](const std::string& program, int32_t systems)
    {
        const PlayerRun run = RunPlayer(Graphics::None, program);
        CheckResult(run.ok && run.arrivals == kVehicleCount && run.particleSystems == systems,
                    ("the player did not finish its run, carry every vehicle across or count its particle systems: " +
                     program).c_str());
        return run.wall * 1e6;
    };
    const bool particlesMet = MeetsPairGoals(
        {{"player run with the arrival effect / without it, whole process under -nographics", 1.03,
          [&] { return particleRun(PlayerPath(), 1); }, [&] { return particleRun(withoutParticles, 0); }}},
        kMinimumPairs);
    const auto audioRun = [](Sound sound)
    {
        const PlayerRun run = RunPlayer(Graphics::None, PlayerPath(), sound);
        CheckResult(run.ok && run.arrivals == kVehicleCount && (run.audioSamples > 0) == (sound == Sound::WavFile),
                    "the player did not finish its run, carry every vehicle across or write its sound as asked");
        return run.wall * 1e6;
    };
    const bool audioMet = MeetsPairGoals(
        {{"player run writing its sound (-audio-wav) / without it, whole process under -nographics", 1.1,
          [&] { return audioRun(Sound::WavFile); }, [&] { return audioRun(Sound::None); }}},
        kMinimumPairs);
    return runMet && startupMet && drawingMet && particlesMet && audioMet ? 0 : kGoalMissedStatus;
}
} // namespace PlayerRunBench

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PlayerRunBench::CheckGoals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
