// Rich-text markup in texts that come from outside (labels, input fields): the text is parsed for
// tags and laid out with a fixed font made in code. Checks that the records are ordered, start
// inside the text and nest (or are all gone), that link ranges lie inside the text, and that the
// layout's arrays stay within their sizes with finite positions, whatever the tags hold.
//
// Input: a settings byte (bit 0 wraps at 60 units, bit 1 keeps overflowing lines under a 40-unit
// height, bit 2 aligns by glyph geometry, bits 3-4 the alignment, bit 5 reads the text as 16-bit
// little-endian units instead of bytes), then the text.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextLayout.h"
#include "Modules/TextRendering/TextMarkup.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cmath>
#include <vector>

namespace TextMarkupFuzz
{
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
}

TextRendering::Font* MakeFixedFont()
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
    font->Reset();
    font->m_FontSize = 10;
    font->m_LineSpacing = 12.0f;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_Ascent = 8.0f;
    impl.m_Descent = -2.0f;
    for (uint32_t code = 32; code < 127; ++code)
    {
        TextRendering::CharacterInfo info;
        info.index = code;
        info.advance = code == ' ' ? 5.0f : 10.0f;
        info.vert = Rectf(1.0f, 8.0f, 7.0f, -10.0f);
        impl.m_CharacterRects.push_back(info);
    }
    impl.m_KerningValues.push_back({{'A', 'V'}, -2.0f});
    font->AwakeFromLoad(AwakeFromLoadMode::Default);
    return font;
}
} // namespace TextMarkupFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextMarkupFuzz;
    using namespace TextRendering;
    StartOnce();
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    std::vector<uint16_t> text;
    while (!input.IsEmpty())
        text.push_back((flags & 32) != 0 ? input.U16() : input.Byte());
    const int32_t length = static_cast<int32_t>(text.size());

    FormatChangeList formats(kMemTempAlloc);
    LinkRangeList links(kMemTempAlloc);
    ParseMarkup(text.data(), length, formats, links);
    int32_t depth = 0;
    for (size_t k = 0; k < formats.size(); ++k)
    {
        FUZZ_CHECK(formats[k].startIndex >= 0 && formats[k].startIndex < length);
        FUZZ_CHECK(formats[k].length >= 0);
        FUZZ_CHECK(k == 0 || formats[k - 1].startIndex <= formats[k].startIndex);
        depth += formats[k].IsClosing() ? -1 : 1;
        FUZZ_CHECK(depth >= 0);
    }
    FUZZ_CHECK(depth == 0);
    for (const LinkRange& link : links)
        FUZZ_CHECK(link.start >= 0 && link.start <= link.end && link.end <= length);

    const size_t objectsBefore = GetLiveObjectCount();
    Font* font = MakeFixedFont();
    TextLayoutSettings settings;
    settings.richText = true;
    settings.widthLimit = (flags & 1) != 0 ? 60.0f : 0.0f;
    settings.heightLimit = (flags & 2) != 0 ? 40.0f : FLT_MAX;
    settings.keepOverflowingLines = (flags & 2) != 0;
    settings.alignByGeometry = (flags & 4) != 0;
    settings.alignment = (flags >> 3) & 3;
    TextLayoutVertexList vertices(kMemTempAlloc);
    {
        TextLayout layout(text.data(), length, *font, settings, vertices, kMemTempAlloc);
        layout.SetUp();
        const bool fitted = layout.Run();
        const size_t carets = layout.GetCaretPositions().size();
        FUZZ_CHECK(carets == static_cast<size_t>(length) + 1);
        FUZZ_CHECK(vertices.size() == carets * 4);
        FUZZ_CHECK(!layout.GetLines().empty());
        for (const Vector2f& caret : layout.GetCaretPositions())
            FUZZ_CHECK(std::isfinite(caret.x) && std::isfinite(caret.y));
        const Rectf bounds = layout.GetBounds();
        FUZZ_CHECK(std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
                   std::isfinite(bounds.height));
        const dynamic_array<Rectf> rectangles =
            GetLinkRectangles(*font, layout.GetCaretPositions().data(), layout.GetAdvances().data(),
                              static_cast<int32_t>(carets), layout.GetLinks(), kMemTempAlloc);
        FUZZ_CHECK(rectangles.size() <= carets * layout.GetLinks().size() + 1);
        if (fitted)
        {
            layout.GatherBySubMesh();
            size_t quads = 0;
            for (const dynamic_array<int32_t>& list : layout.GetSubMeshes())
                quads += list.size();
            FUZZ_CHECK(vertices.size() == quads * 4);
        }
    }
    DestroySingleObject(font);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}
