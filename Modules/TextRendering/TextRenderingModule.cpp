/*
 * Ties the text cache and the fonts to the engine. The free functions in the first half do the
 * wiring: Initialize creates the one module object, publishes it and registers the callbacks, and
 * Cleanup takes it down behind the same flag. The class methods are thin forwarders, through which
 * callers that know only the ITextRendering interface reach the cache functions or a font. Atlas
 * rebuilds come back in through a registered callback, which empties the cache before it lays text
 * meshes out again, because those layouts are taken from the cache.
 */
#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Generated/TextRenderingScriptingClasses.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace TextRenderingModuleCpp
{
// Makes a second Initialize or a second Cleanup in a row do nothing, and is what
// IsModuleLoaded_TextRendering reports.
bool s_Loaded = false;
// Owned here: made in Initialize and deleted in Cleanup, both under kMemFont.
TextRendering::TextRenderingModule* s_Module = nullptr;

// Scripts hear of a rebuilt atlas through Font.InvokeTextureRebuilt_Internal, while script assemblies
// are loaded.
void InvokeScriptTextureRebuilt(TextRendering::Font& font)
{
    if (GetLoadedCoreScriptingClasses() == nullptr)
        return;
    // A font that yields no wrapper is passed over without a call.
    if (ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&font))
        Scripting::QuarnEngine::FontProxy::InvokeTextureRebuilt_Internal(wrapper);
}

// A rebuilt atlas moved every glyph: cached texts are stale and text meshes are laid out again. A
// rebuild reached from inside one of those layouts only flushes and asks the outer pass to run once
// more, as the meshes laid out before it hold the moved glyphs; the passes are bounded, since every
// pass could rebuild the atlas again.
void FlushAndRebuildTextMeshes()
{
    // If each of the four passes rebuilds the atlas again, the loop simply ends and the meshes
    // keep what the last pass gave them.
    constexpr int kMaxPasses = 4;
    static bool s_Rebuilding = false;
    static bool s_Again = false;
    // Comes before the nesting test, so a nested rebuild also drops entries made from the old
    // atlas. Left until after the layouts, a mesh could hit a cached entry with outdated glyph
    // positions.
    TextRendering::FlushTextMeshGenerators();
    if (s_Rebuilding)
    {
        s_Again = true;
        return;
    }
    s_Rebuilding = true;
    for (int pass = 0; pass < kMaxPasses; ++pass)
    {
        // Cleared for each pass, so it reports only rebuilds during that pass. If pass 0 rebuilds
        // the atlas at its third mesh, the flag is set and pass 1 lays everything out again; when
        // pass 1 needs no rebuild, the loop stops after two passes.
        s_Again = false;
        TextRendering::RebuildAllTextMeshes();
        if (!s_Again)
            break;
    }
    s_Rebuilding = false;
}

// A named function rather than a lambda, since the same address is needed to test for, register
// and unregister it.
void FlushCache()
{
    TextRendering::FlushTextMeshGenerators();
}

void Initialize()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    s_Module = QUARN_NEW(TextRendering::TextRenderingModule, kMemFont);
    SetTextRenderingModule(s_Module);
    GetPlayerLoopStepTable().hooks.cleanupCachedData = &TextRendering::PurgeExpiredTextMeshGenerators;
    CallbackArray<>& playerQuitting = GetGlobalCallbacks().playerQuitting;
    // Registering only when absent keeps a single entry in this list across repeated Initialize
    // and Cleanup cycles.
    if (!playerQuitting.IsRegistered(&FlushCache))
        playerQuitting.Register(&FlushCache);
    // Ends in FlushAndRebuildTextMeshes too: RebuildAllDynamicFonts resets the atlases and then
    // notifies the list that the function is registered with below.
    GetGfxResourcesRecreatedCallbacks().Register(&TextRendering::RebuildAllDynamicFonts);
    // Entries own static buffers made by the device, so they have to be released while it still
    // exists.
    GetGfxDeviceReleasingCallbacks().Register(&FlushCache);
    TextRendering::GetFontTextureRebuiltCallbacks().Register(&FlushAndRebuildTextMeshes);
    TextRendering::SetFontTextureRebuiltScriptCallback(&InvokeScriptTextureRebuilt);
}

void Cleanup()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
    GetGfxResourcesRecreatedCallbacks().Unregister(&TextRendering::RebuildAllDynamicFonts);
    GetGfxDeviceReleasingCallbacks().Unregister(&FlushCache);
    TextRendering::GetFontTextureRebuiltCallbacks().Unregister(&FlushAndRebuildTextMeshes);
    TextRendering::SetFontTextureRebuiltScriptCallback(nullptr);
    PlayerLoopModuleHooks& hooks = GetPlayerLoopStepTable().hooks;
    // The hook is a single slot, not a list. It is cleared only while it holds this module's
    // function, so a hook set by other code stays.
    if (hooks.cleanupCachedData == &TextRendering::PurgeExpiredTextMeshGenerators)
        hooks.cleanupCachedData = nullptr;
    QUARN_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    SetTextRenderingModule(nullptr);
    // The cache is independent of the module object, so it can be emptied after that object is
    // deleted.
    TextRendering::FlushTextMeshGenerators();
}
} // namespace TextRenderingModuleCpp

namespace TextRendering
{
TextMeshGenerator* TextRenderingModule::GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* font,
                                                             int32_t anchor, int32_t alignment, bool richText,
                                                             bool pixelCorrect, ColorRGBA32 color, int32_t fontSize,
                                                             float wrapWidth, float tabSize, float lineSpacing,
                                                             float pixelScale, int32_t style, int32_t lifetime)
{
    // The namespace qualifier matters here and in the forwarders below: inside the class the bare
    // name finds the member itself, and this call would recurse without end.
    return TextRendering::GetTextMeshGenerator(text, length, font, anchor, alignment, richText, pixelCorrect, color,
                                               fontSize, wrapWidth, tabSize, lineSpacing, pixelScale, style, lifetime);
}

Vector2f TextRenderingModule::GetCursorPosition(TextMeshGenerator& entry, const Rectf& rect, int32_t index)
{
    return TextRendering::GetCursorPosition(entry, rect, index);
}

int32_t TextRenderingModule::GetCursorIndex(TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point)
{
    return TextRendering::GetCursorIndex(entry, rect, point);
}

void TextRenderingModule::FlushTextMeshGenerators()
{
    TextRendering::FlushTextMeshGenerators();
}

uint32_t TextRenderingModule::GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                                       int32_t style, float width)
{
    // Measured by the font itself, so no cache entry is looked up or made.
    return static_cast<uint32_t>(font.GetCharacterIndexAtWidth(text, length, size, style, width));
}

core::string TextRenderingModule::GetSelectedText(TextMeshGenerator& entry, int32_t a, int32_t b)
{
    return TextRendering::GetSelectedText(entry, a, b);
}

dynamic_array<Rectf> TextRenderingModule::GetLinkRects(TextMeshGenerator& entry, const Rectf& rect)
{
    return TextRendering::GetLinkRects(entry, rect);
}

Vector2f TextRenderingModule::GetTextSize(TextMeshGenerator& entry)
{
    // Only the extent is returned; where the bounds lie relative to the layout origin is dropped.
    return Vector2f(entry.bounds.width, entry.bounds.height);
}

int32_t TextRenderingModule::GetTextFont(TextMeshGenerator& entry)
{
    return entry.font;
}

Vector2f TextRenderingModule::GetTextAnchorPoint(TextMeshGenerator& entry, const Rectf& rect)
{
    return TextRendering::GetTextAnchorPoint(entry, rect);
}

void TextRenderingModule::RenderText(TextMeshGenerator& entry, GfxDevice& device)
{
    // Bits 0, 3 and 4, which make 25. The same mask goes to each sub-mesh, one call for each
    // element of glyphCounts.
    constexpr uint32_t kPositionColorUV = (1u << 0) | (1u << 3) | (1u << 4);
    for (size_t subMesh = 0; subMesh < entry.glyphCounts.size(); ++subMesh)
        RenderTextMeshGenerator(entry, device, kPositionColorUV, static_cast<int32_t>(subMesh));
}

Font* TextRenderingModule::FindFont(int32_t instanceID)
{
    // ID 0 means no font and skips the registry lookup. It pairs with GetDefaultFontID, which
    // returns 0 when there is no default font.
    return instanceID != 0 ? DynamicObjectCast<Font>(InstanceIDToObject(instanceID)) : nullptr;
}

int32_t TextRenderingModule::GetDefaultFontID()
{
    Font* font = TextRendering::GetDefaultFont();
    return font != nullptr ? font->GetInstanceID() : 0;
}

float TextRenderingModule::GetFontLineSpacing(Font& font)
{
    return font.m_LineSpacing;
}

int32_t TextRenderingModule::GetFontSize(Font& font)
{
    return font.m_FontSize;
}

Texture* TextRenderingModule::GetFontTexture(Font& font)
{
    // Resolved from the font's texture ID on each call, so no texture pointer is held here across
    // an atlas rebuild.
    return DynamicObjectCast<Texture>(InstanceIDToObject(font.GetTexture()));
}
} // namespace TextRendering

bool IsModuleLoaded_TextRendering()
{
    return TextRenderingModuleCpp::s_Loaded;
}

void RegisterModule_TextRendering()
{
    // Only hands over the two entry points; nothing is wired until initialize is called.
    ModuleDescription module;
    module.name = "TextRendering";
    module.initialize = &TextRenderingModuleCpp::Initialize;
    module.cleanup = &TextRenderingModuleCpp::Cleanup;
    RegisterModule(module);
}
