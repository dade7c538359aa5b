#pragma once
// LowerResBlitTexture: the texture the screen manager keeps for presenting a frame rendered below
// the display's size. Its texture ID names no texture of its own: the platform layer enters the
// native surface holding the lower-resolution frame under that ID in the device's resource-ID map,
// and sets the width and height, so that the presenting blit samples it like any texture. Made by
// code (never loaded or saved), hidden.
//
// Threads: main thread.
#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
    QUARN_DECLARE_OBJECT(LowerResBlitTexture, Texture)
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);

    // Clears the resource-ID map entry of the texture ID (the surface is the platform's), then the
    // texture's own clean-up.
    void PreDestroyCleanup() override;
    // The sampler settings belong to the platform's surface.
    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim2D; }

    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

protected:
    ~LowerResBlitTexture() override;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// Hide flags of an object made by code that is neither shown nor saved.
constexpr uint32_t kHideFlagsHideAndDontSave = 61;
