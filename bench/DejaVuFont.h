#pragma once
// A dynamic DejaVu Sans font made in code, its bytes embedded (read from the system's file), with an
// atlas texture, awakened: what the text benchmarks measure and draw with. Needs the object model and a
// graphics device (the atlas is a texture).
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture2D.h"

#include <fstream>
#include <iterator>

constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline TextRendering::Font& MakeDejaVuSans(int32_t size)
{
    auto* font = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
    font->Reset();
    auto* texture = Object::Produce<Texture2D>(0, kMemTexture, ObjectCreationMode::Default);
    texture->Reset();
    font->SetTexture(texture);
    font->m_FontSize = size;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    impl.m_FontNames.push_back(core::string("DejaVu Sans", kMemFont));
    std::ifstream in(kDejaVuSansPath, std::ios::binary);
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
        impl.m_FontData.push_back(*it);
    font->AwakeFromLoad(AwakeFromLoadMode::Default);
    return *font;
}
