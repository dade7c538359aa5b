#pragma once
// Makes 2D textures with their pixels, and fills buffers with their bytes, away from the
// device's thread, on a GL context of its own in the share group of the device's context, each
// followed by a fence that the device's context waits on in GL (not on the CPU) and the object bound
// anew there before its first use, as GL makes a shared object's changes visible. Textures load on
// the calling thread; buffer fills are queued to the loader's own thread, so a reading thread goes
// on reading. One load at a time: the context is made by the first and moves between threads.
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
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

// What a load made: the GL texture or buffer and the fence after its last command.
struct LoadedObjectGLES
{
    uint32_t name = 0;
    void* fence = nullptr;
};

enum class BufferFillStateGLES : int32_t
{
    Queued,  // waiting for the loader's thread, or being filled there
    Filled,  // loaded holds the buffer and its fence
    Refused, // the loader stopped or its context could not be made: nothing was made
};

// A buffer to fill on the loader's thread: size bytes from data into the GL buffer setAside, whose
// storage holds them and which no context binds meanwhile, or else into a fresh GL buffer with
// storage of that size under the GL usage hint. data stays valid while the state is Queued; the
// loader writes loaded before it publishes the state.
struct BufferFillGLES
{
    const void* data = nullptr;
    size_t size = 0;
    uint32_t usageHint = 0;
    uint32_t setAside = 0;
    LoadedObjectGLES loaded;
    std::atomic<BufferFillStateGLES> state{BufferFillStateGLES::Queued};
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
    // Any thread: queues the fill for the loader's thread (started by the first); a stopped loader
    // refuses it at once. The fill stays the caller's.
    void QueueFill(BufferFillGLES& fill);
    // Any thread: a fill still queued is refused and taken off the queue, one being filled finished;
    // the loader no longer touches it afterwards.
    void Withdraw(BufferFillGLES& fill);
    // The device's thread: its context waits in GL for what the load made, and the fence goes.
    void WaitInDeviceContext(LoadedObjectGLES& loaded) const;
    // Waits for a load in progress and the loader's thread, refuses the fills still queued, then
    // releases the context; later loads are refused.
    void Stop();

private:
    // With m_Mutex held: the loader's context current on this thread; previous is the one to restore.
    bool MakeCurrent(GLESContext*& previous);
    // The fence after the load's commands, sent to GL, and the previous context current again.
    void Finish(LoadedObjectGLES& loaded, GLESContext* previous);
    static void* FillLoop(void* loader);
    // With m_Mutex held: the oldest queued fill, off the queue; null when none.
    BufferFillGLES* TakeQueuedFill();
    // With m_Mutex held: the fill's buffer made and filled, and its state published.
    void Fill(BufferFillGLES& fill);

    // Held for each load or fill, and while a fill is taken off the queue: who holds it sees no fill
    // being filled.
    Mutex m_Mutex;
    const ApiGLES* m_Api = nullptr;
    GLESContext* m_ShareWith = nullptr;
    GLESContext* m_Context = nullptr; // guarded by m_Mutex
    bool m_Stopped = false;           // guarded by m_Mutex
    // The fills waiting for the loader's thread, oldest first; queuing never waits for a fill.
    Mutex m_QueueMutex;
    dynamic_array<BufferFillGLES*> m_Queue{kMemGfxDevice}; // guarded by m_QueueMutex
    bool m_QueueStopped = false;                            // guarded by m_QueueMutex
    Semaphore m_Wake;                                       // one signal for each fill queued
    Thread m_Thread;                                        // started under m_QueueMutex
};
