#include "Runtime/GfxDeviceGLES/TextureLoaderGLES.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>

#include <algorithm>

TextureLoaderGLES::~TextureLoaderGLES()
{
    Stop();
}

void TextureLoaderGLES::Start(const ApiGLES& api, GLESContext* shareWith)
{
    m_Api = &api;
    m_ShareWith = shareWith;
}

bool TextureLoaderGLES::MakeCurrent(GLESContext*& previous)
{
    if (m_Stopped || !IsStarted())
        return false;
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
    GLESContext::SetCurrentContext(previous);
}

void TextureLoaderGLES::WaitInDeviceContext(LoadedObjectGLES& loaded) const
{
    m_Api->glWaitSync(loaded.fence, 0, GL_TIMEOUT_IGNORED);
    m_Api->glDeleteSync(loaded.fence);
    loaded.fence = nullptr;
}

bool TextureLoaderGLES::Load(const BufferLoadGLES& load, LoadedObjectGLES& loaded)
{
    Mutex::AutoLock lock(m_Mutex);
    GLESContext* previous = nullptr;
    if (!MakeCurrent(previous))
        return false;
    const ApiGLES& gl = *m_Api;
    loaded.name = load.name;
    if (loaded.name == 0)
        gl.glGenBuffers(1, &loaded.name);
    // The copy target: the draws' bindings of the device's context are its own.
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, loaded.name);
    // Storage already there is written in place: no fresh pages to fault in.
    if (load.name == 0)
        gl.glBufferData(GL_COPY_WRITE_BUFFER, static_cast<intptr_t>(load.size), load.data, load.usageHint);
    else
        gl.glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<intptr_t>(load.size), load.data);
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    Finish(loaded, previous);
    return true;
}

bool TextureLoaderGLES::Load(const TextureLoadGLES& load, LoadedObjectGLES& loaded)
{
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
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, load.levels - 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexStorage2D(GL_TEXTURE_2D, load.levels, load.internalFormat, load.width, load.height);
    const uint8_t* source = load.data;
    for (int32_t level = 0; level < load.levels; ++level)
    {
        const int32_t width = std::max(1, load.width >> level);
        const int32_t height = std::max(1, load.height >> level);
        gl.glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, load.externalFormat, load.componentType, source);
        source += ComputeGraphicsFormatImageSize(width, height, load.format);
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    Finish(loaded, previous);
    return true;
}

void TextureLoaderGLES::Stop()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Stopped = true;
    if (m_Context != nullptr)
        GLESContext::Release(m_Context);
    m_Context = nullptr;
}
