#pragma once
// Makes 2D textures with their pixels away from the device's thread, on a GL context of its own in
// the share group of the device's context: the immutable storage of every level, the levels' pixels,
// then a fence that the device's context waits on in GL (not on the CPU) before the texture is first
// used there. Storage that llvmpipe zeroes page by page and the copies stay off the device's thread.
// Any thread, one load at a time; the context is made by the first load and moves between threads.
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstddef>
#include <cstdint>

class ApiGLES;
class GLESContext;

// A 2D texture to make: its chain of levels one after the other from data, in GL's formats.
struct TextureLoadGLES
{
    const uint8_t* data = nullptr;
    int32_t format = 0; // the graphics format, for the levels' sizes
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 1; // at most the full chain
    uint32_t internalFormat = 0;
    uint32_t externalFormat = 0;
    uint32_t componentType = 0;
};

// What a load made: the GL texture and the fence after its last level.
struct LoadedTextureGLES
{
    uint32_t name = 0;
    void* fence = nullptr;
};

class TextureLoaderGLES
{
public:
    TextureLoaderGLES() = default;
    // Releases the context (Stop).
    ~TextureLoaderGLES();
    TextureLoaderGLES(const TextureLoaderGLES&) = delete;
    TextureLoaderGLES& operator=(const TextureLoaderGLES&) = delete;

    // The entry points the loads call and the context whose share group they load into. The
    // device's thread, before any load.
    void Start(const ApiGLES& api, GLESContext* shareWith);
    bool IsStarted() const { return m_Api != nullptr && m_ShareWith != nullptr; }
    // False when the loader is stopped or its context cannot be made or made current. The calling
    // thread's current context is the same afterwards.
    bool Load(const TextureLoadGLES& load, LoadedTextureGLES& loaded);
    // Waits for a load in progress, then releases the context; later loads are refused.
    void Stop();

private:
    Mutex m_Mutex;
    const ApiGLES* m_Api = nullptr;
    GLESContext* m_ShareWith = nullptr;
    GLESContext* m_Context = nullptr; // guarded by m_Mutex
    bool m_Stopped = false;           // guarded by m_Mutex
};
