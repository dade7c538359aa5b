/*
 * Registers the texture's type and, before the base class cleans up, unbinds its texture ID from
 * the device's map; ID 0 has no entry to clear.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxResourceIDMap.h"

QUARN_IMPLEMENT_OBJECT(LowerResBlitTexture, 1480428607, "", TypeFlags::None)

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

void LowerResBlitTexture::PreDestroyCleanup()
{
    if (m_TexID.m_ID != 0)
        GetGfxResourceIDMap().SetResource(m_TexID.m_ID, nullptr);
    Super::PreDestroyCleanup();
}
