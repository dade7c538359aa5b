// A game text from outside (a level file's label, a localised string) with rich-text tags, set on a
// text of a fixed font made in code with a small sprite asset, converted, set up, laid out and
// measured; and the tag parser run at every '<' of the converted buffer, in the set-up and the layout
// state. Checks that nothing crashes, hangs or reads outside the buffer; that the only error raised is
// the index error of a tag with too many attributes; that an accepted tag ends at a '>' after its '<'
// and a refused one leaves the end at its start or at its '>'; that there are no more character records
// than code points; and that every link record covers characters of the text.
//
// Input: the text as UTF-8.
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <string>

namespace RichTextTagFuzz
{
using ScriptRuntime::Ref;
using Veldtype::VLD_Text;

// Every printable ASCII character 5 wide advancing 6, at point size 12.
Ref<Veldtype::VLD_FontAsset> MakeFont()
{
    Ref<Veldtype::VLD_FontAsset> font = ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get());
    Ref<Veldtype::VLD_FaceInfo> face = ScriptRuntime::New<Veldtype::VLD_FaceInfo>();
    face->m_pointSize = 12.0f;
    face->m_scale = 1.0f;
    face->m_ascender = 10.0f;
    face->m_descender = -2.0f;
    face->m_lineHeight = 14.0f;
    face->m_tabWidth = 10.0f;
    face->m_subSize = 0.5f;
    face->m_atlasWidth = 256.0f;
    face->m_atlasHeight = 256.0f;
    font->SetFaceInfo(face);
    font->set_material(ScriptRuntime::New<QuarnEngine::Material>(Ref<QuarnEngine::Shader>()));
    font->m_glyphList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Glyph>>();
    for (int32_t code = 32; code < 127; ++code)
    {
        Ref<Veldtype::VLD_Glyph> glyph = ScriptRuntime::New<Veldtype::VLD_Glyph>();
        glyph->m_id = code;
        glyph->m_width = 5.0f;
        glyph->m_height = 10.0f;
        glyph->m_yOffset = 8.0f;
        glyph->m_xAdvance = 6.0f;
        font->m_glyphList->Add(glyph);
    }
    return font;
}

Ref<Veldtype::VLD_SpriteAsset> MakeSprites()
{
    Ref<Veldtype::VLD_SpriteAsset> asset = ScriptRuntime::Cast<Veldtype::VLD_SpriteAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_SpriteAsset>()).Get());
    asset->set_material(ScriptRuntime::New<QuarnEngine::Material>(Ref<QuarnEngine::Shader>()));
    asset->m_spriteList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Sprite>>();
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<Veldtype::VLD_Sprite> sprite = ScriptRuntime::New<Veldtype::VLD_Sprite>();
        sprite->m_width = sprite->m_height = 16.0f;
        sprite->m_xAdvance = 16.0f;
        sprite->m_nameHash = Veldtype::VLD_TextUtilities::GetSimpleHash(i == 0 ? u"a" : i == 1 ? u"b" : u"c");
        sprite->m_characterCode = 0x2600 + i;
        asset->m_spriteList->Add(sprite);
    }
    return asset;
}

VLD_Text& Text()
{
    static Ref<VLD_Text> s_text = [] {
        Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("fuzz"));
        Ref<VLD_Text> text = holder->AddComponent<VLD_Text>();
        text->m_fontAsset = MakeFont();
        text->m_sharedMaterial = text->m_fontAsset->get_material();
        text->m_spriteAsset = MakeSprites();
        text->m_fontSize = 12.0f;
        text->m_marginWidth = 120.0f;
        text->m_marginHeight = 100.0f;
        text->m_enableWordWrapping = true;
        return text;
    }();
    return *s_text;
}

// Every '<' of the buffer through the parser in the walk state given.
void ParseEveryTag(VLD_Text& text, bool layout)
{
    const std::vector<int32_t> codes = text.m_charBuffer;
    text.m_isParsingText = layout;
    for (int32_t i = 0; i < static_cast<int32_t>(codes.size()) && codes[static_cast<size_t>(i)] != 0; ++i)
    {
        if (codes[static_cast<size_t>(i)] != u'<')
            continue;
        int32_t end = -1;
        const bool accepted = text.ParseTag(codes, i + 1, end);
        if (accepted)
            FUZZ_CHECK(end > i && end < static_cast<int32_t>(codes.size()) && codes[static_cast<size_t>(end)] == u'>');
        else
            FUZZ_CHECK(end == i + 1 || (end > i && codes[static_cast<size_t>(end)] == u'>'));
        text.m_textElementType = Veldtype::VLD_TextElementType::Character;
    }
    text.m_isParsingText = false;
}
} // namespace RichTextTagFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RichTextTagFuzz;
    static const bool s_started = [] {
        GameFuzzSupport::StartGameScripts();
        return true;
    }();
    (void)s_started;
    LogCapture log;
    VLD_Text& text = Text();
    const std::string input(reinterpret_cast<const char*>(data), size);
    text.SetTextDirect(System::String::FromUtf8(input));
    // A tag of more than eight attributes is the index error, and the only error a text may raise.
    try
    {
        text.ConvertInputToCodePoints();
        text.BuildTextGeometry();
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::IndexOutOfRangeException>());
        return 0;
    }
    const int32_t codes = static_cast<int32_t>(text.m_charBuffer.size());
    if (text.m_textInfo != nullptr)
    {
        const Veldtype::VLD_TextInfo& info = *text.m_textInfo;
        FUZZ_CHECK(info.characterCount <= codes);
        for (int32_t l = 0; l < info.linkCount; ++l)
        {
            const Veldtype::VLD_LinkInfo& link = info.linkInfo[static_cast<size_t>(l)];
            FUZZ_CHECK(link.linkTextFirstCharacterIndex >= 0 && link.linkTextLength >= 0);
            FUZZ_CHECK(link.linkTextFirstCharacterIndex + link.linkTextLength <= info.characterCount);
        }
    }
    try
    {
        text.GetPreferredValues();
        ParseEveryTag(text, false);
        ParseEveryTag(text, true);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::IndexOutOfRangeException>());
        text.m_isParsingText = false;
    }
    return 0;
}
