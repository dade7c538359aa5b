/*
 * Creates textures and fills buffers on a second GL context that shares objects with the device's
 * context. Load works on the calling thread, while QueueFill hands a fill to a thread that
 * FillLoop runs; both paths go through MakeCurrent, issue their GL commands and end in Finish,
 * which adds the fence that WaitInDeviceContext later waits on. m_Mutex covers the context and the
 * work in progress, m_QueueMutex only the queue. Where both are needed, m_Mutex is taken first;
 * any new code has to keep that order or two threads can deadlock.
 */
#include "Runtime/GfxDeviceGLES/TextureLoaderGLES.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>

#include <algorithm>

TextureLoaderGLES::~TextureLoaderGLES()
{
    // Joins the thread before the members it uses are destroyed. After an earlier Stop the queue
    // is empty and the context null, so nothing is released twice.
    Stop();
}

void TextureLoaderGLES::Start(const ApiGLES& api, GLESContext* shareWith)
{
    // Only the pointers are kept, so both objects must outlive the loads. No context is made yet;
    // that waits for the first MakeCurrent.
    m_Api = &api;
    m_ShareWith = shareWith;
}

bool TextureLoaderGLES::MakeCurrent(GLESContext*& previous)
{
    if (m_Stopped || !IsStarted())
        return false;
    // A context that could not be made stays null, so the next load or fill tries again.
    if (m_Context == nullptr)
        m_Context = GLESContext::Create(m_ShareWith->GetAPI(), m_ShareWith);
    previous = GLESContext::GetCurrentContext();
    return m_Context != nullptr && GLESContext::SetCurrentContext(m_Context);
}

void TextureLoaderGLES::Finish(LoadedObjectGLES& loaded, GLESContext* previous)
{
    loaded.fence = m_Api->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The fence must reach GL before another context waits on it.
    m_Api->glFlush();
    // This also takes the loader's context off the thread. A GL context can be current on only one
    // thread at a time, so the next load could not use it elsewhere otherwise. previous is null
    // when the thread had no context.
    GLESContext::SetCurrentContext(previous);
}

void TextureLoaderGLES::WaitInDeviceContext(LoadedObjectGLES& loaded) const
{
    // glWaitSync makes the GL server wait and returns to the caller at once. The fence can be
    // deleted right behind it, since GL keeps a sync object until the waits on it are over.
    m_Api->glWaitSync(loaded.fence, 0, GL_TIMEOUT_IGNORED);
    m_Api->glDeleteSync(loaded.fence);
    loaded.fence = nullptr;
}

bool TextureLoaderGLES::Load(const TextureLoadGLES& load, LoadedObjectGLES& loaded)
{
    // Held to the end, so a load waits for a fill in progress and the other way round.
    Mutex::AutoLock lock(m_Mutex);
    GLESContext* previous = nullptr;
    if (!MakeCurrent(previous))
        return false;
    const ApiGLES& gl = *m_Api;
    gl.glGenTextures(1, &loaded.name);
    gl.glBindTexture(GL_TEXTURE_2D, loaded.name);
    // The sampling state the device's own storage starts with; the texture's settings follow on
    // the device's thread.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, load.levels > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The last level is named so that the texture is complete with a chain shorter than the full
    // one.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, load.levels - 1);
    // Rows in the source follow each other without padding. With GL's default alignment of 4, a
    // row of 5 pixels at 3 bytes would be read as 16 bytes instead of 15.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexStorage2D(GL_TEXTURE_2D, load.levels, load.internalFormat, load.width, load.height);
    const uint8_t* source = load.data;
    for (int32_t level = 0; level < load.levels; ++level)
    {
        // Each side halves and stops at 1. An 8 x 2 texture with 4 levels goes 8 x 2, 4 x 1, 2 x
        // 1, 1 x 1; at 4 bytes a pixel, source moves on by 64, 16, 8 and 4 bytes.
        const int32_t width = std::max(1, load.width >> level);
        const int32_t height = std::max(1, load.height >> level);
        gl.glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, load.externalFormat, load.componentType, source);
        source += ComputeGraphicsFormatImageSize(width, height, load.format);
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    Finish(loaded, previous);
    return true;
}

void TextureLoaderGLES::QueueFill(BufferFillGLES& fill)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (!m_QueueStopped && IsStarted())
        {
            // Checked and started under m_QueueMutex, so two threads queuing at once cannot both
            // start it, and none can start it after Stop has set m_QueueStopped.
            if (!m_Thread.IsRunning())
            {
                m_Thread.SetName("GLES loader");
                m_Thread.Run(&TextureLoaderGLES::FillLoop, this);
            }
            // A thread the system refused would leave the fill queued for good.
            if (m_Thread.IsRunning())
            {
                m_Queue.push_back(&fill);
                m_Wake.Signal();
                return;
            }
        }
    }
    fill.state.store(BufferFillStateGLES::Refused, std::memory_order_release);
}

void TextureLoaderGLES::Withdraw(BufferFillGLES& fill)
{
    // With m_Mutex held the loader's thread is between fills: the fill is done or still queued.
    Mutex::AutoLock lock(m_Mutex);
    Mutex::AutoLock queueLock(m_QueueMutex);
    auto found = std::find(m_Queue.begin(), m_Queue.end(), &fill);
    // Not in the queue means the fill is already settled, and its state stays as it is. When one
    // is erased, its wake signal remains, so the loop may wake once to an empty queue.
    if (found == m_Queue.end())
        return;
    m_Queue.erase(found);
    fill.state.store(BufferFillStateGLES::Refused, std::memory_order_release);
}

void* TextureLoaderGLES::FillLoop(void* userData)
{
    TextureLoaderGLES& self = *static_cast<TextureLoaderGLES*>(userData);
    while (!self.m_Thread.IsQuitSignaled())
    {
        self.m_Wake.WaitForSignal();
        // Held from taking the fill to publishing its state. If the fill left the queue outside
        // this lock, Withdraw could miss it and return while it is still being written.
        Mutex::AutoLock lock(self.m_Mutex);
        if (BufferFillGLES* fill = self.TakeQueuedFill())
            self.Fill(*fill);
    }
    return nullptr;
}

BufferFillGLES* TextureLoaderGLES::TakeQueuedFill()
{
    // Released again before the fill is carried out, so other threads can go on queuing meanwhile.
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Queue.empty())
        return nullptr;
    BufferFillGLES* fill = m_Queue.front();
    m_Queue.erase(m_Queue.begin());
    return fill;
}

void TextureLoaderGLES::Fill(BufferFillGLES& fill)
{
    GLESContext* previous = nullptr;
    if (!MakeCurrent(previous))
    {
        // loaded has not been touched here, so it still has whatever name and fence the caller put
        // there.
        fill.state.store(BufferFillStateGLES::Refused, std::memory_order_release);
        return;
    }
    const ApiGLES& gl = *m_Api;
    // The device's context sees the bytes once it waited on the fence and bound the buffer again.
    // Storage already there is written in place: no fresh pages to fault in. The copy target
    // leaves the bindings of draws alone.
    fill.loaded.name = fill.setAside;
    if (fill.loaded.name == 0)
        gl.glGenBuffers(1, &fill.loaded.name);
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, fill.loaded.name);
    if (fill.setAside == 0)
        gl.glBufferData(GL_COPY_WRITE_BUFFER, static_cast<intptr_t>(fill.size), fill.data, fill.usageHint);
    else
        gl.glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<intptr_t>(fill.size), fill.data);
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    Finish(fill.loaded, previous);
    // Stored last: a thread that reads Filled with acquire also sees the name and fence written
    // above.
    fill.state.store(BufferFillStateGLES::Filled, std::memory_order_release);
}

void TextureLoaderGLES::Stop()
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Closes the queue first, so no fill arrives and no thread starts during the steps below.
        m_QueueStopped = true;
    }
    if (m_Thread.IsRunning())
    {
        // Quit is set before the wake signal; the other way round, the thread could wake, see no
        // quit and go back to waiting with no signal left. m_Mutex is not held here, because the
        // thread needs it to finish its current fill and the join would never end.
        m_Thread.SignalQuit();
        m_Wake.Signal();
        m_Thread.WaitForExit();
    }
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock queueLock(m_QueueMutex);
        // The thread leaves its loop without emptying the queue. What remains is refused here, so
        // nobody is left waiting on a Queued state.
        for (BufferFillGLES* fill : m_Queue)
            fill->state.store(BufferFillStateGLES::Refused, std::memory_order_release);
        m_Queue.clear_dealloc();
    }
    m_Stopped = true;
    if (m_Context != nullptr)
        GLESContext::Release(m_Context);
    m_Context = nullptr;
}
