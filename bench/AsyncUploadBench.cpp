// 64 buffers of 1 MiB loaded from one file through the asynchronous upload manager (the engine's
// asynchronous reader into the ring, the upload callback making an OpenGL ES device buffer, updates
// of a 2 ms time slice until all are done) against the same bytes read with plain pread and handed
// to glBufferData in one go, on the same real context (the GL stand-in: Mesa's llvmpipe). Goals: at
// most 1.3 times the plain load, and no update longer than the time slice plus 1 ms. Each side
// checks one buffer's bytes once.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Misc/EngineStartup.h"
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
#include <string>
#include <vector>

namespace
{
constexpr int kBuffers = 64;
constexpr uint32_t kBytes = 1024 * 1024;
constexpr int32_t kTimeSliceMilliseconds = 2;

GfxDeviceGLES* s_Device = nullptr;
std::string s_Path;
double s_LongestUpdateMilliseconds = 0.0;

class EngineReader final : public AsyncUploadReader
{
public:
    EngineReader() { m_Reader.Start(); }
    ~EngineReader() override { m_Reader.Stop(); }
    void Request(AsyncReadRequest& request) override { m_Reader.Request(request); }
    void CloseCachedFile(const core::string& path) override { m_Reader.CloseCachedFile(path); }

private:
    AsyncReadManagerThreaded m_Reader;
};
EngineReader* s_Reader = nullptr;
AsyncUploadManager* s_Manager = nullptr;
std::vector<GfxBuffer*> s_Made(kBuffers, nullptr);

uint8_t ByteAt(size_t offset)
{
    return static_cast<uint8_t>((offset * 13) >> 3);
}

int32_t MakeBuffer(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    GfxBufferDesc desc;
    desc.size = data.readSize;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeImmutable;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.SetBufferData(buffer, data.buffer, data.readSize);
    s_Made[reinterpret_cast<uintptr_t>(data.userData)] = buffer;
    return kAsyncUploadFinished;
}

void LoadThroughManager()
{
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 16;
    settings.persistentBuffer = true;
    std::vector<AsyncUploadRequestHandle> handles;
    for (int i = 0; i < kBuffers; ++i)
    {
        AsyncUploadCallbacks callbacks;
        callbacks.upload = &MakeBuffer;
        callbacks.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
        handles.push_back(s_Manager->QueueUploadCommand(s_Path.c_str(), static_cast<uint32_t>(i) * kBytes, kBytes, 0,
                                                        callbacks));
    }
    for (const AsyncUploadRequestHandle& handle : handles)
        while (!AsyncUploadManager::IsDone(handle))
        {
            const auto start = std::chrono::steady_clock::now();
            s_Manager->AsyncUploadTimeSlicedUpdate(*s_Device, kTimeSliceMilliseconds, settings);
            const double spent =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            s_LongestUpdateMilliseconds = std::max(s_LongestUpdateMilliseconds, spent);
        }
}

void ReleaseMade()
{
    for (GfxBuffer*& buffer : s_Made)
    {
        s_Device->ReleaseBuffer(buffer);
        buffer = nullptr;
    }
}

std::vector<GLuint> s_Names(kBuffers, 0);
std::vector<uint8_t> s_Bytes(kBytes);

void LoadPlain()
{
    const int file = open(s_Path.c_str(), O_RDONLY);
    glGenBuffers(kBuffers, s_Names.data());
    for (int i = 0; i < kBuffers; ++i)
    {
        const ssize_t read = pread(file, s_Bytes.data(), kBytes, static_cast<off_t>(i) * kBytes);
        CheckResult(read == static_cast<ssize_t>(kBytes), "the plain read came up short");
        glBindBuffer(GL_ARRAY_BUFFER, s_Names[i]);
        glBufferData(GL_ARRAY_BUFFER, kBytes, s_Bytes.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    close(file);
}

void DeletePlain()
{
    glDeleteBuffers(kBuffers, s_Names.data());
    s_Device->InvalidateState();
}

bool HoldsFileBytes(GLuint name, int index)
{
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const auto* bytes = static_cast<const uint8_t*>(glMapBufferRange(GL_COPY_READ_BUFFER, 0, kBytes, GL_MAP_READ_BIT));
    bool same = bytes != nullptr;
    for (uint32_t i = 0; same && i < kBytes; i += 4099)
        same = bytes[i] == ByteAt(static_cast<size_t>(index) * kBytes + i);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    s_Device->InvalidateState();
    return same;
}

bool ManagerLoadIsRight()
{
    LoadThroughManager();
    auto* last = static_cast<BufferGLES*>(s_Made.back());
    const bool right = last != nullptr && last->GetDataBuffer() != nullptr &&
                       HoldsFileBytes(last->GetDataBuffer()->GetName(), kBuffers - 1);
    ReleaseMade();
    return right;
}

bool PlainLoadIsRight()
{
    LoadPlain();
    const bool right = HoldsFileBytes(s_Names.back(), kBuffers - 1);
    DeletePlain();
    return right;
}

void BM_AsyncUploadManagerLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        LoadThroughManager();
        ReleaseMade();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBuffers) * kBytes);
    CheckResult(ManagerLoadIsRight(), "a buffer loaded through the manager does not hold the file's bytes");
}
BENCHMARK(BM_AsyncUploadManagerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadBufferDataLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        LoadPlain();
        DeletePlain();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBuffers) * kBytes);
    CheckResult(PlainLoadIsRight(), "a buffer loaded plainly does not hold the file's bytes");
}
BENCHMARK(BM_PlainReadBufferDataLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int CheckGoals()
{
    s_LongestUpdateMilliseconds = 0.0;
    const bool ratio = MeetsRatioGoals({{"AsyncUploadBench: load through the manager / plain read and glBufferData", 1.3,
                                         [] { LoadThroughManager(); ReleaseMade(); },
                                         [] { LoadPlain(); DeletePlain(); }}},
                                       1, kMinimumPairs);
    const bool slice = s_LongestUpdateMilliseconds <= kTimeSliceMilliseconds + 1.0;
    fprintf(stderr, "AsyncUploadBench: longest update %.2f ms (goal <= %d ms): %s\n", s_LongestUpdateMilliseconds,
            kTimeSliceMilliseconds + 1, slice ? "met" : "missed");
    CheckResult(ManagerLoadIsRight(), "manager load");
    CheckResult(PlainLoadIsRight(), "plain load");
    return ratio && slice ? 0 : kGoalMissedStatus;
}

// The 64 MiB file the loads read, in a folder of its own under the temporary folder.
bool WriteFile()
{
    char folder[] = "/tmp/AsyncUploadBench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    s_Path = std::string(folder) + "/buffers.bin";
    FILE* file = fopen(s_Path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> chunk(kBytes);
    for (int i = 0; i < kBuffers; ++i)
    {
        for (uint32_t b = 0; b < kBytes; ++b)
            chunk[b] = ByteAt(static_cast<size_t>(i) * kBytes + b);
        fwrite(chunk.data(), 1, chunk.size(), file);
    }
    return fclose(file) == 0;
}

void RemoveFile()
{
    std::remove(s_Path.c_str());
    const std::string folder = s_Path.substr(0, s_Path.rfind('/'));
    rmdir(folder.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    s_Device = MakePlayerDeviceGLES("AsyncUploadBench");
    if (s_Device == nullptr)
        return 1;
    if (!WriteFile())
    {
        fprintf(stderr, "AsyncUploadBench: the file to load could not be written\n");
        DestroyPlayerDeviceGLES(s_Device);
        return 1;
    }
    s_Reader = new EngineReader();
    s_Manager = new AsyncUploadManager(s_Reader);
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    delete s_Manager;
    delete s_Reader;
    RemoveFile();
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
