// A text's input forms and what each puts in the code-point buffer: escapes, surrogates, the line-break
// and style tags, the formatted setter's numbers, the buffer's growth and the bad-input errors.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_Text;
using Veldtype::VLD_TextInputSource;

namespace
{
// Stops at the first 0, since the buffer can be longer than its text: for "12345678" it has 16
// entries, and only the eight before the terminator are the text.
std::vector<int32_t> Entries(const VLD_Text& text)
{
    std::vector<int32_t> entries;
    for (int32_t code : text.m_charBuffer)
    {
        if (code == 0)
            break;
        entries.push_back(code);
    }
    return entries;
}

// Widens each UTF-16 unit to one entry and joins no surrogates, so a case that expects a joined
// pair has to give the code point as a number, such as 128512.
std::vector<int32_t> Codes(std::u16string_view units)
{
    return std::vector<int32_t>(units.begin(), units.end());
}

Ref<System::String> U(std::u16string_view units)
{
    return Ref<System::String>(ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size())));
}

// One array element for each unit; an empty view gives an array of length 0, which differs from
// the null array the growth test also passes.
Ref<System::Array<char16_t>> UnitsOf(std::u16string_view units)
{
    Ref<System::Array<char16_t>> array = System::Array<char16_t>::New(static_cast<int32_t>(units.size()));
    std::copy(units.begin(), units.end(), array->begin());
    return array;
}

// Copies m_inputCharArrayLength units and no more, so whatever a longer earlier format left
// further on in the array plays no part.
std::u16string Formatted(const VLD_Text& text)
{
    return std::u16string(text.m_inputCharArray.data(), static_cast<size_t>(text.m_inputCharArrayLength));
}

template <class T> Ref<T> CreateAsset()
{
    return ScriptRuntime::Cast<T>(QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>()).Get());
}

class TextInputTest : public VeldtypeTest
{
public:
    // The settings and the style sheet are reached through static setters and would outlast the
    // test, so both are dropped before the base class tears down.
    void TearDown() override
    {
        Veldtype::VLD_Settings::SetInstance(nullptr);
        Veldtype::VLD_StyleSheet::ResetInstance();
        VeldtypeTest::TearDown();
    }
    // A stored text converted as a loaded component's.
    static void Stored(VLD_Text& text, std::u16string_view units)
    {
        // Writes the field rather than calling set_text, then names the source itself. The source
        // decides the escape rules: a stored "a\nb" written with a backslash becomes three codes,
        // while the same text set as a property stays four.
        text.m_text = U(units);
        text.m_inputSource = VLD_TextInputSource::SerializedText;
        text.ConvertInputToCodePoints();
    }
    // Each row is a style's name, opening definition and closing definition. The sheet instance is
    // reset after the new settings are in place, so a sheet obtained earlier does not stand in for
    // this one.
    void UseStyles(std::initializer_list<std::array<const char*, 3>> styles)
    {
        Ref<Veldtype::VLD_Settings> settings = CreateAsset<Veldtype::VLD_Settings>();
        Ref<Veldtype::VLD_StyleSheet> sheet = CreateAsset<Veldtype::VLD_StyleSheet>();
        for (const auto& row : styles)
        {
            Ref<Veldtype::VLD_Style> style = ScriptRuntime::New<Veldtype::VLD_Style>();
            style->m_name = S(row[0]);
            style->m_openingDefinition = S(row[1]);
            style->m_closingDefinition = S(row[2]);
            sheet->m_styleList->Add(style);
        }
        settings->m_defaultStyleSheet = sheet;
        Veldtype::VLD_Settings::SetInstance(settings);
        Veldtype::VLD_StyleSheet::ResetInstance();
    }
};
} // namespace

TEST_F(TextInputTest, EachSourcePathResolvesEscapesSurrogatesAndTagsByItsOwnRules)
{
    using Apply = std::function<void(VLD_Text&)>;
    // The returned lambda copies the view and not the characters. That holds because the cases
    // pass string literals, which live as long as the program.
    const auto text = [](std::u16string_view units) { return [units](VLD_Text& t) { t.set_text(U(units)); t.ConvertInputToCodePoints(); }; };
    const auto stored = [](std::u16string_view units) { return [units](VLD_Text& t) { Stored(t, units); }; };
    const struct
    {
        const char* name;
        bool richText;
        bool controlCharacters;
        Apply apply;
        // What Entries must return, that is the codes before the terminator. For "\\n" with a
        // doubled backslash the pair becomes one backslash and the n stays a letter, so no line
        // feed appears.
        std::vector<int32_t> expected;
    } cases[] = {
        {"stored control escape", true, true, stored(u"a\\nb"), {'a', 10, 'b'}},
        {"stored escapes off", true, false, stored(u"a\\nb"), Codes(u"a\\nb")},
        {"text property keeps escapes", true, true, text(u"a\\nb"), Codes(u"a\\nb")},
        {"direct keeps escapes", true, true, [](VLD_Text& t) { t.SetTextDirect(U(u"a\\nb")); }, Codes(u"a\\nb")},
        {"four-digit escape", true, true, stored(u"\\u0041"), {65}},
        {"four-digit escape without control characters", true, false, stored(u"\\u0041"), {65}},
        {"eight-digit escape", true, true, stored(u"\\U0001F600"), {128512}},
        {"cut-off escape", true, true, stored(u"\\u004"), Codes(u"\\u004")},
        {"doubled backslash", true, true, stored(u"\\\\n"), {'\\', 'n'}},
        {"surrogate pair", true, true, text(u"x\U0001F600"), {'x', 128512}},
        {"lone high surrogate at the end", true, true, text(u"x\xD83D"), {'x', 0xD83D}},
        {"line-break tag", true, true, text(u"a<br>b<BR>"), {'a', 10, 'b', 10}},
        {"line-break tag in mixed case", true, true, text(u"<bR>"), {10}},
        {"line-break tag with rich text off", false, true, text(u"a<br>"), Codes(u"a<br>")},
        {"line-break tag in a UTF-16 array", false, true, [](VLD_Text& t) { t.SetCharacters(UnitsOf(u"<br>x")); }, {10, 'x'}},
        {"array range escape", true, false,
         [](VLD_Text& t) { t.SetCharacters(UnitsOf(u"abcd\\nx"), 4, 3); }, {10, 'x'}},
        {"array pairs stay apart", true, true,
         [](VLD_Text& t) { t.SetCharacters(UnitsOf(u"\U0001F600")); }, {0xD83D, 0xDE00}},
        {"code points", true, true,
         [](VLD_Text& t) {
             // Code points arrive already joined, so 128512 passes as one entry; the backslash and
             // the t after it are still read as an escape and become the single code 9.
             Ref<System::Array<int32_t>> codes = System::Array<int32_t>::New(3);
             (*codes)[0] = 128512;
             (*codes)[1] = '\\';
             (*codes)[2] = 't';
             t.SetCodePoints(codes, 0, 3);
         },
         {128512, 9}},
        {"builder", true, true,
         [](VLD_Text& t) {
             // The capacity of 2 is less than the three units of the first append, so the builder
             // has to grow before it is read. Escapes and the line-break tag are both resolved on
             // this path.
             Ref<System::Text::StringBuilder> builder = ScriptRuntime::New<System::Text::StringBuilder>(2);
             builder->AppendUtf16(u"a\\n");
             builder->AppendUtf16(u"\\u0042<br>");
             t.SetTextFromBuilder(builder);
         },
         {'a', 10, 'B', 10}},
        {"null text", true, true, [](VLD_Text& t) { Stored(t, {}); t.m_text = nullptr; t.ConvertInputToCodePoints(); }, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new component for each case, so no buffer, flag or source carries over from the one
        // before.
        Ref<VLD_Text> t = Add<VLD_Text>("input");
        t->m_isRichText = c.richText;
        t->m_parseControlCharacters = c.controlCharacters;
        c.apply(*t);
        EXPECT_EQ(Entries(*t), c.expected);
        // A pending conversion is accepted only when the source is CharacterArray, the source that
        // SetTextDirect leaves behind after filling the buffer itself.
        EXPECT_FALSE(t->m_inputParsingRequired && t->m_inputSource != VLD_TextInputSource::CharacterArray);
    }
}

TEST_F(TextInputTest, TheBufferGrowsInPowersOfTwoAndEmptyArraysChangeNothing)
{
    Ref<VLD_Text> text = Add<VLD_Text>("growth");
    // Seven characters and the terminator make exactly 8 entries, so this size needs no further
    // doubling.
    text->SetTextDirect(S("1234567"));
    EXPECT_EQ(text->m_charBuffer.size(), 8u);
    text->SetTextDirect(S("12345678"));
    EXPECT_EQ(text->m_charBuffer.size(), 16u) << "the terminator needs a ninth entry";
    EXPECT_EQ(text->m_charBuffer[8], 0);

    // Both flags are cleared first, so the checks below see just what the three empty calls would
    // have set.
    text->ClearDirty();
    text->m_inputParsingRequired = false;
    // Three ways of giving nothing: an array of length 0, a null array, and a range of length 0
    // inside an array that has characters.
    text->SetCharacters(UnitsOf(u""));
    text->SetCharacters(nullptr);
    text->SetCharacters(UnitsOf(u"xy"), 1, 0);
    EXPECT_EQ(Entries(*text), Codes(u"12345678"));
    EXPECT_FALSE(text->IsVerticesDirty());
    EXPECT_FALSE(text->m_inputParsingRequired);

    // Start 1 plus length 2 reaches 3 in an array of 2 units. The error has to come before the
    // buffer is touched, as the next check shows.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { text->SetCharacters(UnitsOf(u"xy"), 1, 2); }).className, "IndexOutOfRangeException");
    EXPECT_EQ(Entries(*text), Codes(u"12345678"));
}

// The cases share one text, so each also shows that nothing is left from the one before. In "{0:2}
// {1}" the precision 2 stays in force for the second number, which gives 2.25; an argument number
// without an argument, as in "x{5}y", writes nothing.
TEST_F(TextInputTest, FormattedTextWritesNumbersWithCarriedPrecision)
{
    Ref<VLD_Text> text = Add<VLD_Text>("format");
    const struct
    {
        const char16_t* format;
        float a;
        float b;
        const char16_t* written;
    } cases[] = {
        {u"{0:2} {1}", 1.5f, 2.25f, u"1.50 2.25"},
        {u"x{5}y", 1.0f, 2.0f, u"xy"},
        {u"{0}", 2.6f, 0.0f, u"3"},
        {u"{0:1}", -0.04f, 0.0f, u"-0.0"},
        {u"{1:3}", 0.0f, 12.3456f, u"12.346"},
        {u"{0}", 3e10f, 0.0f, u"2147483647"},
        {u"", 1.0f, 1.0f, u""},
    };
    for (const auto& c : cases)
    {
        // Narrows each unit to a char for the trace, which keeps the text readable because the
        // expected strings are ASCII.
        SCOPED_TRACE(std::string(c.written, c.written + std::char_traits<char16_t>::length(c.written)));
        text->SetFormattedText(U(c.format), c.a, c.b);
        EXPECT_EQ(Formatted(*text), c.written);
        EXPECT_EQ(text->m_inputSource, VLD_TextInputSource::FormattedText);
        // The setter writes the characters and leaves the conversion pending; the code-point
        // buffer follows when ConvertInputToCodePoints runs.
        EXPECT_TRUE(text->m_inputParsingRequired);
        text->ConvertInputToCodePoints();
        EXPECT_EQ(Entries(*text), Codes(c.written)) << "an empty format leaves no earlier text";
    }
    text->SetFormattedText(U(u"{2}"), 1.0f);
    EXPECT_EQ(Formatted(*text), u"255") << "arguments not given are 255";
}

TEST_F(TextInputTest, BadFormatsRaiseErrorsAndLeaveTheBufferAsItWas)
{
    // The known text "kept" is put in first, so that a call that fails halfway would show in the
    // source, the length or the buffer.
    Ref<VLD_Text> text = Add<VLD_Text>("bad format");
    text->SetTextDirect(S("kept"));
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { text->SetFormattedText(nullptr, 1.0f); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { text->SetFormattedText(U(u"{0"), 1.0f); }).className, "IndexOutOfRangeException");
    // '/' is the character just before '0', so it tests the lower edge of the precision digits.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { text->SetFormattedText(U(u"{0:/}"), 1.0f); }).className, "IndexOutOfRangeException");
    // 256 units is one more than fits; the last check of the test takes the other side of the
    // limit with 255.
    const std::u16string tooLong(256, u'x');
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { text->SetFormattedText(U(tooLong), 1.0f); }).className, "IndexOutOfRangeException");
    // All three are as SetTextDirect left them, so a failing format must raise before it switches
    // the source or records a length.
    EXPECT_EQ(text->m_inputSource, VLD_TextInputSource::CharacterArray);
    EXPECT_EQ(text->m_inputCharArrayLength, 0);
    EXPECT_EQ(Entries(*text), Codes(u"kept"));
    text->SetFormattedText(U(std::u16string(255, u'y')), 1.0f);
    EXPECT_EQ(text->m_inputCharArrayLength, 255) << "255 units fit";
}

TEST_F(TextInputTest, StylesExpandFromTheSheetNestedAndBounded)
{
    // Wrap opens Title inside its own opening, so "<style=Wrap>x</style>" gives "[<b>x</b>": the
    // one closing tag ends the inner Title. A second closing tag ends Wrap and adds the "]". Loop
    // names itself and would expand without end if nesting had no bound.
    UseStyles({{"Title", "<b>", "</b>"},
               {"Wrap", "[<style=Title>", "</style>]"},
               {"Loop", "<style=Loop>", ""}});
    const struct
    {
        const char16_t* source;
        const char16_t* expected;
    } cases[] = {
        {u"<style=Title>x</style>", u"<b>x</b>"},
        {u"<STYLE=\"Title\">x</Style>", u"<b>x</b>"},
        {u"<style=Wrap>x</style>", u"[<b>x</b>"},
        {u"<style=Wrap>x</style></style>", u"[<b>x</b>]"},
        {u"<style=None>x", u"<style=None>x"},
        {u"<style=Title", u"<style=Title"},
        {u"</style>x", u"x"},
        {u"a<br>b", u"a\nb"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source)));
        Ref<VLD_Text> text = Add<VLD_Text>("styled");
        text->set_text(U(c.source));
        text->ConvertInputToCodePoints();
        EXPECT_EQ(Entries(*text), Codes(c.expected));
    }
    // Each expansion of Loop yields the same tag again, so this returns only because the nesting
    // is bounded.
    Ref<VLD_Text> looping = Add<VLD_Text>("looping");
    looping->set_text(U(u"<style=Loop>"));
    looping->ConvertInputToCodePoints();
    EXPECT_EQ(Entries(*looping), Codes(u"<style=Loop>")) << "the nesting bound leaves the innermost tag as text";
}

TEST_F(TextInputTest, UpdatingWithoutRenderingRestoresTheRenderMode)
{
    Ref<VLD_Text> text = Add<VLD_Text>("silent");
    // The new string is stored and its conversion left pending; the render mode must read Render
    // again afterwards, or later updates would stay silent.
    text->UpdateTextWithoutRendering(S("abc"));
    EXPECT_EQ(text->m_text->View(), u"abc");
    EXPECT_TRUE(text->m_inputParsingRequired);
    EXPECT_EQ(text->m_renderMode, Veldtype::VLD_TextRenderFlags::Render);
}
} // namespace VeldtypeTests
