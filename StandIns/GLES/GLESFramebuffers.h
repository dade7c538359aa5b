#pragma once
// The OpenGL ES object work a display's surface needs, in the context current on the calling thread:
// renderbuffers (single- or multisampled, or without storage for a layer's, GLESDisplay.h), the target
// texture, framebuffers with their colour and depth attachments, the resolve, the scaled copy and the
// invalidation at present, and reading a framebuffer back. The shell's surface code (above the
// graphics API layer) builds its surfaces from these. Names are GL names; 0 is none. Threads: any
// thread with a current context.
#include <cstdint>
#include <vector>

// Deletes the object when the name is not 0 and sets it to 0.
void GLESDeleteFramebuffer(uint32_t& name);
void GLESDeleteRenderbuffer(uint32_t& name);
void GLESDeleteTexture(uint32_t& name);

// A new renderbuffer, left bound, with storage of format at the size (multisampled above 1 sample).
uint32_t GLESMakeRenderbuffer(uint32_t format, int32_t samples, uint32_t width, uint32_t height);
// A new renderbuffer, left bound, without storage.
uint32_t GLESMakeEmptyRenderbuffer();
void GLESBindRenderbuffer(uint32_t name);
// An RGBA8 texture of the size, linear and clamped, without data; the 2D binding is kept.
uint32_t GLESMakeTargetTexture(uint32_t width, uint32_t height);
// Linear filtering and clamp-to-edge wrapping for an existing 2D texture; the 2D binding is kept.
void GLESSetTextureLinearClamp(uint32_t texture);
// A new framebuffer, left bound for drawing, with the renderbuffer or the texture as colour 0.
uint32_t GLESMakeFramebufferWithColorRenderbuffer(uint32_t renderbuffer);
uint32_t GLESMakeFramebufferWithColorTexture(uint32_t texture);
// Attaches the renderbuffer to the framebuffer as depth, and as stencil too when it has one.
void GLESAttachDepth(uint32_t framebuffer, uint32_t renderbuffer, bool stencil);
void GLESBindDrawFramebuffer(uint32_t framebuffer);
void GLESUnbindFramebuffers();
// The multisampled framebuffer's colour resolved onto another of the same size (its depth and stencil
// invalidated first).
void GLESResolve(uint32_t from, uint32_t to, uint32_t width, uint32_t height);
// The colour scaled from one framebuffer's size to another's, filtered linearly.
void GLESCopyScaled(uint32_t from, uint32_t fromWidth, uint32_t fromHeight, uint32_t to, uint32_t toWidth,
                    uint32_t toHeight);
// Invalidates the framebuffer's depth and stencil, and its colour too when asked.
void GLESInvalidate(uint32_t framebuffer, bool color);
// Waits until the GPU finished every command.
void GLESFinish();
// The framebuffer's colour as RGBA8, top row first.
void GLESReadFramebuffer(uint32_t framebuffer, uint32_t width, uint32_t height, std::vector<uint8_t>& rgba);

// Keeps the current context's draw and read framebuffer and renderbuffer bindings for its length: work
// on a surface whose context a graphics device draws with leaves the device's bindings as they were.
class GLESBindingScope
{
public:
    GLESBindingScope();
    ~GLESBindingScope();
    GLESBindingScope(const GLESBindingScope&) = delete;
    GLESBindingScope& operator=(const GLESBindingScope&) = delete;

private:
    int32_t m_Draw = 0;
    int32_t m_Read = 0;
    int32_t m_Renderbuffer = 0;
};

// The formats a surface is built with.
constexpr uint32_t kGLESColorFormatRGBA8 = 0x8058;
constexpr uint32_t kGLESDepth24Stencil8 = 0x88F0;
constexpr uint32_t kGLESDepthComponent24 = 0x81A6;
