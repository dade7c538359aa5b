/*
 * Creates zeroed BGRA pixel buffers and uploads pixel buffers to OpenGL ES textures through a
 * cache. Each texture made here holds a reference to its cache and its image, so the cache
 * outlives its textures. Destroying a texture queues its name on the cache; Flush or the cache's
 * destructor then deletes the queued names. The list of names has no lock, while the counters and
 * the injected failure are process-wide atomics.
 */
#include "StandIns/CoreVideo/CoreVideo.h"

#include "StandIns/GLES/GLESContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <utility>

namespace CoreVideoCpp
{
std::atomic<CVReturn> s_NextCreationFailure{kCVReturnSuccess};
std::atomic<uint64_t> s_TexturesMade{0};
std::atomic<int64_t> s_LiveCaches{0};
// Bounds the allocation below: 16384 x 16384 x 4 bytes is 2^30, so the product cannot overflow
// even a 32-bit size_t.
constexpr size_t kMaxDimension = 16384;

// Makes context current for the scope unless the current one shares its objects already (any context
// of the thread is restored afterwards).
class ScopedCacheContext
{
public:
    explicit ScopedCacheContext(GLESContext* context) : m_Previous(GLESContext::GetCurrentContext())
    {
        // A context that is already current stays in use unchecked, so it must share objects with
        // the cache's context.
        m_Switched = m_Previous == nullptr && context != nullptr;
        if (m_Switched)
            GLESContext::SetCurrentContext(context);
    }
    ~ScopedCacheContext()
    {
        // m_Previous is null whenever a switch was made, so this leaves the thread without a
        // context, as it was found.
        if (m_Switched)
            GLESContext::SetCurrentContext(m_Previous);
    }
    ScopedCacheContext(const ScopedCacheContext&) = delete;
    ScopedCacheContext& operator=(const ScopedCacheContext&) = delete;

private:
    GLESContext* m_Previous;
    bool m_Switched = false;
};
} // namespace CoreVideoCpp

CVReturn CVPixelBufferCreate(size_t width, size_t height, uint32_t pixelFormatType,
                             const CVPixelBufferAttributes* attributes, CVPixelBufferRef* bufferOut)
{
    // Size and out argument are tested before the format, and a refusal leaves *bufferOut as it
    // was.
    if (bufferOut == nullptr || width == 0 || height == 0 || width > CoreVideoCpp::kMaxDimension ||
        height > CoreVideoCpp::kMaxDimension)
        return kCVReturnInvalidArgument;
    if (pixelFormatType != kCVPixelFormatType_32BGRA)
        return kCVReturnInvalidPixelFormat;
    auto buffer = std::make_shared<CVPixelBuffer>(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                  pixelFormatType, std::vector<uint8_t>(width * height * 4, 0));
    if (attributes != nullptr)
        buffer->SetAttributes(*attributes);
    *bufferOut = std::move(buffer);
    return kCVReturnSuccess;
}

CVOpenGLESTexture::~CVOpenGLESTexture()
{
    // No OpenGL call is made here, so no context need be current. If this texture holds the last
    // reference to the cache, the cache goes after this body and deletes the name just queued.
    if (m_Cache != nullptr && m_Name != 0)
        m_Cache->m_Released.push_back(m_Name);
}

CVOpenGLESTextureCache::CVOpenGLESTextureCache(GLESContext* context) : m_Context(context)
{
    ++CoreVideoCpp::s_LiveCaches;
}

CVOpenGLESTextureCache::~CVOpenGLESTextureCache()
{
    // No texture can still refer to the cache here, so the list holds every name left to delete.
    // The context must still exist.
    DeleteNames(m_Released);
    --CoreVideoCpp::s_LiveCaches;
}

void CVOpenGLESTextureCache::Flush()
{
    std::vector<uint32_t> names;
    // Swapping empties the pending list first, so each name is handed to OpenGL once.
    names.swap(m_Released);
    DeleteNames(names);
}

void CVOpenGLESTextureCache::DeleteNames(const std::vector<uint32_t>& names)
{
    // With nothing to delete, the context is not touched.
    if (names.empty())
        return;
    CoreVideoCpp::ScopedCacheContext scope(m_Context);
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

uint64_t CVOpenGLESTextureCache::GetTexturesMadeCount()
{
    return CoreVideoCpp::s_TexturesMade.load();
}

int64_t CVOpenGLESTextureCache::GetLiveCount()
{
    return CoreVideoCpp::s_LiveCaches.load();
}

CVReturn CVOpenGLESTextureCacheCreate(const void* /*allocator*/, const void* /*cacheAttributes*/, GLESContext* context,
                                      const void* /*textureAttributes*/, CVOpenGLESTextureCacheRef* cacheOut)
{
    // Reads and clears the injected code in one step, before the arguments are checked, so a call
    // with bad arguments uses it up too.
    const CVReturn failure = CoreVideoCpp::s_NextCreationFailure.exchange(kCVReturnSuccess);
    if (failure != kCVReturnSuccess)
        return failure;
    if (context == nullptr || cacheOut == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = CVOpenGLESTextureCacheRef(new CVOpenGLESTextureCache(context));
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void* /*allocator*/, const CVOpenGLESTextureCacheRef& cache,
                                                      const CVPixelBufferRef& image, const void* /*textureAttributes*/,
                                                      uint32_t target, int32_t /*internalFormat*/, int32_t width,
                                                      int32_t height, uint32_t format, uint32_t type, size_t planeIndex,
                                                      CVOpenGLESTextureRef* textureOut)
{
    // The null tests come before image is read, and the sign tests before the casts, so a negative
    // size cannot wrap round to match.
    if (cache == nullptr || image == nullptr || textureOut == nullptr || target != kCVGLTexture2D || planeIndex != 0 ||
        width <= 0 || height <= 0 || static_cast<uint32_t>(width) != image->Width() ||
        static_cast<uint32_t>(height) != image->Height())
        return kCVReturnInvalidArgument;
    const bool bgra =
        image->PixelFormatType() == kCVPixelFormatType_32BGRA && format == kCVGLBGRA && type == kCVGLUnsignedByte;
    // Either half-float constant is accepted, but the upload below passes kCVGLHalfFloat for both.
    const bool depth = image->PixelFormatType() == kCVPixelFormatType_DepthFloat16 && format == kCVGLRed &&
                       (type == kCVGLHalfFloat || type == kCVGLHalfFloatOES);
    if (!bgra && !depth)
        return kCVReturnInvalidPixelFormat;
    // A buffer made by hand may hold fewer bytes than its size says: nothing is read past them.
    if (image->DataSize() < image->BytesPerRow() * image->Height())
        return kCVReturnInvalidArgument;

    CoreVideoCpp::ScopedCacheContext scope(cache->m_Context);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    // OpenGL keeps an error until it is read, so an older one would otherwise be taken for a
    // failed upload.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed: two or four bytes a pixel always align to 2.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    if (bgra)
        // OpenGL ES takes the internal format equal to the format: Mesa's BGRA8888 extension holds
        // BGRA pixels as they are, where the platform's cache reads the buffer's memory in place.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     image->BaseAddress());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, kCVGLR16F, width, height, 0, GL_RED_EXT, kCVGLHalfFloat, image->BaseAddress());
    const GLenum error = glGetError();
    // The caller's binding is restored before the error test, so success and failure both leave it
    // as it was.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (error != GL_NO_ERROR)
    {
        // No texture object owns the name yet, so it is deleted at once and not queued.
        glDeleteTextures(1, &name);
        return kCVReturnAllocationFailed;
    }
    // The constructor is private, which rules out std::make_shared; this function is a friend and
    // can call new.
    CVOpenGLESTextureRef texture(new CVOpenGLESTexture());
    texture->m_Cache = cache;
    // Keeps the buffer alive with the texture. glTexImage2D has copied the pixels, so later writes
    // to the buffer do not show in the texture.
    texture->m_Image = image;
    texture->m_Target = target;
    texture->m_Name = name;
    texture->m_Width = static_cast<uint32_t>(width);
    texture->m_Height = static_cast<uint32_t>(height);
    ++CoreVideoCpp::s_TexturesMade;
    *textureOut = std::move(texture);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, uint64_t /*options*/)
{
    if (cache != nullptr)
        cache->Flush();
}

void CVOpenGLESTextureCacheFailNextCreation(CVReturn code)
{
    CoreVideoCpp::s_NextCreationFailure.store(code);
}
