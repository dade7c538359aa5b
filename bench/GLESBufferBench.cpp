// A frame of 200 dynamic vertex uploads of 4 KB through the OpenGL ES device's pooled buffers
// (BufferGLES over DataBufferPoolGLES: a drawn buffer still in flight is swapped for another, the
// frame ends with its fence) against raw glBufferData on 200 GL buffers, on the same real context
// (the GL stand-in: Mesa's llvmpipe). Goal: at most 1.2 times the raw frame. Interleaved
// repetitions, medians. Each benchmark reads one buffer back after its timing and checks the bytes.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESContext.h"
#include "bench/CheckResult.h"
#include "bench/GLESBenchDevice.h"
#include "bench/InterleavedRepetitions.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kBuffers = 200;
constexpr size_t kBytes = 4096;

using Device = GLESBenchDevice;

Device* s_Device = nullptr;
std::vector<uint8_t> s_Data(kBytes);

// The first bytes GL holds for the buffer are the frame's data.
bool HoldsFrameData(uint32_t name)
{
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const void* bytes = glMapBufferRange(GL_COPY_READ_BUFFER, 0, kBytes, GL_MAP_READ_BIT);
    const bool same = bytes != nullptr && std::memcmp(bytes, s_Data.data(), kBytes) == 0;
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    s_Device->api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    return same && s_Device->api.CheckErrors("GLESBufferBench", __FILE__, __LINE__);
}

void BM_PooledBufferFrame(benchmark::State& state)
{
    GfxBufferDesc desc;
    desc.size = kBytes;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    std::vector<std::unique_ptr<BufferGLES>> buffers;
    for (int i = 0; i < kBuffers; ++i)
        buffers.push_back(std::make_unique<BufferGLES>(desc));
    for (auto _ : state)
    {
        for (std::unique_ptr<BufferGLES>& buffer : buffers)
        {
            buffer->EnsureDataBuffer(buffer->DataBufferSlot(), kBytes, buffer->GetUsage());
            buffer->GetDataBuffer()->Upload(0, kBytes, s_Data.data());
            buffer->GetDataBuffer()->RecordRender();
        }
        DataBufferPoolGLES::Get().AdvanceFrame();
    }
    state.SetItemsProcessed(state.iterations() * kBuffers);
    CheckResult(HoldsFrameData(buffers.back()->GetDataBuffer()->GetName()),
                "a pooled buffer does not hold the uploaded bytes");
    buffers.clear();
    DataBufferPoolGLES::Destroy();
}
BENCHMARK(BM_PooledBufferFrame);

void BM_RawBufferDataFrame(benchmark::State& state)
{
    std::vector<GLuint> names(kBuffers);
    glGenBuffers(kBuffers, names.data());
    for (auto _ : state)
    {
        for (GLuint name : names)
        {
            glBindBuffer(GL_ARRAY_BUFFER, name);
            glBufferData(GL_ARRAY_BUFFER, kBytes, s_Data.data(), GL_DYNAMIC_DRAW);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBuffers);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckResult(HoldsFrameData(names.back()), "a raw buffer does not hold the uploaded bytes");
    glDeleteBuffers(kBuffers, names.data());
}
BENCHMARK(BM_RawBufferDataFrame);
} // namespace

int main(int argc, char** argv)
{
    for (size_t i = 0; i < kBytes; ++i)
        s_Data[i] = static_cast<uint8_t>(i * 7);
    return RunGLESBenchmarks(argc, argv, "GLESBufferBench", s_Device,
                             {{"BM_PooledBufferFrame", "BM_RawBufferDataFrame", 1.2}});
}
