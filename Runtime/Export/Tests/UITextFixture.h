#pragma once
// What the UI text and input field tests share: the null graphics device the dynamic fonts' glyph
// textures upload through, and fonts made in code: a dynamic one over DejaVu Sans and a fixed one of a
// size with no glyphs.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Tests/GlyphUploadDeviceScope.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace UITextTests
{
class NullDeviceScope
{
private:
    GfxDeviceNull m_Device;
    GlyphUploadDeviceScope m_Scope{m_Device};
};

// `keep` takes each native object made, for the fixture to destroy after the test.
inline TextRendering::Font& MakeDynamicFont(int32_t size, const std::function<void(::Object*)>& keep)
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>();
    font->Reset();
    keep(font);
    font->m_FontSize = size;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    impl.m_FontNames.push_back(core::string("DejaVu Sans", kMemFont));
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
        impl.m_FontData.push_back(*it);
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    keep(texture);
    font->SetTexture(texture);
    font->AwakeFromLoad(AwakeFromLoadMode::Default);
    return *font;
}

inline TextRendering::Font& MakeFixedFont(int32_t size, const std::function<void(::Object*)>& keep)
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>();
    font->Reset();
    keep(font);
    font->m_FontSize = size;
    return *font;
}
} // namespace UITextTests
