// Building the device buffers of 1,000 meshes of 1,024 vertices (position, normal, UV0 and colour:
// 36 bytes a vertex, one stream) and 1,536 16-bit indices each, through Mesh::UploadBuffers on the
// OpenGL ES device, and releasing them, against the same bytes handed to glBufferData directly on
// new GL buffers that are then deleted, on the same real context (the GL stand-in: Mesa's
// llvmpipe). Goal: at most 1.3 times the raw loop. Interleaved repetitions, medians;
// `--check-goals` times the two by turns and exits 1 when the goal is missed. Each side reads one
// mesh's vertex bytes back from GL once and checks them.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Times the creation and release of GL buffers for a fixed set of meshes, once through the engine
// and once with bare GL calls. MakeMeshes fills s_Meshes before any timing, and both sides upload
// from the vertex and index bytes those meshes hold, so only the path to GL differs. Each
// iteration also deletes what it made, so the next one starts with new buffers. main sets up the
// context and device first and takes them down after the meshes.
constexpr int kMeshes = 1000;
// A 32 by 32 grid of vertices; indices stay below 1,024 and so fit in 16 bits.
constexpr uint32_t kVertices = 1024;
// 512 triangles, or 3,072 bytes of 16-bit indices per mesh.
constexpr uint32_t kIndices = 1536;
constexpr double kGoal = 1.3;

GfxDevice* s_Device = nullptr;
// Filled once by MakeMeshes and destroyed by main. The raw loop reads its source bytes from here
// too, so the meshes must keep their data after an upload.
std::vector<Mesh*> s_Meshes;

// The source arrays are reused from mesh to mesh, while positions, colours and indices vary with m
// so that the meshes differ in content.
void MakeMeshes()
{
    std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 0, 1));
    std::vector<Vector2f> uvs(kVertices);
    std::vector<ColorRGBA32> colors(kVertices);
    std::vector<uint32_t> indices(kIndices);
    for (int m = 0; m < kMeshes; ++m)
    {
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            // Vertex 33 lies at column 1, row 1, so mesh 5 places it at (1, 1, 5).
            positions[v] = Vector3f(static_cast<float>(v % 32), static_cast<float>(v / 32), static_cast<float>(m));
            uvs[v] = Vector2f(static_cast<float>(v % 32) / 31.0f, static_cast<float>(v / 32) / 31.0f);
            // The casts keep the low 8 bits: vertex 300 gives 44, and mesh 999 gives 231.
            colors[v] = ColorRGBA32(static_cast<uint8_t>(v), static_cast<uint8_t>(m), 128, 255);
        }
        for (uint32_t i = 0; i < kIndices; ++i)
            indices[i] = (i * 7 + static_cast<uint32_t>(m)) % kVertices;
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetChannel(VertexAttribute::Normal, {static_cast<uint8_t>(VertexFormat::Float32), 3}, normals.data(),
                         kVertices);
        mesh->SetChannel(VertexAttribute::UV0, {static_cast<uint8_t>(VertexFormat::Float32), 2}, uvs.data(), kVertices);
        mesh->SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colors.data(),
                         kVertices);
        mesh->SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
        s_Meshes.push_back(mesh);
    }
}

// GL holds the mesh's vertex bytes in the named buffer.
bool HoldsVertices(uint32_t name, const Mesh& mesh)
{
    const VertexData& vertices = mesh.GetSharedMeshData().m_VertexData;
    const size_t size = static_cast<size_t>(vertices.GetDataSize());
    // The copy-read target is used so that the check leaves the vertex and index buffer bindings
    // alone.
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const void* bytes = glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    // A failed mapping returns null, which gives false without reaching memcmp.
    const bool same = bytes != nullptr && std::memcmp(bytes, vertices.GetData(), size) == 0;
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    // 12 bytes of position, 12 of normal, 8 of UV and 4 of colour make 36; another stride would
    // mean the two sides are moving a different amount of data than intended.
    return same && vertices.m_Streams[0].stride == 36;
}

// Has to be followed by ReleaseMeshBuffers before the next build, so that each iteration measures
// making the buffers anew.
void BuildMeshBuffers()
{
    for (Mesh* mesh : s_Meshes)
        mesh->UploadBuffers(*s_Device);
}
void ReleaseMeshBuffers()
{
    for (Mesh* mesh : s_Meshes)
        mesh->ReleaseDeviceBuffers();
}

// Mesh m takes names[2m] for its vertices and names[2m + 1] for its indices, so the last mesh uses
// 1998 and 1999. The vector must hold two names per mesh. Its old contents are overwritten, so the
// caller has to delete the buffers before calling again.
void RawBufferData(std::vector<GLuint>& names)
{
    glGenBuffers(static_cast<GLsizei>(names.size()), names.data());
    for (int m = 0; m < kMeshes; ++m)
    {
        const SharedMeshData& data = s_Meshes[m]->GetSharedMeshData();
        glBindBuffer(GL_ARRAY_BUFFER, names[m * 2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.m_VertexData.GetDataSize()),
                     data.m_VertexData.GetData(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[m * 2 + 1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.m_IndexBuffer.size()),
                     data.m_IndexBuffer.data(), GL_STATIC_DRAW);
    }
    // Leaves no buffer of this loop bound when the caller goes on to delete them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void BM_MeshUploadBuffers(benchmark::State& state)
{
    for (auto _ : state)
    {
        BuildMeshBuffers();
        ReleaseMeshBuffers();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
    // The last timed iteration released its buffers, so they are built once more for the
    // read-back, outside the timing.
    BuildMeshBuffers();
    // The cast holds because s_Device is created by CreateGfxDeviceGLES, so its vertex buffers are
    // BufferGLES objects.
    const BufferGLES* buffer = static_cast<const BufferGLES*>(s_Meshes.back()->GetBuffers().GetVertexBuffer(0));
    CheckResult(buffer != nullptr && buffer->GetDataBuffer() != nullptr &&
                    HoldsVertices(buffer->GetDataBuffer()->GetName(), *s_Meshes.back()),
                "a mesh's vertex buffer does not hold its vertex bytes");
    ReleaseMeshBuffers();
}
BENCHMARK(BM_MeshUploadBuffers)->Unit(benchmark::kMillisecond);

void BM_RawGlBufferData(benchmark::State& state)
{
    std::vector<GLuint> names(kMeshes * 2);
    for (auto _ : state)
    {
        RawBufferData(names);
        glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
    RawBufferData(names);
    // Index 1998 is the vertex buffer of the last mesh, the same mesh the engine side checks.
    CheckResult(HoldsVertices(names[(kMeshes - 1) * 2], *s_Meshes.back()),
                "a raw buffer does not hold the vertex bytes");
    glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
}
BENCHMARK(BM_RawGlBufferData)->Unit(benchmark::kMillisecond);

// Both lambdas build and release within one run, so the ratio compares whole lifetimes of the
// buffers. names is captured by reference and outlives the call.
int CheckGoals()
{
    std::vector<GLuint> names(kMeshes * 2);
    const bool met = MeetsRatioGoals({{"MeshUploadBuffers / the raw loop", kGoal,
                                       []
                                       {
                                           BuildMeshBuffers();
                                           ReleaseMeshBuffers();
                                       },
                                       [&names]
                                       {
                                           RawBufferData(names);
                                           glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
                                       }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES3};
    // Without an OpenGL ES 3 context neither side can run, so the program ends with status 1
    // before any mesh is made.
    if (SelectRenderingAPI(apis, 1) != kRenderingAPIOpenGLES3)
    {
        std::fprintf(stderr, "MeshBufferBench: no OpenGL ES 3 context could be made\n");
        return 1;
    }
    SetSelectedGraphicsAPI(kSelectedGraphicsAPIOpenGLES3);
    s_Device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3);
    if (s_Device == nullptr)
    {
        std::fprintf(stderr, "MeshBufferBench: the OpenGL ES device could not be made\n");
        return 1;
    }
    MakeMeshes();
    bool checkGoals = false;
    // The flag is accepted at any position after the program name.
    for (int i = 1; i < argc; ++i)
        checkGoals = checkGoals || std::string(argv[i]) == "--check-goals";
    const int result = checkGoals ? CheckGoals() : RunInterleavedRepetitions(argc, argv, 5);
    for (Mesh* mesh : s_Meshes)
    {
        // Device buffers are given back while the device still exists, then the mesh itself is
        // destroyed.
        mesh->ReleaseDeviceBuffers();
        DestroySingleObject(mesh);
    }
    // Deleted while its GL context is still current; the context is detached next and the
    // display's rendering is destroyed last.
    QUARN_DELETE(s_Device, kMemGfxDevice);
    GLESContext::SetCurrentContext(nullptr);
    GetMainDisplay().DestroyRendering();
    return result;
}
