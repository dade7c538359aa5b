/*
 * Holds the one list of atlas-rebuilt callbacks and runs it, either on request or after resetting
 * the loaded fonts' atlases.
 */
#include "Modules/TextRendering/TextRenderingNotifications.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

namespace TextRendering
{
CallbackArray<>& GetFontTextureRebuiltCallbacks()
{
    // Made on first use, so callers need no set-up step before registering.
    static CallbackArray<> s_Callbacks;
    return s_Callbacks;
}

void NotifyFontTextureRebuilt()
{
    GetFontTextureRebuiltCallbacks().Invoke();
}

void RebuildAllDynamicFonts()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    FindObjectsOfType(Font::GetTypeStatic(), fonts);
    for (Object* object : fonts)
        static_cast<Font*>(object)->GetImpl().ResetCachedTexture();
    // After the loop, so listeners lay text out only once the old atlases are gone.
    NotifyFontTextureRebuilt();
}
} // namespace TextRendering
