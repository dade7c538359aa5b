// The rich-text tag parser: a table of tags, each on a text in a given state, accepted or left as
// text with the value it leaves; the tag buffer's limit and the attribute records' bound; links only in
// a layout pass; and tags laid out through the layout pass (bold, sizes, colours) on a fixed font.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VeldtypeTests
{
using QuarnEngine::Color32;
using ScriptRuntime::Ref;
using Veldtype::VLD_FontStyles;
using Veldtype::VLD_FontWeight;
using Veldtype::VLD_SpriteAsset;
using Veldtype::VLD_Text;
using Veldtype::VLD_TextElementType;

namespace
{
// Three times the face's point size of 12, which gives the font scale of 3 used below. Relative
// sizes start from it: +2 gives 38, 2em gives 72 and 50% gives 18.
constexpr float kFontSize = 36.0f;
// The base of the percentages in the table: a width of 50% is 200 and a position of 25% is 100.
constexpr float kMarginWidth = 400.0f;

bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Calls the parser directly, without the layout that normally surrounds it. Text() therefore sets
// up the state a tag reads, Parse() hands over one tag, and the tests look at the members it
// changed.
class TagParserTest : public VeldtypeTest
{
public:
    // Makes a new asset on each call, unlike the font, which Text() keeps for the whole test.
    Ref<VLD_SpriteAsset> Sprites(int32_t count)
    {
        Ref<VLD_SpriteAsset> asset = ScriptRuntime::Cast<VLD_SpriteAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_SpriteAsset>()).Get());
        asset->set_material(MakeMaterial("sprites"));
        asset->m_spriteList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Sprite>>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Veldtype::VLD_Sprite> sprite = ScriptRuntime::New<Veldtype::VLD_Sprite>();
            // Sprite 5 alone answers to the name "x"; the others get filler hashes from 1000 on. A
            // lookup of "x" must therefore give 5, and one of "y" must find nothing.
            sprite->m_nameHash = i == 5 ? Veldtype::VLD_TextUtilities::GetSimpleHash(u"x") : 1000 + i;
            sprite->m_characterCode = 0xE100 + i;
            asset->m_spriteList->Add(sprite);
        }
        m_Assets.push_back(asset);
        return asset;
    }
    // A text in the state a walk starts with: size 36, margin width 400, white, regular weight.
    Ref<VLD_Text> Text()
    {
        // The face values are filled in once, when the font is made; later texts of the same test
        // share it.
        if (m_Font.IsNull())
        {
            m_Font = MakeFont("tags", {{'a', 5.0f, 6.0f}});
            // The em margins are worked out from this width: 2em gives 2 * 3 * 10 / 10 = 6.
            m_Font->get_faceInfo()->m_tabWidth = 10.0f;
            m_Font->get_faceInfo()->m_lineHeight = 14.0f;
            m_Font->get_faceInfo()->m_scale = 1.0f;
        }
        Ref<VLD_Text> text = Add<VLD_Text>("tags");
        // The parser works on the current font, size and colour, which no layout has filled here,
        // so they are set along with the text's own values.
        text->m_fontAsset = text->m_currentFontAsset = m_Font;
        text->m_fontSize = text->m_currentFontSize = kFontSize;
        text->m_isOrthographic = true;
        text->m_fontScale = kFontSize / 12.0f;
        text->m_fontScaleMultiplier = 1.0f;
        text->m_marginWidth = kMarginWidth;
        text->m_currentColor = VLD_Text::s_opaqueWhite;
        // The stacks need their bottom entry before a tag pushes onto them. The font weight test
        // relies on it too: one default plus one push makes an index of 2.
        text->m_colorStack.SetDefault(text->m_currentColor);
        text->m_sizeStack.SetDefault(kFontSize);
        text->m_fontWeightInternal = VLD_FontWeight::Regular;
        text->m_fontWeightStack.SetDefault(VLD_FontWeight::Regular);
        // Emptied first, so that the font's material is entered anew for this text.
        text->m_materialReferenceLookup.clear();
        Veldtype::MaterialReference::AddMaterialReference(m_Font->get_material(), m_Font, text->m_materialReferences,
                                                          text->m_materialReferenceLookup);
        return text;
    }
    // Parses the tag at the start of `units`; the end index through `end`.
    static bool Parse(const Ref<VLD_Text>& text, std::u16string_view units, int32_t* end = nullptr)
    {
        // Widens each UTF-16 unit to a code by itself, without joining surrogate pairs. The tags
        // used here are plain ASCII.
        std::vector<int32_t> codes(units.begin(), units.end());
        // The zero ends the text, so a tag without a '>' such as "<b" meets an end instead of
        // running out of the vector.
        codes.push_back(0);
        int32_t at = 0;
        // Parsing starts at 1, just after the '<'. The position of the closing '>' comes back in
        // `at`.
        const bool accepted = text->ParseTag(codes, 1, at);
        if (end != nullptr)
            *end = at;
        return accepted;
    }

    Ref<Veldtype::VLD_FontAsset> m_Font;
};

// One row of the table. `prepare` changes the fresh text before parsing and `check` looks at it
// afterwards, for rejected tags as well as accepted ones.
struct TagCase
{
    const char16_t* tag;
    bool accepted;
    std::function<void(VLD_Text&)> prepare;
    std::function<void(VLD_Text&)> check;
};
} // namespace

TEST_F(TagParserTest, EachTagIsAcceptedOrLeftAsTextWithTheValueItLeaves)
{
    // Shared by the rows that need sprites. Its ten entries make index 3 valid, while 99 and an
    // animation starting at 12 are out of range.
    Ref<VLD_SpriteAsset> tenSprites = Sprites(10);
    const auto none = [](VLD_Text&) {};
    // Bold is kept twice, as a style flag and as a weight, and both must agree. The same check
    // serves for <b>, for a weight of 700 and for a </b> that must change nothing.
    const auto bold = [](VLD_Text& t) {
        EXPECT_TRUE(HasStyle(t.m_fontStyleInternal, VLD_FontStyles::Bold));
        EXPECT_EQ(t.m_fontWeightInternal, VLD_FontWeight::Bold);
    };
    // The expected colour is captured by value, because the returned check runs long after this
    // call has ended.
    const auto color = [](Color32 expected) {
        return [expected](VLD_Text& t) { EXPECT_TRUE(SameColor(t.m_currentColor, expected)); };
    };
    const auto size = [](float expected) { return [expected](VLD_Text& t) { EXPECT_FLOAT_EQ(t.m_currentFontSize, expected); }; };
    const auto withSprites = [tenSprites](VLD_Text& t) { t.m_spriteAsset = tenSprites; };
    const auto sprite = [](int32_t index, bool tint) {
        // For an animation such as "2,4,5" the index expected is its first frame, 2.
        return [index, tint](VLD_Text& t) {
            EXPECT_EQ(t.m_spriteIndex, index);
            EXPECT_EQ(t.m_tintSprite, tint);
            EXPECT_EQ(t.m_textElementType, VLD_TextElementType::Sprite);
        };
    };
    // Tag names are matched without regard to case, but values are not: <B> passes while the
    // colour "Red" and the alignment "Center" are refused. An unknown opening tag such as <a>
    // stays text, whereas </a> is accepted.
    const std::vector<TagCase> cases = {
        {u"<b>", true, none, bold},
        {u"<B>", true, none, bold},
        {u"<Bold>", false, none, none},
        {u"<color=#F00>", true, none, color({255, 0, 0, 255})},
        {u"<color=\"#F00\">", false, none, none},
        {u"<color=Red>", false, none, none},
        {u"<color=red>", true, none, color({255, 0, 0, 255})},
        {u"<#00FF0080>", true, none, color({0, 255, 0, 128})},
        {u"<size=+2>", true, none, size(38.0f)},
        {u"<size=-6>", true, none, size(30.0f)},
        {u"<size=2em>", true, none, size(72.0f)},
        {u"<size=50%>", true, none, size(18.0f)},
        {u"<size=20>", true, none, size(20.0f)},
        {u"<size>", false, none, none},
        {u"<width=50%>", true, none, [](VLD_Text& t) { EXPECT_FLOAT_EQ(t.m_width, 200.0f); }},
        {u"<width=2em>", false, none, none},
        {u"<margin=-5>", true, [](VLD_Text& t) { t.m_marginLeft = t.m_marginRight = 9.0f; },
         [](VLD_Text& t) {
             // The 9s set beforehand prove that a negative margin is accepted and writes 0 to both
             // sides, rather than leaving the old values.
             EXPECT_EQ(t.m_marginLeft, 0.0f);
             EXPECT_EQ(t.m_marginRight, 0.0f);
         }},
        {u"<margin-left=2em>", true, none,
         [](VLD_Text& t) { EXPECT_FLOAT_EQ(t.m_marginLeft, 2.0f * (kFontSize / 12.0f) * 10.0f / 10.0f); }},
        {u"<alpha=#80>", true, none, [](VLD_Text& t) { EXPECT_EQ(t.m_currentColor.a, 128); }},
        {u"<alpha=#8>", false, none, none},
        {u"</b>", true,
         [](VLD_Text& t) {
             // The text's own style is bold here, so the closing tag must not take the boldness
             // away.
             t.m_fontStyle = VLD_FontStyles::Bold;
             t.m_fontStyleInternal = VLD_FontStyles::Bold;
             t.m_fontWeightInternal = VLD_FontWeight::Bold;
         },
         bold},
        {u"</i>", true,
         [](VLD_Text& t) {
             // The same arrangement as for bold, with the opposite result: </i> clears italic even
             // though the text's own style has it.
             t.m_fontStyle = VLD_FontStyles::Italic;
             t.m_fontStyleInternal = VLD_FontStyles::Italic;
         },
         [](VLD_Text& t) { EXPECT_FALSE(HasStyle(t.m_fontStyleInternal, VLD_FontStyles::Italic)); }},
        {u"<font-weight=700>", true, none, bold},
        {u"<font-weight=750>", true,
         [](VLD_Text& t) { t.m_fontStyleInternal = VLD_FontStyles::Bold; },
         [](VLD_Text& t) {
             // 750 is no known weight, yet the tag is accepted. The bold flag goes, the weight
             // stays regular, and the kept weight is pushed all the same.
             EXPECT_FALSE(HasStyle(t.m_fontStyleInternal, VLD_FontStyles::Bold));
             EXPECT_EQ(t.m_fontWeightInternal, VLD_FontWeight::Regular);
             EXPECT_EQ(t.m_fontWeightStack.Index(), 2) << "the kept weight is pushed";
         }},
        {u"<sprite=99>", false, withSprites, none},
        {u"<sprite=3>", true, withSprites, sprite(3, false)},
        {u"<sprite index=2>", true, withSprites, sprite(2, false)},
        {u"<sprite name=\"x\" index=2>", true, withSprites, sprite(2, false)},
        {u"<sprite name=\"x\">", true, withSprites, sprite(5, false)},
        {u"<sprite name=\"y\">", false, withSprites, none},
        {u"<sprite=1 tint>", true, withSprites, sprite(1, true)},
        {u"<sprite=1 tint=0>", true, withSprites, sprite(1, false)},
        {u"<sprite  index=1>", false, withSprites, none},
        {u"<sprite anim=\"12,0,5\">", false, withSprites, none},
        {u"<sprite anim=\"2,4,5\">", true, withSprites, sprite(2, false)},
        {u"<sprite=1 size=3>", false, withSprites, none},
        {u"<link=\"id\">", true, none, [](VLD_Text& t) { EXPECT_EQ(t.m_textInfo, nullptr) << "no record outside a layout"; }},
        {u"<page>", true, none,
         [](VLD_Text& t) {
             // The tag is accepted and swallowed, but in this state it starts no new page.
             EXPECT_EQ(t.m_pageNumber, 0);
             EXPECT_FALSE(t.m_isNewPage);
         }},
        {u"<noparse>", true, none, [](VLD_Text& t) { EXPECT_TRUE(t.m_tagNoParsing); }},
        {u"<b>", false, [](VLD_Text& t) { t.m_tagNoParsing = true; },
         [](VLD_Text& t) { EXPECT_FALSE(HasStyle(t.m_fontStyleInternal, VLD_FontStyles::Bold)); }},
        {u"</NOPARSE>", true, [](VLD_Text& t) { t.m_tagNoParsing = true; },
         [](VLD_Text& t) { EXPECT_FALSE(t.m_tagNoParsing); }},
        {u"<align=center>", true, none,
         [](VLD_Text& t) { EXPECT_EQ(static_cast<int32_t>(t.m_lineAlignment), 514); }},
        {u"<align=Center>", false, none, none},
        {u"<u color=#FF000080>", true, none,
         [](VLD_Text& t) {
             // The tag's colour goes to the underline with its alpha, hexadecimal 80 being 128,
             // and the style is switched on as well.
             EXPECT_TRUE(SameColor(t.m_underlineColor, {255, 0, 0, 128}));
             EXPECT_TRUE(HasStyle(t.m_fontStyleInternal, VLD_FontStyles::Underline));
         }},
        {u"<cspace=50%>", false, none, none},
        {u"<pos=25%>", true, none, [](VLD_Text& t) { EXPECT_FLOAT_EQ(t.m_xAdvance, 100.0f); }},
        {u"<line-height=0>", false, none, none},
        {u"<rotate=90>", true, none, [](VLD_Text& t) { EXPECT_TRUE(t.m_isFxMatrixSet); }},
        {u"<a>", false, none, none},
        {u"</a>", true, none, none},
        {u"<b", false, none, none},
        {u"<b<i>", false, none, none},
    };
    for (const TagCase& row : cases)
    {
        SCOPED_TRACE(std::string(row.tag, row.tag + std::char_traits<char16_t>::length(row.tag)));
        // A new text for each row, so that no row sees the styles, stacks or flags another one
        // left.
        Ref<VLD_Text> text = Text();
        row.prepare(*text);
        int32_t end = -1;
        EXPECT_EQ(Parse(text, row.tag, &end), row.accepted);
        const int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(row.tag));
        // The end index is tested for accepted tags alone; for a rejected one the table promises
        // nothing about it.
        if (row.accepted)
            EXPECT_EQ(end, length - 1) << "an accepted tag ends at its '>'";
        row.check(*text);
    }
}

TEST_F(TagParserTest, TheTagBufferHolds127UnitsAndTheRecordsEightAttributes)
{
    Ref<VLD_Text> text = Text();
    // A number padded with zeros up to the limit.
    const auto padded = [](int32_t inside) {
        // Without its '<' this start holds 15 units, so `inside` must not be below 15, or the
        // unsigned subtraction would wrap around.
        std::u16string tag = u"<font-weight=400";
        // For 127 this appends 127 - 15 = 112 zeros, which leaves 127 units between the brackets.
        tag.append(static_cast<size_t>(inside) - (tag.size() - 1), u'0');
        return tag + u">";
    };
    int32_t end = 0;
    EXPECT_TRUE(Parse(text, padded(127), &end));
    // The '<' is at 0 and the 127 units at 1 to 127, so the '>' is at 128.
    EXPECT_EQ(end, 128);
    // One unit more and the tag is refused as a whole, not cut short.
    EXPECT_FALSE(Parse(text, padded(128)));

    EXPECT_TRUE(Parse(text, u"<td a=1 b=2 c=3 d=4 e=5 f=6 g=7>")) << "eight records: the name and seven attributes";
    // The eighth attribute needs a ninth record. This limit shows itself as an exception that
    // leaves the parser, unlike the limit on length, which makes it return false.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Parse(text, u"<td a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>"); }).className,
              "IndexOutOfRangeException");
}

// The same two tags are parsed in three states. They are accepted each time, but a record appears
// just when the text is being parsed for layout and not merely measured.
TEST_F(TagParserTest, LinksAreRecordedOnlyInTheLayoutPass)
{
    Ref<VLD_Text> text = Text();
    // Text() leaves this null, and the link count is read from it below.
    text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>();
    ASSERT_TRUE(Parse(text, u"<link=\"next\">"));
    ASSERT_TRUE(Parse(text, u"</link>"));
    EXPECT_EQ(text->m_textInfo->linkCount, 0) << "the set-up pass leaves no record";

    // With both flags set the parser is in a measuring run, which must not add links a second
    // time.
    text->m_isParsingText = true;
    text->m_isCalculatingPreferredValues = true;
    ASSERT_TRUE(Parse(text, u"<link=\"next\">"));
    ASSERT_TRUE(Parse(text, u"</link>"));
    EXPECT_EQ(text->m_textInfo->linkCount, 0) << "measuring leaves no record";

    text->m_isCalculatingPreferredValues = false;
    // The opening tag stores the current character count as the link's first character.
    text->m_characterCount = 3;
    ASSERT_TRUE(Parse(text, u"<link=\"next\">"));
    // The closing tag takes the difference as the length: 7 - 3 = 4 characters.
    text->m_characterCount = 7;
    ASSERT_TRUE(Parse(text, u"</link>"));
    ASSERT_EQ(text->m_textInfo->linkCount, 1);
    const Veldtype::VLD_LinkInfo& link = text->m_textInfo->linkInfo[0];
    EXPECT_EQ(link.linkTextFirstCharacterIndex, 3);
    EXPECT_EQ(link.linkTextLength, 4);
    EXPECT_TRUE(link.GetLinkId() == u"next");
    // Position in the source text: '<' at 0, "link" at 1 to 4, '=' at 5 and the quote at 6, so the
    // id begins at 7.
    EXPECT_EQ(link.linkIdFirstCharacterIndex, 1 + 6);
    // The hash covers the id without its quotes.
    EXPECT_EQ(link.hashCode, Veldtype::VLD_TextUtilities::GetSimpleHash(u"next"));
}
} // namespace VeldtypeTests
