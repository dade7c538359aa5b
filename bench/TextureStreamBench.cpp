// 64 textures of 1024 x 1024 RGBA32 with their mip chains (eleven levels, 5.3 MiB each), streamed
// from one file through the textures' asynchronous path (AsyncTextureUpload::QueueAsyncTextureUpload:
// the engine's asynchronous reader into the process-wide upload manager's ring, the upload callback
// making each OpenGL ES device texture, updates of a 2 ms time slice through the device until every
// handle is done) against the same bytes read with plain pread and handed to glTexImage2D level by
// level in one go, on the same real context (the GL stand-in: Mesa's llvmpipe). Goals: at most 1.3
// times the plain load, and no update longer than the time slice plus 1 ms. Each side reads the
// last texture's level 0 back once and checks it against the file.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// kLevels must be the full chain for kSize: 1024 halved ten times is 1, so levels 0 to 10 make
// eleven. MakeTextures fails when the texture's own mip count differs, so the two constants change
// together.
constexpr int kTextures = 64;
constexpr int32_t kSize = 1024;
constexpr int32_t kLevels = 11;
constexpr int32_t kTimeSliceMilliseconds = 2;

GfxDeviceGLES* s_Device = nullptr;
std::string s_Path;
// Sums side * side * 4 over the levels: 4194304 + 1048576 + ... + 4 = 5592404 bytes. All 64 chains
// come to 357913856 bytes, so every file offset fits the uint32_t that MakeTextures computes it
// in.
uint32_t ChainBytes()
{
    uint32_t bytes = 0;
    for (int32_t level = 0; level < kLevels; ++level)
        bytes += static_cast<uint32_t>(std::max(1, kSize >> level) * std::max(1, kSize >> level) * 4);
    return bytes;
}
const uint32_t s_ChainBytes = ChainBytes(); // one texture's levels, one after the other
double s_LongestUpdateMilliseconds = 0.0;
double s_LongestUpdateCpuMilliseconds = 0.0; // the main thread's own time: preemption left out
int s_Updates = 0;
// Counted by thread time, while the verdict in CheckGoals goes by the wall-clock maximum; the two
// can therefore disagree when the thread was preempted.
int s_UpdatesOverGoal = 0;
std::vector<Texture2D*> s_Textures;

// Counts only the time the calling thread spent running, so work on other threads and time spent
// waiting are not in it. Only the difference of two calls on the same thread means anything.
double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The file's content as a pure function of texture and offset, so the checks need no second copy
// of it. The texture term gives each of the 64 chains another first byte (texture 63 starts with
// 6363 & 0xFF = 219), which shows up a chain read from the wrong offset; the shifted term changes
// the pattern every 4096 bytes.
uint8_t ByteAt(uint32_t texture, uint32_t offset)
{
    return static_cast<uint8_t>((offset * 13u + (offset >> 12) + texture * 101u) & 0xFF);
}

// The textures describe their pixels (size, format, chain) and name their range of the file; they
// keep no pixels of their own.
bool MakeTextures()
{
    for (int i = 0; i < kTextures; ++i)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        // Stored before anything can fail, so main's failure path also destroys a texture whose
        // setup was cut short.
        s_Textures.push_back(texture);
        if (!texture->InitTexture(kSize, kSize, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1) ||
            texture->GetMipmapCount() != kLevels || texture->GetTextureData()->GetImageSize() != s_ChainBytes)
            return false;
        // Only after the size check above, which needs the pixel data to be there.
        texture->ReleaseTextureData();
        texture->SetIsReadable(false);
        StreamingInfo where;
        where.path.assign(s_Path.c_str());
        where.offset = static_cast<uint32_t>(i) * s_ChainBytes;
        where.size = s_ChainBytes;
        texture->SetStreamData(where);
    }
    return true;
}

void LoadThroughUploads()
{
    std::vector<AsyncUploadRequestHandle> handles;
    // All 64 requests are queued before the first update, so reads and uploads can overlap. The
    // handles keep the textures' order.
    for (Texture2D* texture : s_Textures)
    {
        handles.push_back(AsyncTextureUpload::QueueAsyncTextureUpload(*texture, 0, true));
        CheckResult(handles.back().IsValid(), "a texture did not take the asynchronous path");
    }
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 16;
    settings.persistentBuffer = true;
    // Waits for the handles in order. An update is not tied to the handle being waited for, so
    // later ones may already be done when their turn comes and then cost no update.
    for (const AsyncUploadRequestHandle& handle : handles)
        while (!AsyncUploadManager::IsDone(handle))
        {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMilliseconds();
            s_Device->ProcessAsyncUploads(kTimeSliceMilliseconds, settings); // the frame step's call
            s_LongestUpdateMilliseconds =
                std::max(s_LongestUpdateMilliseconds,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const double cpu = ThreadCpuMilliseconds() - cpuStart;
            s_LongestUpdateCpuMilliseconds = std::max(s_LongestUpdateCpuMilliseconds, cpu);
            ++s_Updates;
            // The limit is 3 ms: an update of 3.2 ms of thread time counts, one of exactly 3.0
            // does not.
            s_UpdatesOverGoal += cpu > kTimeSliceMilliseconds + 1.0 ? 1 : 0;
        }
}

// Ends each streamed pass. The Texture2D objects stay alive, so the next LoadThroughUploads queues
// the same ones again.
void UnloadTextures()
{
    for (Texture2D* texture : s_Textures)
        texture->UnloadFromGfxDevice(true);
}

std::vector<GLuint> s_Names(kTextures, 0);
std::vector<uint8_t> s_Bytes;

// Binds textures and sets the unpack alignment behind the device's back, and overwrites s_Names
// with new names. Each call therefore needs a DeletePlain before the next one, which frees the
// names and makes the device forget its cached state.
void LoadPlain()
{
    // Allocates on the first pass only; later passes find the size already right. One buffer
    // serves all textures because glTexImage2D has taken its copy of the pixels by the time it
    // returns.
    s_Bytes.resize(s_ChainBytes);
    const int file = open(s_Path.c_str(), O_RDONLY);
    glGenTextures(kTextures, s_Names.data());
    for (int i = 0; i < kTextures; ++i)
    {
        const ssize_t read = pread(file, s_Bytes.data(), s_ChainBytes, static_cast<off_t>(i) * s_ChainBytes);
        CheckResult(read == static_cast<ssize_t>(s_ChainBytes), "the plain read came up short");
        glBindTexture(GL_TEXTURE_2D, s_Names[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        size_t offset = 0;
        for (int32_t level = 0; level < kLevels; ++level)
        {
            const int32_t side = std::max(1, kSize >> level);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         s_Bytes.data() + offset);
            // Levels lie one after the other: level 1 starts at 4194304, level 2 at 5242880, and
            // the last, a single pixel, at 5592400.
            offset += static_cast<size_t>(side) * side * 4;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    close(file);
}

void DeletePlain()
{
    glDeleteTextures(kTextures, s_Names.data());
    s_Device->InvalidateState();
}

// Level 0 of the texture, read through a framebuffer, sampled against the file.
bool HoldsFileBytes(GLuint name, int texture)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    bool same = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    s_Device->InvalidateState();
    // The step of 4099 gives 1024 samples over the 4 MiB level. Being odd, it moves through all
    // four colour channels and drifts across the rows. Level 0 opens the chain, so an index into
    // the pixels is also the offset ByteAt expects.
    for (uint32_t i = 0; same && i < pixels.size(); i += 4099)
        same = pixels[i] == ByteAt(static_cast<uint32_t>(texture), i);
    return same;
}

// Does a whole load of its own, because the timed passes have already unloaded their textures. It
// also runs LoadThroughUploads' update statistics on.
bool UploadLoadIsRight()
{
    LoadThroughUploads();
    const auto name = static_cast<GLuint>(
        reinterpret_cast<uintptr_t>(s_Device->GetNativeTexturePointer(s_Textures.back()->GetTextureID())));
    // The native pointer carries the GL name as an integer. Name 0 is no texture, so it is refused
    // before the framebuffer is tried.
    const bool right = name != 0 && HoldsFileBytes(name, kTextures - 1);
    UnloadTextures();
    return right;
}

bool PlainLoadIsRight()
{
    LoadPlain();
    const bool right = HoldsFileBytes(s_Names[kTextures - 1], kTextures - 1);
    DeletePlain();
    return right;
}

void BM_AsyncTextureUploadLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        LoadThroughUploads();
        UnloadTextures();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kTextures) * s_ChainBytes);
    CheckResult(UploadLoadIsRight(), "a streamed texture does not hold the file's bytes");
}
// Real time, because the file is read asynchronously and the main thread's CPU time would leave
// that part out.
BENCHMARK(BM_AsyncTextureUploadLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadTexImageLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        LoadPlain();
        DeletePlain();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kTextures) * s_ChainBytes);
    CheckResult(PlainLoadIsRight(), "a texture loaded plainly does not hold the file's bytes");
}
BENCHMARK(BM_PlainReadTexImageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int CheckGoals()
{
    s_LongestUpdateMilliseconds = 0.0;
    s_LongestUpdateCpuMilliseconds = 0.0;
    s_Updates = s_UpdatesOverGoal = 0;
    const bool ratio = MeetsRatioGoals({{"TextureStreamBench: textures streamed asynchronously / plain read and "
                                         "glTexImage2D",
                                         1.3,
                                         []
                                         {
                                             LoadThroughUploads();
                                             UnloadTextures();
                                         },
                                         []
                                         {
                                             LoadPlain();
                                             DeletePlain();
                                         }}},
                                       1, kMinimumPairs);
    // Taken and printed before the checks below, since UploadLoadIsRight streams once more and
    // could raise the maximum after the verdict.
    const bool slice = s_LongestUpdateMilliseconds <= kTimeSliceMilliseconds + 1.0;
    fprintf(stderr,
            "TextureStreamBench: longest update %.2f ms, its own thread time %.2f ms at most (%d of %d updates over "
            "%d ms of thread time); goal <= %d ms: %s\n",
            s_LongestUpdateMilliseconds, s_LongestUpdateCpuMilliseconds, s_UpdatesOverGoal, s_Updates,
            kTimeSliceMilliseconds + 1, kTimeSliceMilliseconds + 1, slice ? "met" : "missed");
    CheckResult(UploadLoadIsRight(), "streamed load");
    CheckResult(PlainLoadIsRight(), "plain load");
    // Both goals were evaluated above, so missing the ratio still reports the slice.
    return ratio && slice ? 0 : kGoalMissedStatus;
}

// The file of the textures' chains, in a folder of its own under the temporary folder.
bool WriteFile()
{
    // A writable array, since mkdtemp replaces the X's in place.
    char folder[] = "/tmp/TextureStreamBench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    s_Path = std::string(folder) + "/textures.resS";
    FILE* file = fopen(s_Path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> chain(s_ChainBytes);
    bool written = true;
    for (uint32_t t = 0; t < kTextures && written; ++t)
    {
        for (uint32_t i = 0; i < s_ChainBytes; ++i)
            chain[i] = ByteAt(t, i);
        written = fwrite(chain.data(), 1, chain.size(), file) == chain.size();
    }
    // fclose comes first so that the file is closed after a failed write too; its own result
    // counts because buffered bytes may only fail when they are flushed.
    return fclose(file) == 0 && written;
}

void RemoveFile()
{
    // The file goes first, as rmdir removes only an empty folder.
    std::remove(s_Path.c_str());
    const std::string folder = s_Path.substr(0, s_Path.rfind('/'));
    rmdir(folder.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    s_Device = MakePlayerDeviceGLES("TextureStreamBench");
    if (s_Device == nullptr)
        return 1;
    InitializeAsyncReadManager();
    InitializeAsyncUploadManager();
    // The order matters: MakeTextures copies s_Path, which WriteFile sets.
    if (!WriteFile() || !MakeTextures())
    {
        fprintf(stderr, "TextureStreamBench: the textures or their file could not be made\n");
        for (Texture2D* texture : s_Textures)
            DestroySingleObject(texture);
        RemoveFile();
        DestroyPlayerDeviceGLES(s_Device);
        return 1;
    }
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    // The textures go while the device still exists, and the device comes last.
    for (Texture2D* texture : s_Textures)
        DestroySingleObject(texture);
    RemoveFile();
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
