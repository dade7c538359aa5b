#pragma once
// A stack's intermediate texture: one temporary render texture, or two (one per eye), taken from
// and given back to the temporary render textures.
//
// Threads: main thread.
#include "Runtime/Graphics/RenderTexture.h"

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;
    // Gives an allocated pair back.
    ~StereoRenderTexture();

    // One texture; a second one for a stereo usage (the descriptor's) of 1, or of 3 where the XR
    // module says one texture cannot serve both eyes; any other usage gets one. Refused with an error when already allocated; the mark is set even when the pool had
    // no texture to give.
    void Allocate(const RenderTextureDescriptor& desc, bool oneTextureForBothEyes);
    // Refused with an error when not allocated.
    void Release();
    bool IsAllocated() const { return m_Allocated; }
    // That eye's texture (0 left, 1 right); the single one for every eye when there is no second.
    RenderTexture* GetEye(uint32_t eye) const { return eye == 1 && m_Textures[1] != nullptr ? m_Textures[1] : m_Textures[0]; }
    RenderTexture* GetRight() const { return m_Textures[1]; }
    // No first texture (never allocated, released, or the pool had none to give).
    bool IsEmpty() const { return m_Textures[0] == nullptr; }

private:
    RenderTexture* m_Textures[2] = {};
    bool m_Allocated = false;
};
