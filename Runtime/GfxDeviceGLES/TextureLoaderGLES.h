#pragma once
// Makes 2D textures with their pixels, and fills buffers with their bytes, away from the device's
// thread, on a GL context of its own in the share group of the device's context: a texture's
// immutable storage of every level and the levels' pixels, or a buffer's bytes, then a fence that
// the device's context waits on in GL (not on the CPU) before the object is first used there.
// Storage that llvmpipe faults in page by page and the copies stay off the device's thread.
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

// A buffer to fill: size bytes from data into the GL buffer name, whose storage is of that size;
// with no name, a buffer made with the storage under the GL usage hint.
struct BufferLoadGLES
{
    uint32_t name = 0;
    const void* data = nullptr;
    size_t size = 0;
    uint32_t usageHint = 0;
};

// What a load made: the GL texture or buffer and the fence after its last command.
struct LoadedObjectGLES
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
    bool Load(const TextureLoadGLES& load, LoadedObjectGLES& loaded);
    bool Load(const BufferLoadGLES& load, LoadedObjectGLES& loaded);
    // The device's thread: its context waits in GL for what the load made, and the fence goes.
    void WaitInDeviceContext(LoadedObjectGLES& loaded) const;
    // Waits for a load in progress, then releases the context; later loads are refused.
    void Stop();

private:
    // With m_Mutex held: the loader's context current on this thread; previous is the one to restore.
    bool MakeCurrent(GLESContext*& previous);
    // The fence after the load's commands, sent to GL, and the previous context current again.
    void Finish(LoadedObjectGLES& loaded, GLESContext* previous);

    Mutex m_Mutex;
    const ApiGLES* m_Api = nullptr;
    GLESContext* m_ShareWith = nullptr;
    GLESContext* m_Context = nullptr; // guarded by m_Mutex
    bool m_Stopped = false;           // guarded by m_Mutex
};
