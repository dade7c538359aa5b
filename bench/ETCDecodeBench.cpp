// Decoding a 2048 x 2048 ETC2_RGBA8 image (random blocks: every mode) on the CPU into RGBA32, through
// the block decompressor, against Mesa decoding the same blocks at upload (glCompressedTexImage2D
// into a texture of the GL stand-in's llvmpipe context, then glFinish). Goal: at most 1.5 times
// Mesa's upload. Interleaved repetitions, medians; `--check-goals` times the two in turn and exits 1
// when the goal is missed. After timing, a corner of Mesa's texture is read back and compared with
// the CPU's pixels.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kSize = 2048;

GfxDeviceGLES* s_Device = nullptr;
std::vector<uint8_t> s_Blocks;
std::vector<uint8_t> s_Pixels;
GLuint s_Texture = 0;

void CPUDecode()
{
    CheckResult(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, kSize, kSize, s_Blocks.data(),
                                              kSize, kSize, s_Pixels.data()),
                "the CPU decode");
}

void MesaUpload()
{
    glBindTexture(GL_TEXTURE_2D, s_Texture);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA8_ETC2_EAC, kSize, kSize, 0,
                           static_cast<GLsizei>(s_Blocks.size()), s_Blocks.data());
    glFinish();
}

// The bottom-left 64 x 64 pixels of Mesa's texture equal the CPU's.
bool Agrees()
{
    s_Device->InvalidateState();
    GLuint framebuffer = 0, target = 0;
    // A compressed texture cannot be a framebuffer attachment: its texels are drawn one to one into
    // an RGBA8 target and read from there.
    static const char* const kVertex = "#version 300 es\n"
                                       "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));"
                                       " gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
    static const char* const kFragment = "#version 300 es\nprecision highp float;\nuniform highp sampler2D t;\n"
                                         "out vec4 o;\nvoid main() { o = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n";
    const GLuint program = glCreateProgram();
    for (auto [kind, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex},
                                std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, kFragment}})
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 64, 64);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 64, 64);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> read(64 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    bool same = glGetError() == GL_NO_ERROR;
    for (int y = 0; y < 64 && same; ++y)
        same = memcmp(read.data() + y * 64 * 4, s_Pixels.data() + static_cast<size_t>(y) * kSize * 4, 64 * 4) == 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteProgram(program);
    s_Device->InvalidateState();
    return same;
}

void BM_ETC2DecodeCPU(benchmark::State& state)
{
    for (auto _ : state)
        CPUDecode();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Pixels.size()));
    CheckResult(Agrees(), "Mesa's texels equal the CPU's decode after the timed loop");
}
BENCHMARK(BM_ETC2DecodeCPU)->Unit(benchmark::kMillisecond);

void BM_ETC2UploadMesa(benchmark::State& state)
{
    for (auto _ : state)
        MesaUpload();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Pixels.size()));
    CheckResult(Agrees(), "Mesa's texels equal the CPU's decode after the timed loop");
}
BENCHMARK(BM_ETC2UploadMesa)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"ETCDecodeBench: CPU decode / Mesa's decode at upload", 1.5, &CPUDecode, &MesaUpload}}, 1, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    s_Device = MakePlayerDeviceGLES("ETCDecodeBench");
    if (s_Device == nullptr)
        return 1;
    std::mt19937 random(2048);
    s_Blocks.resize(CalculateImageSize(kSize, kSize, kTexFormatETC2_RGBA8));
    for (uint8_t& b : s_Blocks)
        b = static_cast<uint8_t>(random() & 0xFF);
    s_Pixels.resize(static_cast<size_t>(kSize) * kSize * 4);
    glGenTextures(1, &s_Texture);
    CPUDecode();
    MesaUpload();
    CheckResult(Agrees(), "Mesa's texture and the CPU's pixels differ");
    const int result =
        argc == 2 && strcmp(argv[1], "--check-goals") == 0 ? CheckGoals() : RunInterleavedRepetitions(argc, argv, 5);
    glDeleteTextures(1, &s_Texture);
    s_Device->InvalidateState();
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
