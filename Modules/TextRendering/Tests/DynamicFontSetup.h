#pragma once
// Test support: a reset font made a dynamic font the way a loaded one is, from its size, family names
// and embedded font file, with the atlas texture (and the material) it draws into, then awakened.
// The caller owns the objects. Main thread.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>
#include <string>
#include <vector>

struct DynamicFontSettings
{
    int32_t size = 16;
    std::vector<std::string> names{"DejaVu Sans"};
    // The font file embedded in the font; none: the font finds its face through its names.
    std::vector<uint8_t> bytes{};
    int32_t renderingMode = 0;
    Material* material = nullptr;
};

inline TextRendering::Font& AwakeAsDynamicFont(TextRendering::Font& font, Texture2D& atlas,
                                               const DynamicFontSettings& settings)
{
    font.m_FontSize = settings.size;
    TextRendering::FontImpl& impl = font.GetImpl();
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    impl.m_FontRenderingMode = settings.renderingMode;
    for (const std::string& name : settings.names)
        impl.m_FontNames.push_back(core::string(name.c_str(), kMemFont));
    for (uint8_t byte : settings.bytes)
        impl.m_FontData.push_back(static_cast<char>(byte));
    font.SetTexture(&atlas);
    if (settings.material != nullptr)
        font.SetMaterial(settings.material);
    font.AwakeFromLoad(AwakeFromLoadMode::Default);
    return font;
}
