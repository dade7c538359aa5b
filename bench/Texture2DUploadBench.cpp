// Loading and uploading 64 textures of 512 x 512 RGBA32 with their mip chains (ten levels): each
// stored texture is read into a Texture2D through the streamed reader and awakened, which uploads
// it through the OpenGL ES device (on the GL stand-in's context, Mesa's llvmpipe), against the same
// pixels put into 64 GL textures by direct glTexImage2D calls on the same context. Goal: at most 1.25 times the direct uploads. Interleaved repetitions,
// medians; `--check-goals` times the two in turn and exits 1 when the goal is missed. Each side's
// last texture is read back after its timing and compared with the pixels.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kTextures = 64;
constexpr int kSize = 512;
constexpr int kLevels = 10;

GfxDeviceGLES* s_Device = nullptr;
ByteBuffer* s_Stored = nullptr;           // the stored form of one texture
const SharedTextureData* s_Pixels = nullptr; // its pixels, as the direct uploads take them
std::vector<Texture2D*> s_Textures;

GLuint NameOf(TextureID texture)
{
    return static_cast<GLuint>(reinterpret_cast<uintptr_t>(s_Device->GetNativeTexturePointer(texture)));
}

// Level 0 of the GL texture holds the first row of the pixels.
bool HoldsPixels(GLuint texture)
{
    s_Device->InvalidateState(); // the reads below go around the device
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> row(kSize * 4);
    glReadPixels(0, 0, kSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    s_Device->InvalidateState();
    return glGetError() == GL_NO_ERROR && memcmp(row.data(), s_Pixels->GetData(), row.size()) == 0;
}

void LoadAndUpload()
{
    for (Texture2D* texture : s_Textures)
    {
        ReadObject(*texture, *s_Stored);
        texture->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    }
}

std::vector<GLuint> s_DirectNames(kTextures);

void DirectUploads()
{
    glDeleteTextures(kTextures, s_DirectNames.data());
    glGenTextures(kTextures, s_DirectNames.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLuint name : s_DirectNames)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        const uint8_t* pixels = s_Pixels->GetData();
        for (int level = 0; level < kLevels; ++level)
        {
            const int size = kSize >> level;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            pixels += static_cast<size_t>(size) * size * 4;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLevels - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    s_Device->InvalidateState(); // the device's cached bindings no longer hold
}

void BM_Texture2DLoadAndUpload(benchmark::State& state)
{
    for (auto _ : state)
        LoadAndUpload();
    state.SetItemsProcessed(state.iterations() * kTextures);
    CheckResult(HoldsPixels(NameOf(s_Textures.back()->GetTextureID())),
                "a loaded texture's device texture does not hold its pixels");
}
BENCHMARK(BM_Texture2DLoadAndUpload)->Unit(benchmark::kMillisecond);

void BM_DirectTexImage2D(benchmark::State& state)
{
    for (auto _ : state)
        DirectUploads();
    state.SetItemsProcessed(state.iterations() * kTextures);
    CheckResult(HoldsPixels(s_DirectNames.back()), "a directly uploaded texture does not hold the pixels");
}
BENCHMARK(BM_DirectTexImage2D)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    const bool met = MeetsRatioGoals(
        {{"Texture2DUploadBench: load and upload / the direct uploads", 1.25, &LoadAndUpload, &DirectUploads}}, 1,
        kMinimumPairs);
    CheckResult(HoldsPixels(NameOf(s_Textures.back()->GetTextureID())), "loaded texture pixels");
    CheckResult(HoldsPixels(s_DirectNames.back()), "direct texture pixels");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    s_Device = MakePlayerDeviceGLES("Texture2DUploadBench");
    if (s_Device == nullptr)
        return 1;
    int result = 0;
    {
        Texture2D* source = Object::Produce<Texture2D>();
        source->Reset();
        source->SetIsReadable(false);
        CheckResult(source->InitTexture(kSize, kSize, kTexFormatRGBA32, kTextureCreateMipmaps, 1, kLevels),
                    "the source texture");
        SharedTextureData* pixels = source->GetTextureDataForWrite();
        for (size_t i = 0; i < pixels->GetImageSize(); ++i)
            pixels->GetData()[i] = static_cast<uint8_t>((i * 13 + (i >> 11)) & 0xFF);
        ByteBuffer stored(kMemTempAlloc);
        WriteObject(*source, stored);
        s_Stored = &stored;
        s_Pixels = pixels;
        for (int i = 0; i < kTextures; ++i)
        {
            Texture2D* texture = Object::Produce<Texture2D>();
            texture->Reset();
            s_Textures.push_back(texture);
        }
        if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
            result = CheckGoals();
        else
            result = RunInterleavedRepetitions(argc, argv, 5);
        for (Texture2D* texture : s_Textures)
            DestroySingleObject(texture);
        s_Textures.clear();
        DestroySingleObject(source);
        glDeleteTextures(kTextures, s_DirectNames.data());
    }
    DestroyPlayerDeviceGLES(s_Device);
    return result;
}
