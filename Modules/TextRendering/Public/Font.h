#pragma once
// TextRendering::Font (class ID 128): the engine's font asset. It holds the glyph table of one font and
// the material and texture text is drawn with. A fixed font's table and texture were made when the
// asset was built; a dynamic font (convert-case value -2) renders its glyphs on demand through FreeType
// into a growing single-channel atlas (FontImpl, DynamicFontCache.cpp). Text layout asks it, character
// by character, for quads, texture rectangles and advances.
//
// Threads: main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <cstdint>

class Material;
class Texture;

namespace TextRendering
{
class FontImpl;

class Font final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Font, NamedObject)
    // Version 5: "m_LineSpacing", "m_DefaultMaterial", "m_FontSize" (stored as a float), "m_Texture",
    // then the implementation's fields (FontImpl::Transfer). Older versions are upgraded by the
    // converting reader: version 1 line spacing, a version 4 descent, version 3 character grids.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Font(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    void Reset() override;

    static void InitializeClass();
    static void CleanupClass();

    // The glyph texture's instance ID: m_Texture when it resolves, else the material's "_MainTex",
    // else 0.
    int32_t GetTexture() const;
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    PPtr<Texture> GetTexturePPtr() const { return m_Texture; }
    bool IsDynamic() const;
    // Dynamic fonts: any code from 32 up (unsigned); fixed fonts: the glyph at the font's size.
    bool HasCharacter(int32_t code);
    // The index of the first character whose running advance passes width, count when none does,
    // -1 at a character without advance. Caches the text first (dynamic fonts).
    int32_t GetCharacterIndexAtWidth(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                                     float width);
    // Tells script code that the atlas was rebuilt (the installed callback, when there is one).
    void InvokeTextureRebuilt();

    FontImpl& GetImpl() { return *m_Impl; }
    const FontImpl& GetImpl() const { return *m_Impl; }

    float m_LineSpacing = 0.0f;
    int32_t m_FontSize = 0;

protected:
    ~Font() override;

private:
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    FontImpl* m_Impl = nullptr; // owned, under the object's label; freed in PreDestroyCleanup
};

// The built-in default font ("Arial.ttf"), through the installed lookup; null without one.
Font* GetDefaultFont();
using DefaultFontLookup = Font* (*)();
// The player installs the built-in resource lookup; null removes it.
void SetDefaultFontLookup(DefaultFontLookup lookup);

// Called by Font::InvokeTextureRebuilt with the font; the script side installs the invocation of
// its static rebuild event. Null removes it.
using FontTextureRebuiltCallback = void (*)(Font& font);
void SetFontTextureRebuiltScriptCallback(FontTextureRebuiltCallback callback);
} // namespace TextRendering

// The class list registers classes by their bare names.
using TextRendering::Font;
