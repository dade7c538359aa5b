// Font files embedded in dynamic fonts: the bytes come from outside and are opened with FreeType as
// the font's face; a text is then cached into the font's atlas at a size, style and rendering mode
// the input picks, and looked up. Checks that nothing crashes or touches freed memory, that every
// cached glyph's texture rectangle lies inside the atlas, and that no object is left behind.
//
// Input: a size byte, a style byte, a rendering-mode byte, then the font file.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "StandIns/CoreText/CoreText.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cmath>

namespace FontFileFuzz
{
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    static GfxDeviceNull s_Device;
    SetGfxDevice(&s_Device);
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    // Only the embedded face serves: no installed fonts, so runs do not depend on the host.
    CoreText::SetFontFolders({"/nonexistent/fonts"});
}
} // namespace FontFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FontFileFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    FuzzInput input(data, size);
    const int32_t fontSize = 1 + static_cast<int32_t>(input.Below(64));
    const int32_t style = static_cast<int32_t>(input.Below(4));
    const int32_t mode = static_cast<int32_t>(input.Below(5));

    TextRendering::Font* font = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
    font->Reset();
    Texture2D* texture = Object::Produce<Texture2D>(0, kMemTexture, ObjectCreationMode::Default);
    texture->Reset();
    font->SetTexture(texture);
    font->m_FontSize = fontSize;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    impl.m_FontRenderingMode = mode;
    impl.m_FontNames.push_back(core::string("Fuzzed", kMemFont));
    while (!input.IsEmpty())
        impl.m_FontData.push_back(static_cast<char>(input.Byte()));
    font->AwakeFromLoad(AwakeFromLoadMode::Default);

    const uint16_t text[] = {'A', 'g', '-', 0xE9, 0x4E2D, ' ', '\n', 0xFFFF};
    impl.CacheFontForText(text, 8, 0, style, 1.0f);
    for (const TextRendering::CharacterInfo& info : impl.m_CharacterRects)
    {
        FUZZ_CHECK(std::isfinite(info.uv.x) && std::isfinite(info.uv.y));
        FUZZ_CHECK(info.uv.x >= 0.0f && info.uv.x + info.uv.width <= 1.0f + 1e-6f);
        FUZZ_CHECK(info.uv.y <= 1.0f + 1e-6f && info.uv.y + info.uv.height >= -1e-6f);
    }
    font->GetCharacterIndexAtWidth(text, 8, 0, style, 50.0f);

    DestroySingleObject(font);
    DestroySingleObject(texture);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}
