// What each property setter of a text raises: the flags P (properties changed), S (size recalculation)
// and I (input parsing) and the marks V (vertices), L (layout) and M (material); linked texts and their
// chain; pixels per unit.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace VeldtypeTests
{
using QuarnEngine::Color;
using ScriptRuntime::Ref;
using Veldtype::VLD_Text;
using Veldtype::VLD_TextOverflowMode;

namespace
{
// Two static helpers carry the table test: Reset brings a text to a state with nothing raised, and
// Raised turns the six flags and marks into one short string. A failing case then shows at a
// glance which letter is missing or too many.
class TextPropertiesTest : public VeldtypeTest
{
public:
    // The marks are cleared through ClearDirty and the three flags by writing the fields. Setters
    // would not do here, since they raise the very things being cleared.
    static void Reset(const Ref<VLD_Text>& text)
    {
        text->ClearDirty();
        text->m_propertiesChanged = false;
        text->m_sizeRecalcRequired = false;
        text->m_inputParsingRequired = false;
    }
    // The raised flags and marks as "PSI/VLM" letters, '-' for each one not raised.
    static std::string Raised(const Ref<VLD_Text>& text)
    {
        // The order of the letters is fixed because the table compares whole strings. A new font
        // size, for example, reads "PS-/VL-": properties and size, then vertices and layout.
        std::string out;
        out += text->m_propertiesChanged ? 'P' : '-';
        out += text->m_sizeRecalcRequired ? 'S' : '-';
        out += text->m_inputParsingRequired ? 'I' : '-';
        out += '/';
        out += text->IsVerticesDirty() ? 'V' : '-';
        out += text->IsLayoutDirty() ? 'L' : '-';
        out += text->IsMaterialMarked() ? 'M' : '-';
        return out;
    }
};
} // namespace

// Each setter runs alone on a fresh text and must raise exactly the listed letters, so raising too
// much fails just as raising too little does.
TEST_F(TextPropertiesTest, EachSetterRaisesItsFlagsAndMarks)
{
    struct Case
    {
        const char* name;
        std::function<void(VLD_Text&)> set;
        const char* raised;
    };
    // Setting the held string or a nearly equal color raises nothing; the color differs by 4e-6,
    // below the limit of 1e-5. The wrapping case negates the current value, so it is a change
    // whatever the default is. The link flag raises its letters even when set to the value it has.
    // Only the changed propertiesChanged case marks the material.
    const Case cases[] = {
        {"text, the held string", [](VLD_Text& t) { t.set_text(S("held")); }, "---/---"},
        {"text, a new string", [](VLD_Text& t) { t.set_text(S("new")); }, "PSI/VL-"},
        {"color within 1e-5", [](VLD_Text& t) { t.set_color(Color{1.0f, 1.0f, 1.0f - 4e-6f, 1.0f}); }, "---/---"},
        {"color changed", [](VLD_Text& t) { t.set_color(Color{1.0f, 0.0f, 0.0f, 1.0f}); }, "P--/V--"},
        {"fontSize", [](VLD_Text& t) { t.set_fontSize(20.0f); }, "PS-/VL-"},
        {"enableAutoSizing", [](VLD_Text& t) { t.set_enableAutoSizing(true); }, "---/VL-"},
        {"fontSizeMin", [](VLD_Text& t) { t.set_fontSizeMin(3.0f); }, "---/VL-"},
        {"fontSizeMax", [](VLD_Text& t) { t.set_fontSizeMax(90.0f); }, "---/VL-"},
        {"enableCulling", [](VLD_Text& t) { t.set_enableCulling(true); }, "P--/---"},
        {"ignoreRectMaskCulling", [](VLD_Text& t) { t.set_ignoreRectMaskCulling(true); }, "P--/---"},
        {"ignoreCulling", [](VLD_Text& t) { t.set_ignoreCulling(false); }, "P--/---"},
        {"renderMode", [](VLD_Text& t) { t.set_renderMode(Veldtype::VLD_TextRenderFlags::DontRender); }, "P--/---"},
        {"fontStyle", [](VLD_Text& t) { t.set_fontStyle(Veldtype::VLD_FontStyles::Italic); }, "PSI/VL-"},
        {"alignment", [](VLD_Text& t) { t.set_alignment(Veldtype::VLD_TextAlignment::MiddleCenter); }, "P--/V--"},
        {"enableWordWrapping", [](VLD_Text& t) { t.set_enableWordWrapping(!t.m_enableWordWrapping); }, "PSI/VL-"},
        {"maxVisibleLines", [](VLD_Text& t) { t.set_maxVisibleLines(3); }, "P-I/V--"},
        {"propertiesChanged, its value", [](VLD_Text& t) { t.set_propertiesChanged(false); }, "---/---"},
        {"propertiesChanged, the other", [](VLD_Text& t) { t.set_propertiesChanged(true); }, "P-I/VLM"},
        {"isLinkedTextComponent", [](VLD_Text& t) { t.set_isLinkedTextComponent(false); }, "PS-/VL-"},
        {"isUsingLegacyAnimation", [](VLD_Text& t) { t.set_isUsingLegacyAnimation(true); }, "---/---"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new text for every case keeps the flags and values of one setter from reaching the
        // next.
        Ref<VLD_Text> text = Add<VLD_Text>("properties");
        text->set_text(S("held"));
        text->m_inputSource = Veldtype::VLD_TextInputSource::SerializedText;
        // Reset has to come after the preparation, because setting the first string raises flags
        // and marks of its own.
        Reset(text);
        c.set(*text);
        EXPECT_EQ(Raised(text), c.raised);
    }
}

// Setting a string equal to the held one returns before the input source is touched. The font size
// setter always writes the current size, but the base size only while auto sizing is off, so the
// size search does not lose the size it started from.
TEST_F(TextPropertiesTest, TheHeldTextKeepsItsSourceAndFontSizeFollowsTheBaseOnlyWithoutAutoSizing)
{
    Ref<VLD_Text> text = Add<VLD_Text>("sizes");
    text->set_text(S("held"));
    text->m_inputSource = Veldtype::VLD_TextInputSource::SerializedText;
    text->set_text(S("held"));
    EXPECT_EQ(text->m_inputSource, Veldtype::VLD_TextInputSource::SerializedText);

    // Fields are written directly here, so the size setter under test is the only one that can
    // move the base: 20 leaves it at 10, and 24 with auto sizing off moves it too.
    text->m_fontSizeBase = 10.0f;
    text->m_enableAutoSizing = true;
    text->set_fontSize(20.0f);
    EXPECT_EQ(text->m_fontSize, 20.0f);
    EXPECT_EQ(text->m_fontSizeBase, 10.0f) << "auto sizing on: the size only";
    text->m_enableAutoSizing = false;
    text->set_fontSize(24.0f);
    EXPECT_EQ(text->m_fontSizeBase, 24.0f) << "auto sizing off: both sizes follow";
}

// A link is a chain: each text points to the one that continues it, and the target carries a flag
// that it is linked. Replacing the first link has to undo the flags and pointers further down, or
// texts would go on waiting for overflow that no longer reaches them.
TEST_F(TextPropertiesTest, UnlinkingResetsTheFirstVisibleCharacterAndReplacingALinkReleasesItsChain)
{
    Ref<VLD_Text> a = Add<VLD_Text>("a");
    Ref<VLD_Text> b = Add<VLD_Text>("b");
    Ref<VLD_Text> c = Add<VLD_Text>("c");
    Ref<VLD_Text> d = Add<VLD_Text>("d");
    b->m_firstVisibleCharacter = 7;
    // The flag is already false, yet the setter still runs and takes the first visible character
    // from 7 back to 0.
    b->set_isLinkedTextComponent(false);
    EXPECT_EQ(b->m_firstVisibleCharacter, 0) << "even though the value did not change";

    a->set_linkedTextComponent(b);
    // Builds the chain from a through b to c, so that replacing b later has something behind it to
    // release.
    b->set_linkedTextComponent(c);
    EXPECT_TRUE(b->m_isLinkedTextComponent);
    EXPECT_TRUE(c->m_isLinkedTextComponent);
    // The overflow mode and the character index below are given non-default values first.
    // Otherwise their return to Overflow and 0 could not be told from never having changed.
    b->m_overflowMode = VLD_TextOverflowMode::Linked;
    c->m_firstVisibleCharacter = 5;

    // Replacing b with d releases b, clears b's own pointer and through it unlinks c. Only d ends
    // up as a linked text.
    a->set_linkedTextComponent(d);
    EXPECT_EQ(b->m_overflowMode, VLD_TextOverflowMode::Overflow) << "the old link returns to overflow";
    EXPECT_FALSE(b->m_isLinkedTextComponent);
    EXPECT_TRUE(b->m_linkedTextComponent.IsNull()) << "and the chain behind it is unlinked";
    EXPECT_FALSE(c->m_isLinkedTextComponent);
    EXPECT_EQ(c->m_firstVisibleCharacter, 0);
    EXPECT_TRUE(d->m_isLinkedTextComponent);
}

TEST_F(TextPropertiesTest, ALinkThatWouldCloseACycleIsRefused)
{
    Ref<VLD_Text> a = Add<VLD_Text>("a");
    Ref<VLD_Text> b = Add<VLD_Text>("b");
    a->set_linkedTextComponent(b);
    // The text b is already the continuation of a, so linking back would make the chain endless
    // for any code that walks it. The pointer stays null and a message is logged.
    b->set_linkedTextComponent(a);
    EXPECT_TRUE(b->m_linkedTextComponent.IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("would lead back to this text"));
    // The refused link has left the first one intact, and clearing that one still takes the flag
    // from b.
    a->set_linkedTextComponent(nullptr);
    EXPECT_FALSE(b->m_isLinkedTextComponent);
}

// Three cases are covered in turn: without a font the canvas scale factor counts, with a font the
// text size is divided by the font's point size, and a point size of 0 gives 1.
TEST_F(TextPropertiesTest, PixelsPerUnitFollowsTheCanvasAndThePointSize)
{
    Ref<QuarnEngine::GameObject> canvasObject = ScriptRuntime::New<QuarnEngine::GameObject>(S("Canvas"));
    m_Made.push_back(canvasObject);
    canvasObject->AddComponent<QuarnEngine::RectTransform>();
    Ref<QuarnEngine::Canvas> canvas = canvasObject->AddComponent<QuarnEngine::Canvas>();
    canvas->set_scaleFactor(2.0f);
    Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Text"));
    object->AddComponent<QuarnEngine::RectTransform>();
    // The text object goes under the canvas before the text component is added, so the component
    // has a canvas above it to read the scale from.
    object->get_transform()->SetParent(canvasObject->get_transform());
    Ref<VLD_Text> text = object->AddComponent<VLD_Text>();
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f) << "no font asset: the canvas scale factor";

    Ref<Veldtype::VLD_FontAsset> font = MakeFont("pixels", {{'A', 5.0f, 6.0f}});
    text->m_fontAsset = font;
    // Both the assigned and the current font are set by hand, because no layout pass runs here to
    // fill in the second.
    text->m_currentFontAsset = font;
    text->m_fontSize = 24.0f;
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f) << "24 / point size 12";
    // The point size is the divisor, so 0 must be caught before dividing; otherwise the result
    // would be infinite.
    font->get_faceInfo()->m_pointSize = 0.0f;
    EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f) << "a point size of 0";
}
} // namespace VeldtypeTests
