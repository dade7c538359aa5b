/*
 * Keeps a map from texture IDs to GL texture names and turns the device's upload, sampler and
 * delete calls into GL calls on those names. An upload creates the name when the ID is new;
 * sampler settings and GetName only find something after that. The destructor deletes the names
 * that are left, so the context has to outlive the device.
 */
#pragma once
// A device for the texture tests and benchmarks that puts 2D uploads and sampler state straight
// into OpenGL ES textures on the context current on the calling thread (Mesa's llvmpipe here):
// RGBA8 levels through glTexImage2D and ASTC 4x4 and 6x6 levels through glCompressedTexImage2D.
// Everything else is the null device's. Main thread, with its context current.
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <map>

class GLTextureUploadDevice : public GfxDeviceNull
{
public:
    ~GLTextureUploadDevice() override
    {
        for (auto& entry : m_Names)
            glDeleteTextures(1, &entry.second);
        NotifyShutdown();
    }

    void UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags,
                         int32_t colorSpace) override
    {
        // An ID not seen before gets an entry of 0, which GL never hands out as a texture name, so
        // 0 means one must be generated.
        GLuint& name = m_Names[texture.m_ID];
        if (name == 0)
            glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t* pixels = static_cast<const uint8_t*>(data);
        const uint8_t* end = pixels + dataSize;
        // Levels lie one after another in the data, each side halving down to 1: 8 x 2 is followed
        // by 4 x 1 and 2 x 1. The loop ends early when the next level would run past the data.
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const int32_t w = std::max(1, width >> level);
            const int32_t h = std::max(1, height >> level);
            const uint32_t size = ComputeImageSize(w, h, format);
            if (pixels + size > end)
                break;
            if (const GLenum compressed = CompressedFormat(format))
                glCompressedTexImage2D(GL_TEXTURE_2D, level, compressed, w, h, 0, static_cast<GLsizei>(size), pixels);
            else
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            pixels += size;
        }
        // GL's default maximum level is 1000. Without this limit a texture with a partial mip
        // chain would be incomplete under a mipmap filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, mipCount - 1));
        glBindTexture(GL_TEXTURE_2D, 0);
        // Counts calls, not levels.
        ++uploads;
    }
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override
    {
        auto found = m_Names.find(texture.m_ID);
        if (found == m_Names.end())
            return;
        // Indexed by wrap mode; the mask below keeps the index within the four entries.
        static const GLint kWraps[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT};
        glBindTexture(GL_TEXTURE_2D, found->second);
        const bool mips = params.hasMipMap;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, params.filterMode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR);
        // Nearest and bilinear choose a mipmap filter only when the texture has mips; trilinear
        // uses one either way.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        params.filterMode == kTexFilterNearest ? (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST)
                        : params.filterMode == kTexFilterTrilinear ? GL_LINEAR_MIPMAP_LINEAR
                        : mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kWraps[params.wrapU & 3]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kWraps[params.wrapV & 3]);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void DeleteTexture(TextureID texture) override
    {
        auto found = m_Names.find(texture.m_ID);
        if (found != m_Names.end())
        {
            glDeleteTextures(1, &found->second);
            m_Names.erase(found);
        }
        // Passed on even for an ID without a GL name, so the base device sees each delete.
        GfxDeviceNull::DeleteTexture(texture);
    }

    // The GL texture holding the ID's upload; 0 when none.
    GLuint GetName(TextureID texture) const
    {
        auto found = m_Names.find(texture.m_ID);
        return found != m_Names.end() ? found->second : 0;
    }

    int uploads = 0;

private:
    // The 0 returned for other formats sends the upload down the RGBA8 path.
    static GLenum CompressedFormat(int32_t format)
    {
        switch (format)
        {
        case 130:
            return GL_COMPRESSED_RGBA_ASTC_4x4;
        case 134:
            return GL_COMPRESSED_RGBA_ASTC_6x6;
        default:
            return 0;
        }
    }

    // The device owns these names: they are deleted by DeleteTexture or, at the latest, the
    // destructor.
    std::map<uint32_t, GLuint> m_Names;
};
