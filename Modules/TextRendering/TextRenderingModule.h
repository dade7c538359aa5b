#pragma once
// The text rendering module: fonts (class Font, ID 128) with their glyph tables, FreeType faces and
// dynamic atlases, and the cache of generated texts with text meshes (class TextMesh, ID 102). Its
// initialise publishes TextRenderingModule as the engine's ITextRendering, sets the player's
// end-of-frame text hook to the cache purge, flushes the cache at the player's clean-up, rebuilds
// every dynamic font's atlas when graphics resources are made again (a rebuilt atlas flushes the
// cache and rebuilds every text mesh) and flushes the cache before the device goes; it installs the
// script rebuild notice (Font.InvokeTextureRebuilt_Internal). Its clean-up undoes all of it, once.
#include "Runtime/BaseClasses/ITextRendering.h"

namespace TextRendering
{
// Holds no data: every operation goes to the cache or the font.
class TextRenderingModule final : public ITextRendering
{
public:
    TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                            int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                            int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                            float pixelScale, int32_t style, int32_t lifetime) override;
    Vector2f GetCursorPosition(TextMeshGenerator& entry, const Rectf& rect, int32_t index) override;
    int32_t GetCursorIndex(TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point) override;
    void FlushTextMeshGenerators() override;
    uint32_t GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                      float width) override;
    core::string GetSelectedText(TextMeshGenerator& entry, int32_t a, int32_t b) override;
    dynamic_array<Rectf> GetLinkRects(TextMeshGenerator& entry, const Rectf& rect) override;
    Vector2f GetTextSize(TextMeshGenerator& entry) override;
    int32_t GetTextFont(TextMeshGenerator& entry) override;
    Vector2f GetTextAnchorPoint(TextMeshGenerator& entry, const Rectf& rect) override;
    void RenderText(TextMeshGenerator& entry, GfxDevice& device) override;
    Font* FindFont(int32_t instanceID) override;
    int32_t GetDefaultFontID() override;
    float GetFontLineSpacing(Font& font) override;
    int32_t GetFontSize(Font& font) override;
    Texture* GetFontTexture(Font& font) override;
};
} // namespace TextRendering

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_TextRendering();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_TextRendering();
