// 64 meshes of 1 MiB of vertex bytes (32,768 vertices of position, normal and UV0) and 64 KB of
// 16-bit indices each, loaded from one file through the meshes' asynchronous path (Mesh::AwakeFromLoad
// with streamed data: the engine's asynchronous reader into the process-wide upload manager's ring,
// the upload callback filling the OpenGL ES device buffers the mesh made, updates of a 2 ms time
// slice until every mesh's handle is done, the meshes taking their buffers) against the same bytes
// read with plain pread and handed to glBufferData in one go, on the same real context (the GL
// stand-in: Mesa's llvmpipe). Goals: at most 1.3 times the plain load, and no update longer than the
// time slice plus 1 ms. Each side checks one mesh's vertex bytes once.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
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
constexpr int kMeshes = 64;
constexpr uint32_t kVertices = 32768;
constexpr uint32_t kVertexBytes = kVertices * 32; // 1 MiB: position, normal, UV0 in floats
constexpr uint32_t kIndices = 32766;
constexpr uint32_t kIndexBytes = kIndices * 2;
constexpr int32_t kTimeSliceMilliseconds = 2;

GfxDeviceGLES* s_Device = nullptr;
std::string s_Path;
double s_LongestUpdateMilliseconds = 0.0;
double s_LongestUpdateCpuMilliseconds = 0.0; // the main thread's own time: preemption left out
std::vector<Mesh*> s_Meshes;
std::vector<uint8_t> s_IndexBytes; // one mesh's 16-bit indices, the same for every mesh

double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

float ValueAt(uint32_t mesh, uint32_t vertex, uint32_t component)
{
    return static_cast<float>((mesh * 7919u + vertex * 31u + component * 3u) % 4096u) / 64.0f;
}

// The meshes, built in memory; their vertex bytes then go to the file and each mesh names its range.
bool MakeMeshes()
{
    std::vector<Vector3f> positions(kVertices);
    std::vector<Vector3f> normals(kVertices);
    std::vector<float> uvs(kVertices * 2);
    std::vector<uint32_t> indices(kIndices);
    for (uint32_t i = 0; i < kIndices; ++i)
        indices[i] = i;
    for (uint32_t m = 0; m < kMeshes; ++m)
    {
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            positions[v] = Vector3f(ValueAt(m, v, 0), ValueAt(m, v, 1), ValueAt(m, v, 2));
            normals[v] = Vector3f(ValueAt(m, v, 3), ValueAt(m, v, 4), ValueAt(m, v, 5));
            uvs[v * 2] = ValueAt(m, v, 6);
            uvs[v * 2 + 1] = ValueAt(m, v, 7);
        }
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->SetVertices(positions.data(), positions.size());
        if (!mesh->SetChannel(VertexAttribute::Normal, {static_cast<uint8_t>(VertexFormat::Float32), 3}, normals.data(),
                              kVertices) ||
            !mesh->SetChannel(VertexAttribute::UV0, {static_cast<uint8_t>(VertexFormat::Float32), 2}, uvs.data(),
                              kVertices) ||
            !mesh->SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles))
            return false;
        mesh->SetIsReadable(false);
        mesh->SetKeepIndices(true); // loaded again each round
        s_Meshes.push_back(mesh);
    }
    const dynamic_array<uint8_t>& stored = s_Meshes[0]->GetSharedMeshData().m_IndexBuffer;
    s_IndexBytes.assign(stored.begin(), stored.end());
    return s_IndexBytes.size() == kIndexBytes;
}

void ArmMeshes()
{
    for (int i = 0; i < kMeshes; ++i)
    {
        StreamingInfo where;
        where.path.assign(s_Path.c_str());
        where.offset = static_cast<uint32_t>(i) * kVertexBytes;
        where.size = kVertexBytes;
        s_Meshes[i]->SetStreamData(where);
    }
}

void LoadThroughManager()
{
    ArmMeshes();
    for (Mesh* mesh : s_Meshes)
        mesh->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    AsyncUploadSettings settings;
    settings.bufferSizeMegabytes = 16;
    settings.persistentBuffer = true;
    for (Mesh* mesh : s_Meshes)
    {
        const AsyncUploadRequestHandle handle = mesh->GetAsyncUploadHandle();
        CheckResult(handle.IsValid(), "a mesh did not take the asynchronous path");
        while (!AsyncUploadManager::IsDone(handle))
        {
            const double cpuStart = ThreadCpuMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            s_Device->ProcessAsyncUploads(kTimeSliceMilliseconds, settings); // the frame step's call
            const double spent =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            s_LongestUpdateMilliseconds = std::max(s_LongestUpdateMilliseconds, spent);
            s_LongestUpdateCpuMilliseconds = std::max(s_LongestUpdateCpuMilliseconds, ThreadCpuMilliseconds() - cpuStart);
        }
    }
    MeshVertexStreams streams;
    for (Mesh* mesh : s_Meshes)
        CheckResult(mesh->GetVertexBufferStreams(*s_Device, streams) && streams.streamCount == 1,
                    "a mesh has no buffers after its upload");
}

void ReleaseMeshes()
{
    for (Mesh* mesh : s_Meshes)
        mesh->ReleaseDeviceBuffers();
}

std::vector<GLuint> s_Names(kMeshes * 2, 0);
std::vector<uint8_t> s_Bytes(kVertexBytes);

void LoadPlain()
{
    const int file = open(s_Path.c_str(), O_RDONLY);
    glGenBuffers(kMeshes * 2, s_Names.data());
    for (int i = 0; i < kMeshes; ++i)
    {
        const ssize_t read = pread(file, s_Bytes.data(), kVertexBytes, static_cast<off_t>(i) * kVertexBytes);
        CheckResult(read == static_cast<ssize_t>(kVertexBytes), "the plain read came up short");
        glBindBuffer(GL_ARRAY_BUFFER, s_Names[i * 2]);
        glBufferData(GL_ARRAY_BUFFER, kVertexBytes, s_Bytes.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, s_Names[i * 2 + 1]);
        glBufferData(GL_ARRAY_BUFFER, kIndexBytes, s_IndexBytes.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    close(file);
}

void DeletePlain()
{
    glDeleteBuffers(kMeshes * 2, s_Names.data());
    s_Device->InvalidateState();
}

// The mesh's vertex bytes in the buffer, sampled against the file.
bool HoldsFileBytes(GLuint name, int mesh)
{
    std::vector<uint8_t> file(kVertexBytes);
    const int descriptor = open(s_Path.c_str(), O_RDONLY);
    const bool read = pread(descriptor, file.data(), kVertexBytes, static_cast<off_t>(mesh) * kVertexBytes) ==
                      static_cast<ssize_t>(kVertexBytes);
    close(descriptor);
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const auto* bytes =
        static_cast<const uint8_t*>(glMapBufferRange(GL_COPY_READ_BUFFER, 0, kVertexBytes, GL_MAP_READ_BIT));
    bool same = read && bytes != nullptr;
    for (uint32_t i = 0; same && i < kVertexBytes; i += 4099)
        same = bytes[i] == file[i];
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    s_Device->InvalidateState();
    return same;
}

bool ManagerLoadIsRight()
{
    LoadThroughManager();
    auto* last = static_cast<BufferGLES*>(s_Meshes.back()->GetBuffers().GetVertexBuffer(0));
    const bool right = last != nullptr && last->GetDataBuffer() != nullptr &&
                       HoldsFileBytes(last->GetDataBuffer()->GetName(), kMeshes - 1) &&
                       s_Meshes.back()->GetBuffers().GetIndexBuffer() != nullptr;
    ReleaseMeshes();
    return right;
}

bool PlainLoadIsRight()
{
    LoadPlain();
    const bool right = HoldsFileBytes(s_Names[(kMeshes - 1) * 2], kMeshes - 1);
    DeletePlain();
    return right;
}

void BM_AsyncUploadManagerLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        LoadThroughManager();
        ReleaseMeshes();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kMeshes) * (kVertexBytes + kIndexBytes));
    CheckResult(ManagerLoadIsRight(), "a mesh loaded through the manager does not hold the file's bytes");
}
BENCHMARK(BM_AsyncUploadManagerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadBufferDataLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        LoadPlain();
        DeletePlain();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kMeshes) * (kVertexBytes + kIndexBytes));
    CheckResult(PlainLoadIsRight(), "a buffer loaded plainly does not hold the file's bytes");
}
BENCHMARK(BM_PlainReadBufferDataLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int CheckGoals()
{
    s_LongestUpdateMilliseconds = 0.0;
    s_LongestUpdateCpuMilliseconds = 0.0;
    const bool ratio = MeetsRatioGoals({{"AsyncUploadBench: meshes through the manager / plain read and glBufferData",
                                         1.3, [] { LoadThroughManager(); ReleaseMeshes(); },
                                         [] { LoadPlain(); DeletePlain(); }}},
                                       1, kMinimumPairs);
    const bool slice = s_LongestUpdateMilliseconds <= kTimeSliceMilliseconds + 1.0;
    // One goal a line, its verdict last, as scripts/check-benchmarks reads a missed goal.
    fprintf(stderr, "AsyncUploadBench: longest update %.2f ms, its own thread time %.2f ms at most; goal <= %d ms: %s\n",
            s_LongestUpdateMilliseconds, s_LongestUpdateCpuMilliseconds, kTimeSliceMilliseconds + 1,
            slice ? "met" : "missed");
    CheckResult(ManagerLoadIsRight(), "manager load");
    CheckResult(PlainLoadIsRight(), "plain load");
    return ratio && slice ? 0 : kGoalMissedStatus;
}

// The 64 MiB file of the meshes' vertex bytes, in a folder of its own under the temporary folder.
bool WriteFile()
{
    char folder[] = "/tmp/AsyncUploadBench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    s_Path = std::string(folder) + "/meshes.resS";
    FILE* file = fopen(s_Path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = true;
    for (Mesh* mesh : s_Meshes)
    {
        const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
        written = written && vertices.GetDataSize() == kVertexBytes &&
                  fwrite(vertices.GetData(), 1, kVertexBytes, file) == kVertexBytes;
    }
    return fclose(file) == 0 && written;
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
    InitializeAsyncReadManager();
    InitializeAsyncUploadManager();
    if (!MakeMeshes() || !WriteFile())
    {
        fprintf(stderr, "AsyncUploadBench: the meshes or their file could not be made\n");
        DestroyPlayerDeviceGLES(s_Device);
        return 1;
    }
    int result = 0;
    if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    for (Mesh* mesh : s_Meshes)
    {
        mesh->ReleaseDeviceBuffers();
        DestroySingleObject(mesh);
    }
    RemoveFile();
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
