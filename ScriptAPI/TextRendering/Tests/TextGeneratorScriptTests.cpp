// TextGenerator from script code over the text rendering module: a population gives the native
// generator's vertices, characters and lines, generates once for an unchanged string and settings,
// the list copies keep a list's array when it is long enough (size and version set), null lists and
// a generator without its native raise, a populate without font leaves the count 0 but the arrays
// (and the script side then reads an empty result), a font that is not dynamic loses its size, style
// and best fit with warnings, the layout of a table of texts equals the native one field by field,
// disposing is idempotent, and the plain vertex has its defaults.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/TextRendering/Tests/DynamicFontSetup.h"
#include "Modules/TextRendering/Tests/GlyphUploadDeviceScope.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "Tests/FixtureFiles.h"

#include <cstring>
#include <optional>

namespace TextGeneratorScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptFont = QuarnEngine::Font;
using ScriptGenerator = QuarnEngine::TextGenerator;
template <class T> using List = System::Collections::Generic::List<T>;

// Kept at namespace scope because the hook is a plain function pointer and cannot capture the
// fixture.
int s_Attempts = 0;
int32_t s_LastSize = -1;
// Called by the native generator for each layout attempt with the size it tries. An unchanged
// count is how the tests see that a result came from the cache.
void CountAttempt(int32_t size, bool)
{
    ++s_Attempts;
    s_LastSize = size;
}

// Reads the list's item array straight from the object's memory: the pointer is the first field
// behind the 16-byte object header. Tests use it to tell whether a refill kept the array or
// replaced it, which the list's own methods do not show.
void* ListItems(const System::Object* list)
{
    void* items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + 16, sizeof(items));
    return items;
}

// The version counter lies at byte 28, behind the array pointer at 16 and the count at 24. A
// change of it is what tells a running enumeration that the list was modified.
int32_t ListVersion(const System::Object* list)
{
    int32_t version = 0;
    std::memcpy(&version, reinterpret_cast<const char*>(list) + 28, sizeof(version));
    return version;
}

// Sets up the null device and the glyph uploads for each test and counts layout attempts through
// the native generator's hook. Most tests populate a script generator and a native one with the
// same input and compare the two.
class TextGeneratorScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    TextGeneratorScript() : ScriptAPIFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_GlyphUploads.emplace(m_Device);
        // The counters are static and keep the previous test's values unless they are reset here.
        s_Attempts = 0;
        s_LastSize = -1;
        TextRendering::TextGenerator::SetAttemptHook(&CountAttempt);
    }
    void TearDown() override
    {
        // The hook is static too, so it is taken off before anything else is torn down.
        TextRendering::TextGenerator::SetAttemptHook(nullptr);
        ScriptAPIFixture::TearDown();
        m_GlyphUploads.reset();
    }

    // Makes a dynamic font of the given size with its atlas but without a material, which laying
    // out text does not need.
    TextRendering::Font& MakeDynamicFont(int32_t size)
    {
        TextRendering::Font* font = Object::Produce<TextRendering::Font>();
        font->Reset();
        Keep(font);
        const std::vector<uint8_t> bytes = FixtureFiles::Read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        Keep(texture);
        return AwakeAsDynamicFont(*font, *texture, {size, {"DejaVu Sans"}, bytes});
    }

    // The plain settings the tests start from. Value initialisation leaves size, style, wrapping,
    // best fit and measured bounds at zero or off, and a size of 0 means the font's own. The scale
    // and line spacing need an explicit 1, since zero would not be neutral for them.
    QuarnEngine::TextGenerationSettings Settings(const Ref<ScriptFont>& font)
    {
        QuarnEngine::TextGenerationSettings settings{};
        settings.font = font;
        // Red, green and blue all differ, so channels copied in the wrong order would show up when
        // vertices are compared.
        settings.color = QuarnEngine::Color{1.0f, 0.5f, 0.0f, 1.0f};
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.generationExtents = QuarnEngine::Vector2{400.0f, 200.0f};
        return settings;
    }

    GfxDeviceNull m_Device;
    std::optional<GlyphUploadDeviceScope> m_GlyphUploads;
};

// Follows one generator from creation to disposal: the starting capacities, a first result equal
// to the native one, a cached repeat, a forced repeat, and the error once the native is gone.
TEST_F(TextGeneratorScript, PopulateGivesTheNativeGeneratorsResultAndGeneratesOnceForEqualSettings)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptFont> font = WrapperOf<ScriptFont>(&native);
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    // The visible count is the character count less one, so a generator that has produced nothing
    // reports 0 - 1 = -1.
    EXPECT_EQ(generator->get_characterCountVisible(), -1);
    // Four vertices for each character place: 51 * 4 = 204. The 51 is a starting capacity of 50
    // and one place for the line end.
    EXPECT_EQ(generator->verts->Capacity(), 204);
    EXPECT_EQ(generator->characters->Capacity(), 51);
    EXPECT_EQ(generator->lines->Capacity(), 20);
    QuarnEngine::TextGenerationSettings settings = Settings(font);
    const Ref<System::String> text = System::String::FromUtf8("Hi there\nline");
    ASSERT_TRUE(generator->Populate(text, settings));

    // A native generator given the same font, colour and box directly. Whatever is not set stays
    // at the parameters' defaults, which therefore have to mean the same as the zeroed script
    // settings.
    TextRendering::TextGenerator reference;
    TextRendering::TextGenerationParameters p;
    p.font = &native;
    p.color = ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f};
    p.extents = Vector2f(400.0f, 200.0f);
    uint32_t errors = 0;
    ASSERT_TRUE(reference.Populate(core::string("Hi there\nline"), p, errors));

    Ref<List<QuarnEngine::UIVertex>> verts = generator->get_verts();
    // Fatal on a mismatch, because the byte comparison below reads as many vertices as the
    // reference has.
    ASSERT_EQ(static_cast<size_t>(verts->Count()), reference.GetVertices().size());
    // The elements start 32 bytes into the array object, behind its header. Comparing raw bytes
    // also proves that the script vertex and the native one share their layout.
    EXPECT_EQ(std::memcmp(ListItems(verts.Get()) == nullptr ? nullptr : static_cast<char*>(ListItems(verts.Get())) + 32,
                          reference.GetVertices().data(), reference.GetVertices().size() * sizeof(TextRendering::UIVertex)),
              0);
    // "Hi there" has 8 characters, the line break is 1, "line" has 4, and the end of the text adds
    // 1, which makes 14.
    EXPECT_EQ(generator->get_characterCount(), 14);
    EXPECT_EQ(generator->get_characters()->Count(), 14);
    EXPECT_EQ(generator->get_lineCount(), 2);
    EXPECT_EQ(generator->get_lines()->Count(), 2);
    const QuarnEngine::Rect extents = generator->get_rectExtents();
    // Measured bounds are off, so the width is that of the box asked for, not that of the short
    // text.
    EXPECT_FLOAT_EQ(extents.m_Width, 400.0001f);

    const int attempts = s_Attempts;
    settings.generateOutOfBounds = true; // takes no part in the comparison
    EXPECT_TRUE(generator->Populate(text, settings));
    // The same text and equal settings must be answered from the last result, without a new
    // layout.
    EXPECT_EQ(s_Attempts, attempts);
    generator->Invalidate();
    EXPECT_TRUE(generator->Populate(text, settings));
    // Invalidate discards the cached result, so the very same call lays the text out again, in one
    // attempt because best fit is off.
    EXPECT_EQ(s_Attempts, attempts + 1);
    generator->Dispose();
    EXPECT_EQ(generator->nativeHandle, nullptr);
    // The getter still asks the native, now with a null handle, so it raises for self instead of
    // returning an old count.
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { generator->get_characterCount(); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");
}

// The script string's units reach the layout as they are, a pair as its pair and an unpaired
// surrogate as U+FFFD, as the UTF-8 form of the string gives them.
TEST_F(TextGeneratorScript, AScriptStringLaysOutAsItsUtf8Form)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    // Holds a high surrogate followed by a letter, a proper pair and a low surrogate at the end,
    // so both kinds of unpaired unit are covered. The pair 0xDBFF 0xDFFF is U+10FFFF, the highest
    // code point.
    const std::u16string units = {u'a', 0xD800, u'b', 0xDBFF, 0xDFFF, u'c', 0xDC00};
    ASSERT_TRUE(generator->Populate(System::String::New(units), Settings(WrapperOf<ScriptFont>(&native))));

    TextRendering::TextGenerator reference;
    TextRendering::TextGenerationParameters p;
    p.font = &native;
    p.color = ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f};
    p.extents = Vector2f(400.0f, 200.0f);
    uint32_t errors = 0;
    // The literal is split after its escapes because b and c are hexadecimal digits and would
    // otherwise be read as part of them. EF BF BD is U+FFFD and F4 8F BF BF is U+10FFFF.
    ASSERT_TRUE(reference.Populate(core::string("a\xEF\xBF\xBD" "b\xF4\x8F\xBF\xBF" "c\xEF\xBF\xBD"), p, errors));
    EXPECT_EQ(generator->get_characterCount(), reference.GetCharacterCount());
    // The pair counts as two characters, since counting goes by UTF-16 units: a, unpaired, b, two
    // for the pair, c, unpaired, and then the end.
    EXPECT_EQ(generator->get_characterCount(), 8) << "seven units and the line end";
    Ref<List<QuarnEngine::UIVertex>> verts = generator->get_verts();
    ASSERT_EQ(static_cast<size_t>(verts->Count()), reference.GetVertices().size());
    EXPECT_EQ(std::memcmp(static_cast<char*>(ListItems(verts.Get())) + 32, reference.GetVertices().data(),
                          reference.GetVertices().size() * sizeof(TextRendering::UIVertex)),
              0);
}

TEST_F(TextGeneratorScript, ListCopiesKeepALongEnoughArrayAndNullListsRaiseTheirTexts)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>(2);
    ASSERT_TRUE(generator->Populate(System::String::FromUtf8("ab"), Settings(WrapperOf<ScriptFont>(&native))));
    // Swaps in a list with room for 10 where 3 are needed, two letters and the end, so the refill
    // has no reason to allocate.
    generator->characters = ScriptRuntime::New<List<QuarnEngine::UICharInfo>>(10);
    void* itemsBefore = ListItems(generator->characters.Get());
    const int32_t versionBefore = ListVersion(generator->characters.Get());
    // The getter does the copying: it fills the generator's list from the native result when
    // asked, which is why the array and version were noted just before.
    Ref<List<QuarnEngine::UICharInfo>> characters = generator->get_characters();
    EXPECT_EQ(characters->Count(), 3);
    EXPECT_EQ(ListItems(characters.Get()), itemsBefore);
    // One refill is one modification, however many elements it writes.
    EXPECT_EQ(ListVersion(characters.Get()), versionBefore + 1);

    // A list without capacity has no room even for the single line of this text, so here the copy
    // has to provide an array.
    generator->lines = ScriptRuntime::New<List<QuarnEngine::UILineInfo>>(0);
    EXPECT_EQ(generator->get_lines()->Count(), 1);
    EXPECT_NE(ListItems(generator->lines.Get()), nullptr) << "a short list gets a new array";

    struct Case
    {
        std::function<void()> call;
        const char* message;
    };
    // Calls the bindings directly, since the getters hand over the generator's own lists. Each
    // list has its own message, so a check that tests the wrong argument would be noticed.
    const Case cases[] = {
        {[&] { TextGeneratorBindings::GetVerticesInternal(generator.Get(), nullptr); }, "The vertices list cannot be null"},
        {[&] { TextGeneratorBindings::GetCharactersInternal(generator.Get(), nullptr); }, "The characters list cannot be null"},
        {[&] { TextGeneratorBindings::GetLinesInternal(generator.Get(), nullptr); }, "The lines list cannot be null"},
    };
    for (const Case& c : cases)
    {
        const ScriptAPIFixtures::Raised raised = RaisedBy(c.call);
        // The plain ArgumentException is expected here, not the ArgumentNullException that a
        // missing native raises.
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_EQ(raised.message, c.message);
    }
}

// Shows the native half of a failed population, and then that the script class stops before
// reaching it. The counts and the arrays part ways: the counts drop to 0 while the arrays still
// hold the earlier text.
TEST_F(TextGeneratorScript, PopulateWithoutFontLeavesTheCountZeroAndTheArraysAsTheyWere)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    ASSERT_TRUE(generator->Populate(System::String::FromUtf8("abc"), Settings(WrapperOf<ScriptFont>(&native))));
    // Three letters and the end of the text; the arrays still show this 4 after the failure.
    ASSERT_EQ(generator->get_characterCount(), 4);
    const ColorRGBAf white{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t error = 0;
    // Goes past the script class, which would turn the null font away itself, to reach the native
    // function's own check.
    EXPECT_FALSE(TextGeneratorBindings::Populate_Internal_Injected(
        generator.Get(), System::String::FromUtf8("x").Get(), nullptr, &white, 0, 1.0f, 1.0f, 0, false, false, 0, 0, 0,
        0, false, 0, 400.0f, 200.0f, 0.0f, 0.0f, false, false, &error));
    EXPECT_EQ(error, 4u);
    EXPECT_EQ(generator->get_characterCount(), 0);
    // Code that reads the arrays after a failure has to look at the counts or the return value
    // first, as the arrays do not tell.
    EXPECT_EQ(generator->get_lineCount(), 0);
    EXPECT_EQ(generator->get_characters()->Count(), 4) << "the arrays keep the earlier result";

    // From script code a null font is error 4 without a native call.
    const int attempts = s_Attempts;
    EXPECT_FALSE(generator->Populate(System::String::FromUtf8("y"), Settings(nullptr)));
    EXPECT_EQ(generator->lastError, 4u);
    // The attempt count shows that nothing was laid out on this path.
    EXPECT_EQ(s_Attempts, attempts);
}

// Checks each preferred size against a native layout of the same text with the matching overflow
// modes, then that the query leaves the caller's settings alone and that its answer is cached.
TEST_F(TextGeneratorScript, PreferredSizesAreTheExtentsOfTheTextLaidOutWithOverflowAndMeasuredBounds)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    QuarnEngine::TextGenerationSettings settings = Settings(WrapperOf<ScriptFont>(&native));
    // The box is deliberately too narrow and too low for the text, so a query that stayed within
    // it would return a visibly wrong size.
    settings.generationExtents = QuarnEngine::Vector2{60.0f, 10.0f};
    const char* const text = "wrapped words in a narrow box";
    // The native generator's extents of the same text, laid out as each size asks.
    struct Case
    {
        const char* name;
        bool preferWidth;
        int32_t horizontalOverflow;
    };
    // The two queries differ in the horizontal mode alone: the width needs the text on one line,
    // the height needs it wrapped at the 60 wide box.
    const Case cases[] = {
        {"width: both overflows", true, 1},
        {"height: vertical overflow, wrapped at the width", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextRendering::TextGenerator reference;
        TextRendering::TextGenerationParameters p;
        p.font = &native;
        p.color = ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f};
        p.extents = Vector2f(60.0f, 10.0f);
        p.horizontalOverflow = c.horizontalOverflow;
        // Vertical overflow applies to both sizes, since otherwise lines below the 10 high box
        // would be cut off and not measured.
        p.verticalOverflow = 1;
        // Without measured bounds the extents would be the box itself and the comparison would
        // prove nothing.
        p.boundsFromText = true;
        uint32_t errors = 0;
        ASSERT_TRUE(reference.Populate(core::string(text), p, errors));
        const Rectf expected = reference.GetRectExtents();
        const Ref<System::String> string = System::String::FromUtf8(text);
        if (c.preferWidth)
        {
            EXPECT_FLOAT_EQ(generator->GetPreferredWidth(string, settings), expected.width);
            EXPECT_GT(expected.width, 60.0f) << "one line, wider than the box";
        }
        else
        {
            EXPECT_FLOAT_EQ(generator->GetPreferredHeight(string, settings), expected.height);
            // Four times the height of the box, which a single line at size 16 would not reach.
            EXPECT_GT(expected.height, 40.0f) << "several wrapped lines, taller than the box";
        }
        // The caller's settings are left as they were; asking again generates nothing.
        EXPECT_EQ(settings.horizontalOverflow, QuarnEngine::HorizontalWrapMode::Wrap);
        EXPECT_FALSE(settings.updateBounds);
        // Taken after the first query, so the repeat below is compared with a generator that
        // already holds this answer.
        const int attempts = s_Attempts;
        if (c.preferWidth)
            generator->GetPreferredWidth(string, settings);
        else
            generator->GetPreferredHeight(string, settings);
        EXPECT_EQ(s_Attempts, attempts);
    }
}

// Checks the script vertex's default values, and that the three records shared with the native
// side have equal sizes there.
TEST_F(TextGeneratorScript, SimpleVertexHasItsDefaults)
{
    const QuarnEngine::UIVertex v = QuarnEngine::UIVertex::get_simpleVert();
    EXPECT_EQ(v.position.x, 0.0f);
    // The normal points along negative z.
    EXPECT_EQ(v.normal.z, -1.0f);
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.tangent.w, -1.0f);
    EXPECT_EQ(v.color.r, 255);
    EXPECT_EQ(v.color.a, 255);
    EXPECT_EQ(v.uv0.x, 0.0f);
    EXPECT_EQ(v.uv3.y, 0.0f);
    // The lists receive native elements, so a size that differed would shift every element after
    // the first.
    EXPECT_EQ(sizeof(QuarnEngine::UIVertex), sizeof(TextRendering::UIVertex));
    EXPECT_EQ(sizeof(QuarnEngine::UICharInfo), sizeof(TextRendering::UICharInfo));
    EXPECT_EQ(sizeof(QuarnEngine::UILineInfo), sizeof(TextRendering::UILineInfo));
}

// The script class's view of a failed population: unlike the native arrays, which keep the earlier
// text, everything read through the generator must be empty.
TEST_F(TextGeneratorScript, ANullFontGivesErrorFourAndAnEmptyResult)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    ASSERT_TRUE(generator->Populate(System::String::FromUtf8("abc"), Settings(WrapperOf<ScriptFont>(&native))));
    // Three letters at four vertices each; the end of the text adds a character but no vertices.
    ASSERT_EQ(generator->get_verts()->Count(), 12);
    const int attempts = s_Attempts;
    EXPECT_FALSE(generator->Populate(System::String::FromUtf8("abc"), Settings(nullptr)));
    EXPECT_EQ(generator->lastError, 4u);
    EXPECT_EQ(s_Attempts, attempts) << "nothing is laid out";
    EXPECT_EQ(generator->get_characterCount(), 0);
    // The count of 0 less one, the same value as before the first population.
    EXPECT_EQ(generator->get_characterCountVisible(), -1);
    EXPECT_EQ(generator->get_lineCount(), 0);
    // The getters must not refill from the native here, because its arrays may still describe
    // "abc".
    EXPECT_EQ(generator->get_verts()->Count(), 0) << "not the earlier text's vertices";
    EXPECT_EQ(generator->get_characters()->Count(), 0);
    EXPECT_EQ(generator->get_lines()->Count(), 0);
    // PopulateWithErrors reports error 4 alone without a log.
    EXPECT_FALSE(generator->PopulateWithErrors(System::String::FromUtf8("x"), Settings(nullptr), nullptr));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A fixed font cannot be rendered at another size or style, so the generator drops these wishes
// for the native call, warns about them and still succeeds, while remembering the settings as they
// were given.
TEST_F(TextGeneratorScript, AFontThatIsNotDynamicLosesSizeStyleAndBestFitWithWarnings)
{
    // A font made in script code is not dynamic, which the assertion below makes sure of before
    // the test relies on it.
    Ref<ScriptFont> font = ScriptRuntime::New<ScriptFont>();
    Keep(static_cast<::Object*>(font->GetCachedPtr()));
    ASSERT_FALSE(font->get_dynamic());
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    QuarnEngine::TextGenerationSettings settings = Settings(font);
    settings.fontSize = 20;
    settings.fontStyle = QuarnEngine::FontStyle::Bold;
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    EXPECT_TRUE(generator->Populate(System::String::FromUtf8("abc"), settings));
    // Error 0 tells that the unsupported wishes were removed before the call, not refused by the
    // native.
    EXPECT_EQ(generator->lastError, 0u) << "the native call received no size and no style";
    // The font has no glyphs, so a layout attempt is not required; if there was one, it must have
    // used size 0 and not the 20 asked for.
    if (s_Attempts > 0)
        EXPECT_EQ(s_LastSize, 0) << "laid out at the font's own size, without best fit";
    // Keeping the given values and not the reduced ones lets the same settings compare equal next
    // time, which is what makes the repeat below cached and silent.
    EXPECT_EQ(generator->lastSettings.fontSize, 20) << "the settings as given";
    EXPECT_EQ(generator->lastSettings.fontStyle, QuarnEngine::FontStyle::Bold);
    EXPECT_TRUE(generator->lastSettings.resizeTextForBestFit);
    int warnings = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
    {
        EXPECT_NE(std::strstr(entry.message.c_str(), "is not dynamic"), nullptr) << entry.message.c_str();
        EXPECT_EQ(entry.instanceID, font->GetInstanceID()) << "the font is the context";
        ++warnings;
    }
    // Size and style share one warning even though both were set.
    EXPECT_EQ(warnings, 2) << "one for size and style, one for best fit";

    // The same settings again are cached (no warnings); plain settings pass without any.
    m_Log.Clear();
    EXPECT_TRUE(generator->Populate(System::String::FromUtf8("abc"), settings));
    // These settings differ from the cached ones, so the generator works through them again; with
    // no size, style or best fit there is nothing to warn about.
    EXPECT_TRUE(generator->Populate(System::String::FromUtf8("abc"), Settings(font)));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// Runs each row through the script generator and through a native one and compares vertices,
// characters, lines and totals, so a setting that is lost or swapped on its way to the native
// shows up as a difference.
TEST_F(TextGeneratorScript, LayoutThroughTheScriptAPIEqualsTheNativeLayoutFieldByField)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptFont> font = WrapperOf<ScriptFont>(&native);
    struct Case
    {
        const char* name;
        const char* text;
        bool richText;
        bool bestFit;
        int32_t horizontalOverflow;
        int32_t verticalOverflow;
        QuarnEngine::Vector2 extents;
        QuarnEngine::TextAnchor anchor;
    };
    // Each row stresses another setting. The overflow rows repeat a box with the other mode, and
    // the last two rows share one text with tags that are read as markup in the first and laid out
    // as plain characters in the second.
    const Case cases[] = {
        {"wrapped", "a few words that wrap inside a narrow box", false, false, 0, 0, {90.0f, 200.0f},
         QuarnEngine::TextAnchor::UpperLeft},
        {"overflowing width", "a few words on one long line", false, false, 1, 0, {90.0f, 200.0f},
         QuarnEngine::TextAnchor::MiddleCenter},
        {"truncated height", "one\ntwo\nthree\nfour\nfive", false, false, 0, 0, {200.0f, 40.0f},
         QuarnEngine::TextAnchor::LowerRight},
        {"overflowing height", "one\ntwo\nthree\nfour\nfive", false, false, 0, 1, {200.0f, 40.0f},
         QuarnEngine::TextAnchor::UpperCenter},
        {"best fit", "shrinks to fit the box", false, true, 0, 0, {60.0f, 30.0f}, QuarnEngine::TextAnchor::MiddleLeft},
        {"rich text on", "plain <b>bold</b> <color=#ff0000>red</color>", true, false, 0, 0, {300.0f, 100.0f},
         QuarnEngine::TextAnchor::UpperLeft},
        {"rich text off", "plain <b>bold</b> <color=#ff0000>red</color>", false, false, 0, 0, {300.0f, 100.0f},
         QuarnEngine::TextAnchor::UpperLeft},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuarnEngine::TextGenerationSettings settings = Settings(font);
        settings.richText = c.richText;
        settings.resizeTextForBestFit = c.bestFit;
        // The limits are set for every row but matter just where best fit is on; the reference
        // gets the same 4 and 30.
        settings.resizeTextMinSize = 4;
        settings.resizeTextMaxSize = 30;
        // The table holds plain numbers because the native parameters take them as they are, while
        // the script settings want the enum types.
        settings.horizontalOverflow = static_cast<QuarnEngine::HorizontalWrapMode>(c.horizontalOverflow);
        settings.verticalOverflow = static_cast<QuarnEngine::VerticalWrapMode>(c.verticalOverflow);
        settings.generationExtents = c.extents;
        settings.textAnchor = c.anchor;
        // Goes with boundsFromText on the reference: the two have to agree, or the extents
        // compared at the end would be the box on one side and the text on the other.
        settings.updateBounds = true;
        // A new generator for each row, so no row can be answered from the result of an earlier
        // one.
        Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
        ASSERT_TRUE(generator->Populate(System::String::FromUtf8(c.text), settings));

        TextRendering::TextGenerator reference;
        TextRendering::TextGenerationParameters p;
        p.font = &native;
        p.color = ColorRGBAf{1.0f, 0.5f, 0.0f, 1.0f};
        p.richText = c.richText;
        p.bestFit = c.bestFit;
        p.minSize = 4;
        p.maxSize = 30;
        p.horizontalOverflow = c.horizontalOverflow;
        p.verticalOverflow = c.verticalOverflow;
        p.boundsFromText = true;
        p.anchor = static_cast<int32_t>(c.anchor);
        p.extents = Vector2f(c.extents.x, c.extents.y);
        uint32_t errors = 0;
        ASSERT_TRUE(reference.Populate(core::string(c.text), p, errors));

        const Ref<List<QuarnEngine::UIVertex>> verts = generator->get_verts();
        ASSERT_EQ(static_cast<size_t>(verts->Count()), reference.GetVertices().size());
        // Guards against two empty results, which would pass every loop below.
        ASSERT_GT(verts->Count(), 0);
        for (int32_t i = 0; i < verts->Count(); ++i)
        {
            const QuarnEngine::UIVertex& a = (*verts)[i];
            const TextRendering::UIVertex& b = reference.GetVertices()[static_cast<size_t>(i)];
            SCOPED_TRACE(i);
            // Exact equality is meant, even for floats: both sides run the same layout on the same
            // input, so any rounding difference points to a value changed on the way.
            EXPECT_EQ(a.position.x, b.position.x);
            EXPECT_EQ(a.position.y, b.position.y);
            EXPECT_EQ(a.position.z, b.position.z);
            EXPECT_EQ(a.normal.x, b.normal.x);
            EXPECT_EQ(a.normal.y, b.normal.y);
            EXPECT_EQ(a.normal.z, b.normal.z);
            EXPECT_EQ(a.tangent.x, b.tangent.x);
            EXPECT_EQ(a.tangent.w, b.tangent.w);
            EXPECT_EQ(a.color.r, b.color.r);
            EXPECT_EQ(a.color.g, b.color.g);
            EXPECT_EQ(a.color.b, b.color.b);
            EXPECT_EQ(a.color.a, b.color.a);
            EXPECT_EQ(a.uv0.x, b.uv0.x);
            EXPECT_EQ(a.uv0.y, b.uv0.y);
            EXPECT_EQ(a.uv1.x, b.uv1.x);
            EXPECT_EQ(a.uv1.y, b.uv1.y);
        }
        const Ref<List<QuarnEngine::UICharInfo>> characters = generator->get_characters();
        // The counts must agree before the loop, which indexes the reference by the script list's
        // count.
        ASSERT_EQ(static_cast<size_t>(characters->Count()), reference.GetCharacters().size());
        for (int32_t i = 0; i < characters->Count(); ++i)
        {
            const TextRendering::UICharInfo& b = reference.GetCharacters()[static_cast<size_t>(i)];
            EXPECT_EQ((*characters)[i].cursorPos.x, b.cursorPos.x) << i;
            EXPECT_EQ((*characters)[i].cursorPos.y, b.cursorPos.y) << i;
            EXPECT_EQ((*characters)[i].charWidth, b.charWidth) << i;
        }
        const Ref<List<QuarnEngine::UILineInfo>> lines = generator->get_lines();
        ASSERT_EQ(static_cast<size_t>(lines->Count()), reference.GetLines().size());
        for (int32_t i = 0; i < lines->Count(); ++i)
        {
            const TextRendering::UILineInfo& b = reference.GetLines()[static_cast<size_t>(i)];
            // The first character's index ties a line to the character list, so a wrong wrap shows
            // here even if the heights agree.
            EXPECT_EQ((*lines)[i].startCharIdx, b.startCharIdx) << i;
            EXPECT_EQ((*lines)[i].height, b.height) << i;
            EXPECT_EQ((*lines)[i].topY, b.topY) << i;
            EXPECT_EQ((*lines)[i].leading, b.leading) << i;
        }
        EXPECT_EQ(generator->get_characterCount(), reference.GetCharacterCount());
        EXPECT_EQ(generator->get_lineCount(), reference.GetLineCount());
        EXPECT_EQ(generator->get_rectExtents().get_width(), reference.GetRectExtents().width);
        EXPECT_EQ(generator->get_rectExtents().get_height(), reference.GetRectExtents().height);
    }
}

// Covers the ways a generator's native can end: disposed explicitly, disposed a second time, and
// left to the finaliser.
TEST_F(TextGeneratorScript, DisposingTwiceIsHarmlessAndTheFinaliserAfterDisposeDoesNothing)
{
    Ref<ScriptGenerator> generator = ScriptRuntime::New<ScriptGenerator>();
    ASSERT_NE(generator->nativeHandle, nullptr);
    // The first call destroys the native and clears the handle; the cleared handle is what tells
    // the second call, and later the finaliser, that nothing is left to do.
    generator->Dispose();
    EXPECT_EQ(generator->nativeHandle, nullptr);
    generator->Dispose();
    EXPECT_EQ(generator->nativeHandle, nullptr);
    // Its finaliser runs on the collection: a second destruction of the native would be a double free,
    // an undisposed generator's native left alive a leak (both reported by the sanitizers).
    generator = nullptr;
    Ref<ScriptGenerator> undisposed = ScriptRuntime::New<ScriptGenerator>(4);
    // A capacity of 4 gives 4 + 1 = 5 characters and 5 * 4 = 20 vertices.
    EXPECT_EQ(undisposed->verts->Capacity(), 20);
    EXPECT_EQ(undisposed->characters->Capacity(), 5);
    undisposed = nullptr;
    // Both generators have lost their references by now, so this collection is what gives their
    // finalisers the chance to run within the test.
    ScriptRuntime::CollectGarbage();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
} // namespace TextGeneratorScriptTests
