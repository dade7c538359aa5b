#pragma once
// Stands in for CoreVideo's pixel-buffer creation and OpenGL ES texture cache. A pixel buffer is the
// media stand-in's (StandIns/AVFoundation/CVPixelBuffer.h): BGRA memory with its size and format. A
// cache belongs to one context; its textures are GL_TEXTURE_2D of that share group holding the buffer's
// pixels, uploaded once (GL_BGRA_EXT on Mesa; half-float depth as one half-float channel); a released
// texture's name goes at the next flush. Left out: the Metal cache, planar formats, IOSurfaces (plain
// memory here), allocators and attributes beyond the fields below. Threads: a cache on the thread with
// its context current; pixel buffers on any thread.
#include "StandIns/AVFoundation/CVPixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GLESContext;

typedef int32_t CVReturn;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnAllocationFailed = -6662;
constexpr CVReturn kCVReturnUnsupported = -6663;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
constexpr CVReturn kCVReturnPixelBufferNotOpenGLCompatible = -6683;

constexpr uint32_t kCVGLTexture2D = 0x0DE1;      // GL_TEXTURE_2D
constexpr uint32_t kCVGLRGBA = 0x1908;           // GL_RGBA
constexpr uint32_t kCVGLBGRA = 0x80E1;           // GL_BGRA_EXT
constexpr uint32_t kCVGLUnsignedByte = 0x1401;   // GL_UNSIGNED_BYTE
constexpr uint32_t kCVGLRed = 0x1903;            // GL_RED, GL_RED_EXT
constexpr uint32_t kCVGLR16F = 0x822D;           // GL_R16F
constexpr uint32_t kCVGLHalfFloat = 0x140B;      // GL_HALF_FLOAT
constexpr uint32_t kCVGLHalfFloatOES = 0x8D61;   // GL_HALF_FLOAT_OES

// A zeroed buffer keeping the attributes given; kCVReturnInvalidArgument for a zero or over-large size or a null out argument,
// kCVReturnInvalidPixelFormat for a format other than 32-bit BGRA.
CVReturn CVPixelBufferCreate(size_t width, size_t height, uint32_t pixelFormatType,
                             const CVPixelBufferAttributes* attributes, CVPixelBufferRef* bufferOut);

class CVOpenGLESTextureCache;
class CVOpenGLESTexture;
typedef std::shared_ptr<CVOpenGLESTexture> CVOpenGLESTextureRef;
typedef std::shared_ptr<CVOpenGLESTextureCache> CVOpenGLESTextureCacheRef;

class CVOpenGLESTexture
{
public:
    ~CVOpenGLESTexture();
    CVOpenGLESTexture(const CVOpenGLESTexture&) = delete;
    CVOpenGLESTexture& operator=(const CVOpenGLESTexture&) = delete;
    uint32_t Target() const { return m_Target; }
    uint32_t Name() const { return m_Name; }
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    const CVPixelBufferRef& Image() const { return m_Image; }

private:
    friend class CVOpenGLESTextureCache;
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(
        const void* allocator, const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& image,
        const void* textureAttributes, uint32_t target, int32_t internalFormat, int32_t width, int32_t height,
        uint32_t format, uint32_t type, size_t planeIndex, CVOpenGLESTextureRef* textureOut);
    CVOpenGLESTexture() = default;
    std::shared_ptr<CVOpenGLESTextureCache> m_Cache;
    CVPixelBufferRef m_Image;
    uint32_t m_Target = 0, m_Name = 0, m_Width = 0, m_Height = 0;
};

class CVOpenGLESTextureCache : public std::enable_shared_from_this<CVOpenGLESTextureCache>
{
public:
    ~CVOpenGLESTextureCache();
    GLESContext* Context() const { return m_Context; }
    // Deletes the names of the textures released since the last flush.
    void Flush();
    size_t GetPendingDeletionCount() const { return m_Released.size(); }
    // Host side: the count of textures made by every cache, and of caches alive.
    static uint64_t GetTexturesMadeCount();
    static int64_t GetLiveCount();

private:
    friend CVReturn CVOpenGLESTextureCacheCreate(const void* allocator, const void* cacheAttributes,
                                                 GLESContext* context, const void* textureAttributes,
                                                 CVOpenGLESTextureCacheRef* cacheOut);
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(
        const void* allocator, const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& image,
        const void* textureAttributes, uint32_t target, int32_t internalFormat, int32_t width, int32_t height,
        uint32_t format, uint32_t type, size_t planeIndex, CVOpenGLESTextureRef* textureOut);
    friend class CVOpenGLESTexture;
    explicit CVOpenGLESTextureCache(GLESContext* context);
    void DeleteNames(const std::vector<uint32_t>& names);

    GLESContext* m_Context; // not owned: the caller keeps it alive longer than the cache
    std::vector<uint32_t> m_Released;
};

// kCVReturnInvalidArgument without a context or out argument; a failure the host set up comes first.
CVReturn CVOpenGLESTextureCacheCreate(const void* allocator, const void* cacheAttributes, GLESContext* context,
                                      const void* textureAttributes, CVOpenGLESTextureCacheRef* cacheOut);
// A 2D texture of the image's plane 0 at width x height (the image's own size), its pixels uploaded
// in the current context: kCVReturnInvalidArgument for a null cache, image or out argument, another
// target, a plane other than 0, a size other than the image's or an image holding fewer bytes than its size; kCVReturnInvalidPixelFormat when
// the image is not BGRA or the format and type are not GL_BGRA_EXT and GL_UNSIGNED_BYTE;
// kCVReturnAllocationFailed when OpenGL refuses the upload.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void* allocator, const CVOpenGLESTextureCacheRef& cache,
                                                      const CVPixelBufferRef& image, const void* textureAttributes,
                                                      uint32_t target, int32_t internalFormat, int32_t width,
                                                      int32_t height, uint32_t format, uint32_t type, size_t planeIndex,
                                                      CVOpenGLESTextureRef* textureOut);
void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, uint64_t options);

// Host side (tests): the next cache creation answers code without making a cache (0 clears it).
void CVOpenGLESTextureCacheFailNextCreation(CVReturn code);
