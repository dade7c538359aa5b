#pragma once
// The XR device module as cameras and camera stacks reach it: whether it renders in stereo, its eye
// textures with their descriptor and kind, the colour-format check behind the descriptor flag
// 0x1000, and the notices a stack sends it (the current camera, a forward stack, the stack's
// intermediate at the end, the end of the stack's eye rendering). An XR runtime registers its module
// when it starts; this host has none, so GetCameraXRModule answers null, no camera renders in stereo
// and the eye-texture stack targets are never chosen.
//
// Threads: main thread.
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"

#include <cstdint>

class Camera;

// The kinds of eye texture a module reports.
enum XREyeTextureKind : int32_t
{
    kXREyeTexture2D = 2,
    kXREyeTextureArray = 5,
};

class ICameraXRModule
{
public:
    virtual ~ICameraXRModule() = default;
    // The device shows stereo now.
    virtual bool IsStereoActive() const = 0;
    // The eye's (0 or 1) texture; null when it has none.
    virtual RenderTexture* GetEyeTexture(uint32_t eye) const = 0;
    // The eye textures' descriptor (sizes, volume depth, dimension, XR usage, colour format).
    virtual RenderTextureDescriptor GetEyeTextureDesc() const = 0;
    virtual int32_t GetEyeTextureKind() const = 0;
    // One texture serves both eyes (a two-eye XR usage then needs one texture, not two).
    virtual bool UsesOneTextureForBothEyes() const = 0;
    // Textures of this colour format need the descriptor flag 0x1000.
    virtual bool ColorFormatNeedsDepthTextureFlag(int32_t colorFormat) const = 0;
    virtual void SetCurrentCamera(Camera* camera) = 0;
    virtual void SetStackRendersForward(bool forward) = 0;
    // The stack's intermediate (one texture, or one per eye) handed over at the end of the stack.
    virtual void TakeStackIntermediate(RenderTexture* left, RenderTexture* right, bool textureArray) = 0;
    virtual void StackEyeRenderingComplete() = 0;

    // The device's eyes, for a camera rendering both in one pass: the single-pass mode it renders
    // with (StereoRenderMode; off: the eyes are rendered one camera render each), an eye's (0 or 1)
    // world-to-eye view and projection (false when it has none), and its normalized rectangle of
    // the eye texture.
    virtual int32_t GetSinglePassStereoMode() const { return 0; }
    virtual bool GetEyeMatrices(uint32_t, Matrix4x4f&, Matrix4x4f&) const { return false; }
    virtual Rectf GetEyeViewport(uint32_t) const { return Rectf(0.0f, 0.0f, 1.0f, 1.0f); }
};

// Null: no XR device.
ICameraXRModule* GetCameraXRModule();
// The module must outlive its registration; null removes it.
void SetCameraXRModule(ICameraXRModule* module);
