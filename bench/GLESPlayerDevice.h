#pragma once
// The OpenGL ES device of the benchmarks that measure engine objects on it: made as the player makes
// it, on a fresh main display, and set as the process's device.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Startup/EngineStartup.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"
#include "bench/InterleavedRepetitions.h"

#include <cstdio>
#include <cstring>
#include <vector>

// The device, or null after saying under the program's name why it cannot be made.
inline GfxDeviceGLES* MakePlayerDeviceGLES(const char* program)
{
    if (!GLESContext::IsPlatformAvailable())
    {
        fprintf(stderr, "%s: no OpenGL ES context can be made here\n", program);
        return nullptr;
    }
    GetMainDisplay().DestroyRendering();
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES3};
    if (SelectRenderingAPI(apis, 1) != kRenderingAPIOpenGLES3)
    {
        fprintf(stderr, "%s: OpenGL ES 3 could not be chosen\n", program);
        return nullptr;
    }
    SetSelectedGraphicsAPI(kSelectedGraphicsAPIOpenGLES3);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
    if (device == nullptr)
    {
        fprintf(stderr, "%s: the OpenGL ES device could not be made\n", program);
        return nullptr;
    }
    // Real as well, as the player's start-up makes a device that is not threaded.
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    SetRealGfxDeviceThread(CurrentThread::GetID());
    return device;
}

// The render texture's pixels as RGBA8, bottom row first, read through the device.
inline std::vector<uint8_t> ReadRenderTextureRGBA8(GfxDevice& device, RenderTexture* target, int32_t width,
                                                   int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = width;
    image.height = height;
    image.rowPitch = width * 4;
    image.data = pixels.data();
    RenderTexture::SetActive(target);
    device.ReadPixels(image, 0, 0, width, height, 0, 0);
    return pixels;
}

inline void DestroyPlayerDeviceGLES(GfxDeviceGLES*& device)
{
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    QUARN_DELETE(device, kMemGfxDevice);
    device = nullptr;
    GetMainDisplay().DestroyRendering();
}

// The main of a benchmark whose scene lives on the player's device: the object model started, the
// device made and the scene set up, then the goal check (`--check-goals`) or the interleaved
// repetitions, and everything taken down again.
template <typename SetUp, typename CheckGoals, typename TearDown>
int RunOnPlayerDeviceGLES(int argc, char** argv, const char* program, GfxDeviceGLES*& device, SetUp setUp,
                          CheckGoals checkGoals, TearDown tearDown)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    device = MakePlayerDeviceGLES(program);
    if (device == nullptr)
        return 1;
    int result = 1;
    if (!setUp())
        fprintf(stderr, "%s: the scene could not be made\n", program);
    else if (argc == 2 && strcmp(argv[1], "--check-goals") == 0)
        result = checkGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    tearDown();
    DestroyPlayerDeviceGLES(device);
    return result;
}
