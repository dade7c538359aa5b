// The README's run, end to end, in pairs that compare like with like. The run's cost: scripts/run's
// player (the release build's program, with its data folder) as a child process under "-nographics",
// against the same run through the player's own entry (RunPlayerMain) in a copy of this process
// forked for it: the same command line, data folder, scenes, behaviours, sound and arrival effect,
// the same build script through the same run driver and frames, each timed from its build script's line
// to its summary line (BM_PlayerRun, BM_InProcessRun). The drawing: the same player drawing every frame on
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
#include "Classes/PlayerMain.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PlayerRunBench
{
using Clock = std::chrono::steady_clock;

constexpr int32_t kVehicleCount = 4;
constexpr const char* kFrameLimit = "3000"; // more than the run takes: the build script's end quits it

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
    std::string summary;          // the summary line, the run's outcome and hashes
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

// Reads a run's output line by line as it comes (its lines are flushed one at a time), timing its
// start-up and frames from `start`; `run.ok` is left to the caller, which knows how the run ended.
void ReadRunOutput(FILE* output, Clock::time_point start, PlayerRun& run)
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
            run.summary = line;
        }
    }
}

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
                                "' " + pin + "stdbuf -oL '" + program + "' -frames " + kFrameLimit +
                                " -buildscript '" + BuildScriptPath() + "'" +
                                (graphics == Graphics::None ? " -nographics" : "") +
                                (sound == Sound::WavFile ? " -audio-wav '" + std::string(home) + "/sample.wav'" : "") +
                                " 2>/dev/null";
    const Clock::time_point start = Clock::now();
    FILE* output = popen(command.c_str(), "r");
    if (output != nullptr)
    {
        ReadRunOutput(output, start, run);
        run.ok = pclose(output) == 0 && run.steps > 0;
    }
    run.wall = Seconds(Clock::now() - start);
    std::system(("rm -rf '" + std::string(home) + "'").c_str());
    return run;
}

// A folder under /tmp removed with everything in it when the program ends.
// Only the process that made it removes it: a forked run that ends through exit() leaves it.
struct ScratchFolder
{
    std::string path;
    pid_t owner = getpid();
    ~ScratchFolder()
    {
        if (!path.empty() && getpid() == owner)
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

// ---- the peer: the same run in this program ---------------------------------------------------------

// The folder holding the player, whose "Data" the player runs on, as the player's own start finds it.
std::string PlayerFolder()
{
    char path[PATH_MAX];
    if (realpath(PlayerPath().c_str(), path) == nullptr)
        return "";
    const std::string program = path;
    return program.substr(0, program.find_last_of('/'));
}

// The player's run through its own entry (RunPlayerMain), with the subject's command line and data
// folder, in a process forked from this one before anything in it started the engine: the player's
// start and shut-down run once a process, so each run takes a fresh copy of this program. The child's
// output comes through a pipe, line-buffered as the subject's, and is read and timed the same way.
__attribute__((noinline)) PlayerRun RunPlayerInThisProgram()
{
    char home[] = "/tmp/quarn-player-run-XXXXXX";
    PlayerRun run;
    const std::string folder = PlayerFolder();
    int ends[2];
    if (folder.empty() || mkdtemp(home) == nullptr || pipe(ends) != 0)
        return run;
    std::vector<std::string> words = {"quarn-player", "-frames", kFrameLimit, "-buildscript", BuildScriptPath(),
                                      "-nographics"};
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    std::fflush(nullptr); // nothing buffered here is written twice
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        setvbuf(stdout, nullptr, _IOLBF, 0);
        setenv("XDG_DATA_HOME", home, 1);
        setenv("XDG_CACHE_HOME", home, 1);
        SetConsolePrintHook(nullptr); // the console's texts to the standard output, as the player's
        const int status = RunPlayerMain(static_cast<int>(words.size()), arguments.data(), folder.c_str());
        std::fflush(stdout);
        _exit(status);
    }
    close(ends[1]);
    if (FILE* output = child > 0 ? fdopen(ends[0], "r") : nullptr)
    {
        ReadRunOutput(output, start, run);
        std::fclose(output);
    }
    else
        close(ends[0]);
    int status = -1;
    run.ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
             run.steps > 0;
    run.wall = Seconds(Clock::now() - start);
    std::system(("rm -rf '" + std::string(home) + "'").c_str());
    return run;
}

// The frames and the summary line of the player's run, from one run of it made the first time: the
// peer's run must take the same frames and end the same way. No frames (-1) when the player did not
// finish its run.
const PlayerRun& ReferenceRun()
{
    static const PlayerRun s_Run = RunPlayer(Graphics::None);
    return s_Run;
}

// What is wrong with a peer's run, null when nothing: it must finish, take the player's frames, carry
// every vehicle across and end with the player's summary line (outcome, steps and hashes).
const char* InProcessRunFault(const PlayerRun& run)
{
    const PlayerRun& player = ReferenceRun();
    if (!player.ok || player.framesRun <= 0)
        return "the player did not run, so its frames and summary are not known";
    if (!run.ok)
        return "the in-process run did not finish on the player's data";
    if (run.framesRun != player.framesRun)
        return "the in-process run did not take the player's frames";
    if (run.arrivals != kVehicleCount)
        return "the in-process run did not carry every vehicle across";
    if (run.summary != player.summary)
        return "the in-process run did not end with the player's summary line";
    return nullptr;
}

// ---- the benchmarks --------------------------------------------------------------------------------

// The subject (under "-nographics") starts, loads the boot and level scenes and the level file, builds
// the sample's bridge by touch from the build script and runs 1500 simulation steps; the peer runs the
// same in a forked copy of this program (RunPlayerInThisProgram). Each is timed over its frames: from
// the build script's line (printed in the first frame, where the driver reads it) to the summary line
// (printed when the last frame raised the quit flag); the subject's start-up (the wall time from its
// start to its first frame), shut-down and whole wall time are reported beside it.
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
    ReferenceRun(); // the frames and summary the peer's runs are checked against, made before them
    int32_t steps = 0;
    int32_t arrivals = 0;
    int32_t frames = 0;
    const char* fault = nullptr;
    for (auto _ : state)
    {
        const PlayerRun run = RunPlayerInThisProgram();
        fault = fault != nullptr ? fault : InProcessRunFault(run);
        state.SetIterationTime(run.frames);
        steps += run.steps;
        arrivals = run.arrivals;
        frames = run.framesRun;
    }
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["arrivals"] = arrivals;
    state.counters["frames"] = frames;
    CheckResult(fault == nullptr, fault);
}

BENCHMARK(BM_PlayerRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InProcessRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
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
    const int32_t frames = ReferenceRun().framesRun;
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
        const PlayerRun run = RunPlayerInThisProgram();
        const char* fault = InProcessRunFault(run);
        CheckResult(fault == nullptr, fault);
        peers.push_back(run.frames * 1e6);
        return run.frames * 1e6;
    };
    size_t pair = 0;
    const bool runMet = MeetsPairGoals(
        {{"player run under -nographics / the same run in-process, " + std::to_string(frames) + " frames, " +
              std::to_string(ReferenceRun().steps) + " steps",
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
