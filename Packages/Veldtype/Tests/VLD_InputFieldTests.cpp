// The text-mesh input field: its model (a table of property sets against stored values and events),
// editing by keys and characters under the validation modes (a table of mode, text, selection and keys
// against text, indices and events), the caret and selection geometry and the scrolling over hand-made
// layout records, focus and the scripted on-screen keyboard in stepped frames, the support components,
// and the refused activations.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/controls/VLD_InputField.h"
#include "Packages/Veldtype/controls/VLD_InputSupport.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Export/Tests/UIControlFixture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "StandIns/UIKit/Keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VeldtypeTests
{
namespace
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_CharacterValidation;
using Veldtype::VLD_InputContentType;
using Veldtype::VLD_InputEditResult;
using Veldtype::VLD_InputField;
using Veldtype::VLD_InputLineType;
using Veldtype::VLD_InputType;
using Veldtype::VLD_Text;

// Under this platform the field takes its text from key events. Tests that leave it unset run the
// on-screen keyboard path, where typed characters and pastes are ignored.
constexpr int32_t kDesktopPlatform = 2;
// Shared by the font's glyphs and the hand-made layout records, so that both agree on where a
// character ends.
constexpr float kAdvance = 10.0f;
constexpr float kLineStep = 20.0f;

// The field's protected steps, reached as the engine and the event system reach them.
struct Hook : VLD_InputField
{
    static void Late(VLD_InputField& field)
    {
        // A protected member may be named for a member pointer through the derived class only. The
        // pointer still has the base class's type, so it can be called on a plain VLD_InputField;
        // no Hook object is needed.
        void (VLD_InputField::*late)() = &Hook::LateUpdate;
        (field.*late)();
    }
    // Returns whether the edit goes on or finishes. Acting on a finish is left to the caller, so a
    // test that sees Finish here has not ended the edit.
    static VLD_InputEditResult Key(VLD_InputField& field, Ref<QuarnEngine::Event> e)
    {
        VLD_InputEditResult (VLD_InputField::*key)(Ref<QuarnEngine::Event>) = &Hook::KeyPressed;
        return (field.*key)(e);
    }
    // The flag decides what happens when there is no line above: true goes to index 0, false keeps
    // the caret where it is.
    static int32_t Above(VLD_InputField& field, int32_t caret, bool toFirst)
    {
        int32_t (VLD_InputField::*find)(int32_t, bool) = &Hook::FindCharacterOnLineAbove;
        return (field.*find)(caret, toFirst);
    }
    // The counterpart downwards: on the last line true goes to the last record, false keeps the
    // caret.
    static int32_t Below(VLD_InputField& field, int32_t caret, bool toLast)
    {
        int32_t (VLD_InputField::*find)(int32_t, bool) = &Hook::FindCharacterOnLineBelow;
        return (field.*find)(caret, toLast);
    }
    static int32_t PageUp(VLD_InputField& field, int32_t caret, bool toFirst)
    {
        int32_t (VLD_InputField::*find)(int32_t, bool) = &Hook::FindCharacterPageUp;
        return (field.*find)(caret, toFirst);
    }
    static int32_t PageDown(VLD_InputField& field, int32_t caret, bool toLast)
    {
        int32_t (VLD_InputField::*find)(int32_t, bool) = &Hook::FindCharacterPageDown;
        return (field.*find)(caret, toLast);
    }
};

class InputFieldTest : public UIControlTests::UIControlFixture
{
protected:
    InputFieldTest() : UIControlFixture({"QuarnEngine.PhysicsModule.dll", "Veldtype.TextMesh.dll"}) {}
    void SetUp() override
    {
        // The base fixture goes first because the registry and the font below are made in the
        // environment it sets up.
        UIControlFixture::SetUp();
        // Called for its side effect; the returned instance is not needed.
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        m_Font = MakeFont();
    }
    void TearDown() override
    {
        // The platform override, the composition string and the queued events are held outside the
        // field, so they would leak into the next test if they were not reset here.
        ClearScriptPlatformForTesting();
        m_Input->SetCompositionString("");
        GetGUIEventManager().Clear();
        // Fonts and validators belong to no game object, so destroying a field does not remove
        // them. This happens before the base tear-down, while the engine objects can still be
        // destroyed.
        for (Ref<QuarnEngine::Object>& asset : m_Assets)
            if (asset)
                QuarnEngine::Object::DestroyImmediate(asset);
        UIControlFixture::TearDown();
    }

    // Glyphs for the printable ASCII characters, each 10 wide.
    Ref<Veldtype::VLD_FontAsset> MakeFont()
    {
        Ref<Veldtype::VLD_FontAsset> font = ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get());
        Ref<Veldtype::VLD_FaceInfo> face = ScriptRuntime::New<Veldtype::VLD_FaceInfo>();
        face->m_pointSize = 12.0f;
        face->m_ascender = 10.0f;
        face->m_descender = -2.0f;
        // The font needs a face record before its lookup can be built; without one it would answer
        // that it has no characters.
        font->SetFaceInfo(face);
        font->m_glyphList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Glyph>>();
        // Codes 32 to 126, which makes 95 glyphs; 127 is a control character and stays out.
        for (int32_t code = 32; code < 127; ++code)
        {
            Ref<Veldtype::VLD_Glyph> glyph = ScriptRuntime::New<Veldtype::VLD_Glyph>();
            glyph->m_id = code;
            glyph->m_width = kAdvance;
            glyph->m_xAdvance = kAdvance;
            font->m_glyphList->Add(glyph);
        }
        // Hands the font to TearDown, which destroys it.
        m_Assets.push_back(font);
        return font;
    }

    // A field 200 by 40 with a viewport filling it and the text filling the viewport, enabled once
    // everything is set; the events it raises are heard in m_Heard.
    Ref<VLD_InputField> MakeField(bool withText = true, bool withViewport = true)
    {
        Ref<QuarnEngine::GameObject> object = Placed("Field", {}, Rect{0, 0, 200, 40});
        // Kept inactive while it is wired, so that the field is enabled once, with its viewport,
        // text and listeners already in place.
        object->SetActive(false);
        Ref<VLD_InputField> field = object->AddComponent<VLD_InputField>();
        Ref<QuarnEngine::GameObject> viewport = Filling("Viewport", object);
        if (withViewport)
            field->set_textViewport(RectOf(viewport));
        if (withText)
        {
            Ref<QuarnEngine::GameObject> label = Filling("Text", viewport);
            Ref<VLD_Text> text = label->AddComponent<VLD_Text>();
            text->set_font(m_Font);
            field->set_textComponent(text);
        }
        const auto hear = [this](const char* what)
        {
            // The lambda keeps the bare pointer to the event's name, which works because the
            // callers pass string literals. An entry reads as the name, a space and the text, so
            // an empty text leaves a trailing space, as in "changed ".
            return System::Action<System::String*>::FromLambda(
                [this, what](System::String* text) { m_Heard.push_back(std::string(what) + " " + text->ToUtf8()); });
        };
        field->get_onValueChanged()->AddListener(hear("changed"));
        field->get_onSubmit()->AddListener(hear("submit"));
        field->get_onEndEdit()->AddListener(hear("end"));
        object->SetActive(true);
        // Drops whatever the wiring and the enabling raised, so a test hears its own events from
        // here on.
        m_Heard.clear();
        return field;
    }
    static Ref<System::String> S(const char* text) { return System::String::FromUtf8(text); }
    static std::string TextOf(const Ref<VLD_InputField>& field) { return field->get_text()->ToUtf8(); }
    // Carries a character but no key code, as text input does; editing keys come from Key instead.
    static Ref<QuarnEngine::Event> Character(char16_t c)
    {
        Ref<QuarnEngine::Event> e = ScriptRuntime::New<QuarnEngine::Event>();
        e->set_type(QuarnEngine::EventType::KeyDown);
        e->set_character(c);
        return e;
    }
    static Ref<QuarnEngine::Event> Key(const char* description)
    {
        // In the descriptions used here ^ stands for control and # for shift, as in "^c" and
        // "#home".
        return QuarnEngine::Event::KeyboardEvent(S(description));
    }
    void Late(const Ref<VLD_InputField>& field)
    {
        // The late update runs inside a stepped frame of a sixtieth of a second, so time moves on
        // with each call.
        Frame(1.0 / 60.0, [&] { Hook::Late(*field); });
    }
    // Editing as a tap starts it: the request, then the late update.
    void Focus(const Ref<VLD_InputField>& field)
    {
        field->ActivateInputField();
        Late(field);
    }
    // A multi-line field laid out as "abcd", "efg" and "hi" with the label's suffix, each line ending
    // in its line feed.
    Ref<VLD_InputField> MakeThreeLineField()
    {
        Ref<VLD_InputField> field = MakeField();
        field->set_lineType(VLD_InputLineType::MultiLineNewline);
        field->set_text(S("abcd\nefg\nhi"));
        // The counts take in the line feeds and the suffix: "abcd" and its line feed are records 0
        // to 4, "efg" and its line feed 5 to 8, and "hi" with the suffix 9 to 11. Lay reads the
        // text, so it has to follow set_text.
        Lay(field, {5, 4, 3});
        return field;
    }
    // Layout records for the label (the text and its suffix): characters 10 wide side by side, lines
    // of the given character counts 20 apart, ascender 8 and descender -2 above each baseline, and the
    // text's preferred height 20 a line.
    static void Lay(const Ref<VLD_InputField>& field, std::vector<int32_t> lines)
    {
        // The counts in lines should add up to the text's length plus one for the suffix. The
        // records replace the label's real layout, so any step that lays the label out again must
        // come before this call.
        Ref<VLD_Text> text = field->get_textComponent();
        text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>();
        Veldtype::VLD_TextInfo& info = *text->m_textInfo;
        info.characterInfo.clear();
        info.lineInfo.clear();
        info.wordInfo.clear();
        const std::u16string label(field->get_text()->View());
        int32_t index = 0;
        for (size_t l = 0; l < lines.size(); ++l)
        {
            // The y axis points up, so later lines have lower baselines: 0, -20, -40.
            const float baseline = -kLineStep * static_cast<float>(l);
            Veldtype::VLD_LineInfo line;
            line.firstCharacterIndex = index;
            line.characterCount = lines[l];
            line.lastCharacterIndex = index + lines[l] - 1;
            line.baseline = baseline;
            line.ascender = baseline + 8.0f;
            line.descender = baseline - 2.0f;
            info.lineInfo.push_back(line);
            for (int32_t k = 0; k < lines[l]; ++k, ++index)
            {
                Veldtype::VLD_CharacterInfo c;
                // Records at or past the end of the text stand for the suffix, a zero-width space
                // that is in the label but not in the field's text.
                const bool suffix = index >= static_cast<int32_t>(label.size());
                c.character = suffix ? u'\u200B' : label[static_cast<size_t>(index)];
                c.index = index;
                c.lineNumber = static_cast<int32_t>(l);
                c.origin = kAdvance * static_cast<float>(k);
                // The suffix advances by nothing, so a caret on it sits at its origin, right after
                // the last real character.
                c.xAdvance = suffix ? c.origin : c.origin + kAdvance;
                c.ascender = baseline + 8.0f;
                c.descender = baseline - 2.0f;
                c.bottomLeft = Vector3{c.origin, baseline - 2.0f, 0.0f};
                c.topRight = Vector3{c.origin + kAdvance, baseline + 8.0f, 0.0f};
                c.isVisible = !suffix && c.character != u' ';
                info.characterInfo.push_back(c);
            }
        }
        // Counts the suffix too, so the last valid caret index is the suffix record.
        info.characterCount = index;
        info.lineCount = static_cast<int32_t>(lines.size());
        // The laid-out height the records stand for.
        text->m_preferredHeight = kLineStep * static_cast<float>(lines.size());
        // With the flag cleared the height set above stands, instead of being measured again from
        // the real label.
        text->m_isPreferredHeightDirty = false;
    }
    // The caret mesh's vertices as the next caret build fills them.
    static std::vector<Vector3> Drawn(const Ref<VLD_InputField>& field)
    {
        Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        field->FillCaretMesh(mesh);
        Ref<System::Array<Vector3>> vertices = mesh->get_vertices();
        // The vertices are copied out before the mesh is destroyed. An empty result means that
        // nothing was drawn; a caret or one line of selection gives four vertices.
        std::vector<Vector3> result(vertices->begin(), vertices->end());
        QuarnEngine::Object::DestroyImmediate(mesh);
        return result;
    }

    // One font for all the fields of a test, so a field can be destroyed in a loop without
    // touching it.
    Ref<Veldtype::VLD_FontAsset> m_Font;
    std::vector<Ref<QuarnEngine::Object>> m_Assets;
    // The raised events in the order they came, which lets a test check both their texts and their
    // sequence.
    std::vector<std::string> m_Heard;
};

using Strings = std::vector<std::string>;

// ---- The model ----

TEST_F(InputFieldTest, ThePropertySurfaceStoresItsRulesValuesAndRaisesTheChangesItNames)
{
    struct Case
    {
        const char* what;
        std::function<void(VLD_InputField&)> act;
        std::function<bool(VLD_InputField&)> holds;
        Strings heard;
    };
    // The first two rows belong together: a null on an empty text still raises a change, with an
    // empty string, while setting an equal text a second time raises none.
    const std::vector<Case> cases = {
        {"null on an empty text",
         [](VLD_InputField& f) { f.set_text({}); },
         [](VLD_InputField& f) { return TextOf(Ref<VLD_InputField>(&f)).empty(); },
         {"changed "}},
        {"the same text again",
         [](VLD_InputField& f)
         {
             f.set_text(S("abc"));
             f.set_text(S("abc"));
         },
         [](VLD_InputField& f) { return TextOf(Ref<VLD_InputField>(&f)) == "abc"; },
         {"changed abc"}},
        {"a text shorter than the anchor",
         [](VLD_InputField& f)
         {
             // Both ends of the selection are past the new text, so they are pulled back to its
             // length: 5 and 4 become 2 for "hi".
             f.set_text(S("hello"));
             f.set_selectionStringAnchorPosition(5);
             f.set_selectionStringFocusPosition(4);
             f.set_text(S("hi"));
         },
         [](VLD_InputField& f)
         { return f.get_selectionStringAnchorPosition() == 2 && f.get_selectionStringFocusPosition() == 2; },
         {"changed hello", "changed hi"}},
        {"negative limit and size",
         [](VLD_InputField& f)
         {
             // Negative values are raised to 0 and not refused, and neither setter raises an
             // event.
             f.set_characterLimit(-4);
             f.set_pointSize(-3.0f);
         },
         [](VLD_InputField& f) { return f.get_characterLimit() == 0 && f.get_pointSize() == 0.0f; },
         {}},
        {"keyboard kind on a pin field",
         [](VLD_InputField& f)
         {
             // Kind 4 leaves the preset as it is: the field stays a pin field with its password
             // input and digit validation. The next row sets kind 2, which turns the content type
             // to Custom.
             f.set_contentType(VLD_InputContentType::Pin);
             f.set_keyboardType(4);
         },
         [](VLD_InputField& f)
         {
             return f.get_contentType() == VLD_InputContentType::Pin && f.get_inputType() == VLD_InputType::Password &&
                    f.get_characterValidation() == VLD_CharacterValidation::Digit;
         },
         {}},
        {"another keyboard kind on a pin field",
         [](VLD_InputField& f)
         {
             f.set_contentType(VLD_InputContentType::Pin);
             f.set_keyboardType(2);
         },
         [](VLD_InputField& f) { return f.get_contentType() == VLD_InputContentType::Custom && f.get_keyboardType() == 2; },
         {}},
        {"multi-line on a standard field",
         [](VLD_InputField& f) { f.set_lineType(VLD_InputLineType::MultiLineNewline); },
         [](VLD_InputField& f)
         {
             // A standard field may change its line type without becoming Custom, and the setter
             // passes word wrapping on to the label.
             return f.get_contentType() == VLD_InputContentType::Standard && f.get_multiLine() &&
                    f.get_textComponent()->get_enableWordWrapping();
         },
         {}},
        {"the same line type on an integer field",
         [](VLD_InputField& f)
         {
             // The field is on a single line already, yet setting the line type still turns the
             // integer preset to Custom. The validation and keyboard kind that the preset chose
             // stay in force.
             f.set_contentType(VLD_InputContentType::IntegerNumber);
             f.set_lineType(VLD_InputLineType::SingleLine);
         },
         [](VLD_InputField& f)
         {
             return f.get_contentType() == VLD_InputContentType::Custom &&
                    f.get_characterValidation() == VLD_CharacterValidation::Integer && f.get_keyboardType() == 4;
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh field for each row, since the setters build on one another and the events of one
        // row must not be heard in the next.
        Ref<VLD_InputField> field = MakeField();
        c.act(*field);
        EXPECT_TRUE(c.holds(*field));
        EXPECT_EQ(m_Heard, c.heard);
        QuarnEngine::Object::DestroyImmediate(field->get_gameObject());
        m_Heard.clear();
    }
}

TEST_F(InputFieldTest, TheLabelEndsInItsSuffixMasksPasswordsAndAComposingInputHidesThePlaceholder)
{
    Ref<VLD_InputField> field = MakeField();
    Ref<QuarnEngine::GameObject> hint = Filling("Hint", field->get_gameObject());
    Ref<VLD_Text> placeholder = hint->AddComponent<VLD_Text>();
    field->set_placeholder(placeholder);
    // The placeholder's visibility is settled with the label, so the update is forced after the
    // placeholder has been assigned.
    field->ForceLabelUpdate();
    EXPECT_TRUE(placeholder->get_enabled()) << "an empty text shows the placeholder";
    EXPECT_TRUE(field->get_textComponent()->get_text()->View() == u"\u200B");

    // The composition is held by the input manager and not by the field, so the field picks it up
    // at its next label update. The text itself stays empty.
    m_Input->SetCompositionString("ka");
    field->ForceLabelUpdate();
    EXPECT_FALSE(placeholder->get_enabled()) << "a composition counts as text";
    EXPECT_TRUE(field->get_textComponent()->get_text()->View() == u"ka\u200B");
    // Left in place, the composition would also show in the labels checked below.
    m_Input->SetCompositionString("");

    field->set_text(S("abc"));
    field->set_inputType(VLD_InputType::Password);
    field->set_asteriskChar(u'#');
    // One mask character for each character of the text, with the suffix left unmasked. The
    // setters refresh the label themselves, so no forced update is needed.
    EXPECT_TRUE(field->get_textComponent()->get_text()->View() == u"###\u200B");
    EXPECT_EQ(field->get_contentType(), VLD_InputContentType::Custom);
}

// String indices count characters of the source text, caret indices count layout records. The two
// part as soon as a record's source index jumps, which the test produces by hand.
TEST_F(InputFieldTest, TheIndexConversionsFollowTheCharacterRecords)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_text(S("abcd"));
    Lay(field, {5});
    // A record past the source: the last two records stand for source indices 3 and 9.
    field->get_textComponent()->m_textInfo->characterInfo[4].index = 9;
    EXPECT_EQ(field->GetCaretPositionFromStringIndex(2), 2);
    // Searches for the first record whose source index is not below 9: record 3 stands for 3,
    // record 4 for 9, so the answer is 4.
    EXPECT_EQ(field->GetCaretPositionFromStringIndex(9), 4);
    EXPECT_EQ(field->GetCaretPositionFromStringIndex(10), 5) << "past the last source index: the count";
    EXPECT_EQ(field->GetStringIndexFromCaretPosition(-3), 0);
    EXPECT_EQ(field->GetStringIndexFromCaretPosition(40), 9) << "clamped to the last record";
    // Five records give the caret indices 0 to 4, so 12 ends at 4. The records must therefore be
    // laid before a caret is placed.
    field->set_caretPosition(12);
    EXPECT_EQ(field->get_caretPosition(), 4) << "caret indices clamp to the last record";
}

// ---- Editing ----

TEST_F(InputFieldTest, KeysAndCharactersEditUnderTheValidationModes)
{
    // Without the desktop platform the typed characters in the rows below would be ignored.
    SetScriptPlatformForTesting(kDesktopPlatform);
    struct Case
    {
        const char* what;
        VLD_CharacterValidation validation;
        VLD_InputLineType line;
        const char* text;
        // String indices before the keys; where they differ, the text between them is selected.
        // The anchor may be the larger one, as in the row that selects "abc" from 3 back to 0.
        int32_t anchor, focus;
        std::vector<Ref<QuarnEngine::Event>> keys;
        const char* want;
        int32_t wantAnchor, wantFocus;
        // Replacing a selection counts as one change: typing a minus over the selected "5" gives
        // "-" and a single event. A refused character raises none.
        size_t wantChanges;
        // 0 means no limit. With 3, a full text refuses another character, but one whose whole
        // text is selected takes it, because the selected characters make room.
        int32_t limit = 0;
        // Turns rich text editing off for the row. It matters for a backspace at the start: this
        // mode raises a change although the text stays "ab", the other mode raises none.
        bool characterMode = false;
        bool readOnly = false;
    };
    using V = VLD_CharacterValidation;
    const VLD_InputLineType single = VLD_InputLineType::SingleLine;
    // Some rows worth tracing: a digit at index 0 of "-5" is refused, since it would stand before
    // the minus. Select all puts the anchor at the end and the focus at 0, so "abc" ends at 3 and
    // 0. Shift with home moves the focus and keeps the anchor at 3. Control with right goes from 0
    // to 4, the start of "two". A read-only field still moves and selects but does not edit.
    const std::vector<Case> cases = {
        {"digit before a minus", V::Integer, single, "-5", 0, 0, {Character(u'1')}, "-5", 0, 0, 0},
        {"minus inside", V::Integer, single, "-5", 2, 2, {Character(u'-')}, "-5", 2, 2, 0},
        {"minus with an index at 0", V::Integer, single, "5", 0, 1, {Character(u'-')}, "-", 1, 1, 1},
        {"second point", V::Decimal, single, "1.5", 3, 3, {Character(u'.'), Character(u'2')}, "1.52", 4, 4, 1},
        {"name capitals after a space", V::PersonName, single, "ab ", 3, 3, {Character(u'c')}, "ab C", 4, 4, 1},
        {"name lowers after a letter", V::PersonName, single, "Ab", 2, 2, {Character(u'B')}, "Abb", 3, 3, 1},
        {"name double space", V::PersonName, single, "Ab ", 3, 3, {Character(u' ')}, "Ab ", 3, 3, 0},
        {"name second apostrophe", V::PersonName, single, "O'Ne", 4, 4, {Character(u'\'')}, "O'Ne", 4, 4, 0},
        {"second at sign", V::EmailAddress, single, "a@b", 3, 3, {Character(u'@')}, "a@b", 3, 3, 0},
        {"dot beside a dot", V::EmailAddress, single, "a.", 1, 1, {Character(u'.')}, "a.", 1, 1, 0},
        {"dot apart", V::EmailAddress, single, "ab", 2, 2, {Character(u'.')}, "ab.", 3, 3, 1},
        {"limit over a full selection", V::None, single, "abc", 3, 0, {Character(u'x')}, "x", 1, 1, 1, 3},
        {"limit reached", V::None, single, "abc", 3, 3, {Character(u'x')}, "abc", 3, 3, 0, 3},
        {"backspace at the start", V::None, single, "ab", 0, 0, {Key("backspace")}, "ab", 0, 0, 0},
        {"backspace at the start by characters", V::None, single, "ab", 0, 0, {Key("backspace")}, "ab", 0, 0, 1, 0,
         true},
        {"backspace", V::None, single, "abc", 2, 2, {Key("backspace")}, "ac", 1, 1, 1},
        {"delete a selection", V::None, single, "abcd", 1, 3, {Key("delete")}, "ad", 1, 1, 1},
        {"return in a newline field", V::None, VLD_InputLineType::MultiLineNewline, "ab", 2, 2, {Key("return")},
         "ab\n", 3, 3, 1},
        {"tab and line feed on a single line", V::None, single, "ab", 2, 2, {Character(u'\t'), Character(u'\n')}, "ab",
         2, 2, 0},
        {"end of text on a single line", V::None, single, "ab", 2, 2, {Character(3)}, "ab\n", 3, 3, 1},
        {"read-only moves", V::None, single, "abc", 1, 1, {Key("right"), Character(u'x'), Key("backspace")}, "abc", 2, 2,
         0, 0, false, true},
        {"read-only selects all", V::None, single, "abc", 1, 1, {Key("^a"), Key("delete")}, "abc", 3, 0, 0, 0, false,
         true},
        {"word right", V::None, single, "one two", 0, 0, {Key("^right")}, "one two", 4, 4, 0},
        {"shift home on one line", V::None, single, "hello", 3, 3, {Key("#home")}, "hello", 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<VLD_InputField> field = MakeField();
        field->set_lineType(c.line);
        field->set_characterValidation(c.validation);
        field->set_characterLimit(c.limit);
        field->set_richTextEditingAllowed(!c.characterMode);
        field->set_text(S(c.text));
        // One line holding the text and the suffix. It comes after the text, which it reads, and
        // before the caret, which is clamped to the records.
        Lay(field, {field->get_text()->GetLength() + 1});
        field->set_selectionStringAnchorPosition(c.anchor);
        field->set_selectionStringFocusPosition(c.focus);
        field->set_caretPosition(c.anchor);
        field->set_readOnly(c.readOnly);
        // Setting the text above raised a change that is not part of the row's count.
        m_Heard.clear();
        // None of the rows ends the edit, so each key, refused or accepted, has to answer
        // Continue.
        for (const Ref<QuarnEngine::Event>& key : c.keys)
            EXPECT_EQ(Hook::Key(*field, key), VLD_InputEditResult::Continue);
        EXPECT_EQ(TextOf(field), c.want);
        EXPECT_EQ(field->get_selectionStringAnchorPosition(), c.wantAnchor);
        EXPECT_EQ(field->get_selectionStringFocusPosition(), c.wantFocus);
        EXPECT_EQ(m_Heard.size(), c.wantChanges);
        QuarnEngine::Object::DestroyImmediate(field->get_gameObject());
    }
}

// The first half checks the answer of the key handler alone, the second half what copy and paste
// do with the clipboard.
TEST_F(InputFieldTest, ReturnFinishesAllButANewlineFieldAndTheClipboardNeverTakesAPassword)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    field->set_lineType(VLD_InputLineType::MultiLineSubmit);
    EXPECT_EQ(Hook::Key(*field, Key("return")), VLD_InputEditResult::Finish);
    EXPECT_EQ(Hook::Key(*field, Key("[enter]")), VLD_InputEditResult::Finish);
    EXPECT_EQ(Hook::Key(*field, Key("escape")), VLD_InputEditResult::Finish);
    // Escape and return both answer Finish; this flag is what tells a cancelled edit from a
    // completed one.
    EXPECT_TRUE(field->get_wasCanceled());

    field->set_lineType(VLD_InputLineType::SingleLine);
    field->set_text(S("secret"));
    field->set_selectionStringAnchorPosition(0);
    field->set_selectionStringFocusPosition(6);
    // A known value in the clipboard first, so the check after the copy shows that the copy wrote
    // it.
    VLD_InputField::set_clipboard(S("before"));
    Hook::Key(*field, Key("^c"));
    EXPECT_EQ(VLD_InputField::get_clipboard()->ToUtf8(), "secret");
    field->set_inputType(VLD_InputType::Password);
    Hook::Key(*field, Key("^c"));
    // Copying from a password field empties the clipboard; the "secret" of the earlier copy does
    // not survive either.
    EXPECT_EQ(VLD_InputField::get_clipboard()->ToUtf8(), "");

    field->set_inputType(VLD_InputType::Standard);
    // The literal is split because a hex escape takes as many digits as follow: "\x01b" would be
    // the single character 0x1B.
    VLD_InputField::set_clipboard(S("a\x01" "b"));
    field->set_selectionStringAnchorPosition(6);
    field->set_selectionStringFocusPosition(6);
    Hook::Key(*field, Key("^v"));
    EXPECT_EQ(TextOf(field), "secretab") << "control characters of a paste are skipped";
}

// The platform is left unset on purpose, which makes the on-screen keyboard the source of text.
// Typed characters and pastes then change nothing, while deletion is still taken from the keys.
TEST_F(InputFieldTest, TypedCharactersAreIgnoredWhileTheKeyboardIsTheInputPath)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_text(S("ab"));
    field->set_selectionStringAnchorPosition(2);
    field->set_selectionStringFocusPosition(2);
    m_Heard.clear();
    Hook::Key(*field, Character(u'c'));
    Hook::Key(*field, Key("^v"));
    EXPECT_EQ(TextOf(field), "ab");
    Hook::Key(*field, Key("backspace"));
    EXPECT_EQ(TextOf(field), "a") << "deletion still works";
    // A single event in total: the ignored character and the ignored paste raised nothing.
    EXPECT_EQ(m_Heard, (Strings{"changed a"}));
}

TEST_F(InputFieldTest, TheVerticalSearchesFindTheNearestCharacterOnTheNeighbouringLine)
{
    // Records 0 to 4, 5 to 8 and 9 to 11 make the three lines. Index 7 is the third character of
    // the middle line at x 20, so the search above gives 2, also at x 20; from 11, the suffix at x
    // 20, it gives 7.
    Ref<VLD_InputField> field = MakeThreeLineField();
    const struct
    {
        bool above;
        // Out of range values are clamped first: 40 is treated as the last record, 11.
        int32_t caret;
        bool toEnd;
        int32_t want;
    } cases[] = {
        {true, 2, true, 0},  {true, 2, false, 2}, {true, 7, true, 2},  {true, 11, true, 7},
        {false, 2, true, 7}, {false, 10, true, 11}, {false, 10, false, 10}, {false, 40, true, 11},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.above ? "above " : "below ") << c.caret);
        EXPECT_EQ(c.above ? Hook::Above(*field, c.caret, c.toEnd) : Hook::Below(*field, c.caret, c.toEnd), c.want);
    }
}

TEST_F(InputFieldTest, ThePageSearchesFindTheNearestCharacterAViewportAwayOrStopAtTheTextsEnds)
{
    // Three lines 20 apart in a viewport 40 high: a page from the first line reaches the last.
    Ref<VLD_InputField> field = MakeThreeLineField();
    const struct
    {
        // Index 10 lies at x 10 on the last line, so a page up gives 1 at x 10 on the first line,
        // and a page down from 1 gives 10 again. An index of 40 counts as 11 at x 20, which leads
        // up to 2.
        bool up;
        int32_t caret;
        bool toEnd;
        int32_t want;
    } cases[] = {
        {true, 10, true, 1},  {true, 2, true, 0},   {true, 2, false, 2},  {true, 40, true, 2},
        {false, 1, true, 10}, {false, 10, true, 11}, {false, 10, false, 10}, {false, 40, false, 11},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.up ? "page up " : "page down ") << c.caret);
        EXPECT_EQ(c.up ? Hook::PageUp(*field, c.caret, c.toEnd) : Hook::PageDown(*field, c.caret, c.toEnd), c.want);
    }
    // Without text every search stays at the start.
    field->set_text(S(""));
    // No records at all, not even one for the suffix, so a search has nothing to index and must
    // answer 0 even for caret 3.
    Lay(field, {});
    for (int32_t (*find)(VLD_InputField&, int32_t, bool) : {&Hook::Above, &Hook::Below, &Hook::PageUp, &Hook::PageDown})
        EXPECT_EQ(find(*field, 3, true), 0);
}

TEST_F(InputFieldTest, ACustomValidatorArrangesAPhoneNumber)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    Ref<Veldtype::VLD_PhoneNumberValidator> validator = ScriptRuntime::Cast<Veldtype::VLD_PhoneNumberValidator>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_PhoneNumberValidator>()).Get());
    m_Assets.push_back(validator);
    field->set_inputValidator(validator);
    field->set_characterValidation(VLD_CharacterValidation::CustomValidator);
    // Eleven digits, one more than the pattern holds. The validator adds the brackets, the space
    // and the dash as it goes, so ten digits make a text of 14 characters and the eleventh leaves
    // it unchanged.
    for (char16_t c : std::u16string(u"12345678901"))
        Hook::Key(*field, Character(c));
    EXPECT_EQ(TextOf(field), "(123) 456-7890");
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), 14);
    // The eleventh digit is counted as well: the validator returns the character even when the
    // text is full, and the field raises a change for it.
    EXPECT_EQ(m_Heard.size(), 11u) << "each accepted character raises a change";
}

// ---- Caret, selection and scrolling ----

TEST_F(InputFieldTest, TheCaretAndTheSelectionAreDrawnFromTheRecords)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    field->set_lineType(VLD_InputLineType::MultiLineNewline);
    // A rate of 0 keeps the caret from blinking, so what is drawn does not depend on when the
    // frame falls.
    field->set_caretBlinkRate(0.0f);
    field->set_text(S("ab\r\ncd\nef"));
    // An unfocused field draws neither caret nor selection. Focusing also comes before the records
    // are laid, because its late update may refresh the label.
    Focus(field);
    ASSERT_TRUE(field->get_isFocused());
    // The first line has four records because carriage return and line feed each take one: "ab",
    // CR, LF, then "cd", LF, then "ef" and the suffix.
    Lay(field, {4, 3, 3});

    const struct
    {
        const char* what;
        int32_t anchor, focus;
        // Four corners for each quad. A caret is one unit wide and starts up its left side; a
        // selection has one quad for each line and runs along the bottom first. A selection
        // reaching a line feed after a carriage return ends at the return's right edge, 30 and not
        // 40, while a lone line feed is covered itself. The focus is exclusive: with 9 the last
        // covered character is 8, whose right edge is 20.
        std::vector<Vector3> want;
    } cases[] = {
        {"caret at 0", 0, 0, {{0, -2, 0}, {0, 8, 0}, {1, 8, 0}, {1, -2, 0}}},
        {"caret on the suffix", 9, 9, {{20, -42, 0}, {20, -32, 0}, {21, -32, 0}, {21, -42, 0}}},
        {"ending on CR LF", 0, 4, {{0, -2, 0}, {30, -2, 0}, {30, 8, 0}, {0, 8, 0}}},
        {"three lines",
         1,
         9,
         {{10, -2, 0}, {30, -2, 0}, {30, 8, 0}, {10, 8, 0}, {0, -22, 0}, {30, -22, 0}, {30, -12, 0}, {0, -12, 0},
          {0, -42, 0}, {20, -42, 0}, {20, -32, 0}, {0, -32, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->set_selectionStringAnchorPosition(c.anchor);
        field->set_selectionStringFocusPosition(c.focus);
        EXPECT_EQ(Drawn(field), c.want);
    }
    // A composition shifts the caret past the last record (here one with width): its advance.
    Lay(field, {4, 3, 2});
    // The composition's one character is added to the index: 8 + 1 = 9, but the records end at 8.
    // The caret therefore takes the last record's origin 10 plus its width 10, which is 20.
    field->set_selectionStringAnchorPosition(8);
    field->set_selectionStringFocusPosition(8);
    m_Input->SetCompositionString("k");
    EXPECT_EQ(Drawn(field)[0], (Vector3{20, -42, 0})) << "the last character's advance";
}

TEST_F(InputFieldTest, AnUnfocusedFieldDrawsNothingUnlessItKeepsItsStateOnDeactivation)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    field->set_caretBlinkRate(0.0f);
    field->set_text(S("abc"));
    Focus(field);
    Lay(field, {4});
    field->set_selectionStringAnchorPosition(1);
    field->set_selectionStringFocusPosition(1);
    // Has to be off before the deactivation, which would otherwise reset the caret.
    field->set_resetOnDeactivation(false);
    field->DeactivateInputField();
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), 1) << "the caret is kept";
    EXPECT_EQ(Drawn(field).size(), 4u) << "the caret stays drawn";
    // The setting is read again when the caret is drawn, so switching it on later is enough to
    // make the caret of the inactive field disappear.
    field->set_resetOnDeactivation(true);
    EXPECT_TRUE(Drawn(field).empty());
}

TEST_F(InputFieldTest, TheWheelScrollsOnlyATallTextAndTheScrollBarsOwnEchoMovesNothing)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    field->set_lineType(VLD_InputLineType::MultiLineNewline);
    field->set_text(S("a"));
    Focus(field);
    // One line is 20 high in a viewport of 40, so there is nothing to scroll.
    Lay(field, {2});
    Ref<QuarnEngine::UI::PointerEventData> wheel = Pointer(Vector2{10, 10});
    wheel->set_scrollDelta(Vector2{0, -1});
    const Vector2 before = field->get_textComponent()->get_rectTransform()->get_anchoredPosition();
    field->OnScroll(wheel);
    EXPECT_TRUE(field->get_isFocused()) << "a text that fits: nothing changes";
    EXPECT_EQ(field->get_textComponent()->get_rectTransform()->get_anchoredPosition(), before);

    Ref<QuarnEngine::GameObject> bar = Object("Bar");
    Ref<QuarnEngine::UI::Scrollbar> scrollbar = bar->AddComponent<QuarnEngine::UI::Scrollbar>();
    field->set_verticalScrollbar(scrollbar);
    field->set_text(S("a\nb\nc\nd\ne\nf"));
    // Six lines of 20 make 120; less the viewport's 40 that leaves a scroll range of 80, the
    // factor used in the checks below.
    Lay(field, {2, 2, 2, 2, 2, 2});
    field->OnScroll(wheel);
    EXPECT_FALSE(field->get_isFocused()) << "the wheel takes the key input away";
    EXPECT_GT(field->ScrollPosition(), 0.0f);
    const Vector2 scrolled = field->get_textComponent()->get_rectTransform()->get_anchoredPosition();
    EXPECT_GT(scrolled.y, before.y);

    EXPECT_EQ(scrollbar->get_value(), field->ScrollPosition()) << "the bar follows the wheel";
    // Setting the bar's value calls back into the field. If the field took that echo for a
    // player's change, it would scroll a second time and the text would no longer match the
    // position.
    EXPECT_EQ(scrolled.y, 80.0f * field->ScrollPosition()) << "the bar's echo of the field's own value moved nothing";

    // The end of the range: 80 * 1 puts the text 80 up, with its last line at the bottom of the
    // viewport.
    scrollbar->set_value(1.0f);
    EXPECT_EQ(field->get_textComponent()->get_rectTransform()->get_anchoredPosition().y, 80.0f)
        << "a player's change scrolls";
}

TEST_F(InputFieldTest, ADoublePressSelectsTheWordOnlyWithoutAnActiveKeyboard)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_text(S("ab cd"));
    // Otherwise focusing would select the whole text and hide whether a press placed a caret.
    field->set_selectAllOnFocus(false);
    Lay(field, {6});
    Ref<VLD_Text> text = field->get_textComponent();
    // Lay leaves the word list empty, and the double press takes its word from these records: "ab"
    // covers 0 to 1 and "cd" 3 to 4, both ends included.
    text->m_textInfo->wordInfo.push_back({});
    text->m_textInfo->wordInfo.back().firstCharacterIndex = 0;
    text->m_textInfo->wordInfo.back().lastCharacterIndex = 1;
    text->m_textInfo->wordInfo.back().characterCount = 2;
    text->m_textInfo->wordInfo.push_back({});
    text->m_textInfo->wordInfo.back().firstCharacterIndex = 3;
    text->m_textInfo->wordInfo.back().lastCharacterIndex = 4;
    text->m_textInfo->wordInfo.back().characterCount = 2;
    text->m_textInfo->wordCount = 2;

    // With the on-screen keyboard and none open, a press only selects the field.
    field->OnPointerDown(Pointer(Vector2{35, 3}));
    field->OnPointerDown(Pointer(Vector2{35, 3}));
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), field->get_selectionStringFocusPosition());

    SetScriptPlatformForTesting(kDesktopPlatform);
    // No new activation is asked for: the request left by the presses above is still pending and
    // is carried out by this late update.
    Late(field);
    ASSERT_TRUE(field->get_isFocused());
    // A full second passes so that the next press counts as a first one and not as the second half
    // of a double press.
    Frame(1.0);
    // The text's origin sits at the field's centre (100, 20): "cd" spans 130 to 150.
    field->OnPointerDown(Pointer(Vector2{135, 23}));
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), field->get_selectionStringFocusPosition())
        << "one press places the caret";
    // A quarter of a second is still short enough for the second press to count as a double press.
    Frame(0.25);
    field->OnPointerDown(Pointer(Vector2{135, 23}));
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), 3);
    // The selection's end is exclusive, so the word's last character 4 becomes 5.
    EXPECT_EQ(field->get_selectionStringFocusPosition(), 5);
}

// ---- Focus and the keyboard ----

TEST_F(InputFieldTest, ASelectedFieldEditsFromTheNextLateUpdateAndTheKeyboardTextIsCutAndWrittenBack)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_characterLimit(3);
    field->set_contentType(VLD_InputContentType::IntegerNumber);
    // Selecting the field records a request and nothing more; the late update opens the keyboard
    // and starts the edit.
    field->OnSelect(ScriptRuntime::New<QuarnEngine::UI::BaseEventData>(m_EventSystem));
    EXPECT_FALSE(field->get_isFocused()) << "not before the late update";
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);
    Late(field);
    EXPECT_TRUE(field->get_isFocused());
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetOptions().keyboardType, 4);
    EXPECT_EQ(keyboard->GetOptions().characterLimit, 0) << "the field cuts the text itself";

    // The field goes through the keyboard's text character by character: 1 and 2 pass, x is
    // refused by the integer validation, 4 reaches the limit of 3, and 5 is dropped.
    keyboard->Type(core::string("12x45", kMemUtility));
    Late(field);
    EXPECT_EQ(TextOf(field), "124");
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "124") << "written back";
    EXPECT_EQ(m_Heard, (Strings{"changed 124"}));

    // The keyboard merely reports that it is done. The field notices at its next late update,
    // raises submit before end, and lets the keyboard go.
    keyboard->PressReturn();
    Late(field);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(m_Heard, (Strings{"changed 124", "submit 124", "end 124"})) << "done submits";
    EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);
}

// Covers the case where the line feed arrives within the keyboard's text and not as its return
// key. What follows the line feed is dropped, and the edit ends with submit and end but without a
// change event.
TEST_F(InputFieldTest, ALineFeedTypedIntoASubmittingFieldSubmitsAndDeselectsWithoutIt)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_lineType(VLD_InputLineType::MultiLineSubmit);
    Focus(field);
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Type(core::string("ab\ncd", kMemUtility));
    Late(field);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(TextOf(field), "ab");
    EXPECT_EQ(m_Heard, (Strings{"submit ab", "end ab"}));
}

TEST_F(InputFieldTest, ACancelledKeyboardRestoresTheTextAndAReadOnlyFieldRewritesIt)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_text(S("old"));
    Focus(field);
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Type(core::string("er", kMemUtility));
    Late(field);
    // The keyboard's state changes at once; the field acts on it in the late update below, so the
    // events are cleared in between to drop the one from typing.
    keyboard->Cancel();
    m_Heard.clear();
    Late(field);
    EXPECT_EQ(TextOf(field), "old");
    EXPECT_TRUE(field->get_wasCanceled());
    // The restored text is announced as a change before the edit ends, and a cancelled keyboard
    // raises no submit.
    EXPECT_EQ(m_Heard, (Strings{"changed old", "end old"}));

    field->set_readOnly(true);
    Focus(field);
    // Focusing again shows a keyboard for the new edit, so the pointer is fetched anew and the one
    // from the cancelled edit is not used.
    keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Type(core::string("x", kMemUtility));
    Late(field);
    // In a read-only field the text flows the other way: the field's text replaces what was typed
    // on the keyboard.
    EXPECT_EQ(std::string(keyboard->GetText().c_str()), "old");
    EXPECT_EQ(TextOf(field), "old");
}

TEST_F(InputFieldTest, EscapeThroughTheKeyPumpSubmitsRestoresAndEndsTheEdit)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    field->set_text(S("old"));
    Focus(field);
    ASSERT_TRUE(field->get_isFocused());
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), 3) << "select all on focus";
    // The text is selected as a whole after focusing, so this character replaces "old" and does
    // not extend it.
    Hook::Key(*field, Character(u'n'));
    EXPECT_EQ(TextOf(field), "n");
    m_Heard.clear();
    InputEvent escape;
    escape.type = InputEventType::KeyDown;
    escape.keyCode = static_cast<int32_t>(QuarnEngine::KeyCode::Escape);
    // The event goes through the queue that OnUpdateSelected drains, so here, unlike with
    // Hook::Key, the field also acts on the finish and ends the edit.
    GetGUIEventManager().QueueEvent(escape);
    field->OnUpdateSelected(ScriptRuntime::New<QuarnEngine::UI::BaseEventData>(m_EventSystem));
    EXPECT_FALSE(field->get_isFocused());
    // Submit still carries the edited text because it is raised before the old text is put back;
    // the change and the end carry the restored one. A cancelled on-screen keyboard raises no
    // submit.
    EXPECT_EQ(m_Heard, (Strings{"submit n", "changed old", "end old"}));
}

TEST_F(InputFieldTest, DeactivationWithoutResetKeepsTheCaretAndTheScrolledText)
{
    SetScriptPlatformForTesting(kDesktopPlatform);
    Ref<VLD_InputField> field = MakeField();
    field->set_resetOnDeactivation(false);
    field->set_text(S("abc"));
    Focus(field);
    // Focusing selected the whole text, so both ends are set to 2 to leave a plain caret that can
    // be recognised afterwards.
    field->set_selectionStringAnchorPosition(2);
    field->set_selectionStringFocusPosition(2);
    Ref<QuarnEngine::RectTransform> text = field->get_textComponent()->get_rectTransform();
    // Stands for a text scrolled sideways by 15; a reset on deactivation would lose this offset.
    text->set_anchoredPosition(Vector2{-15, 0});
    m_Heard.clear();
    field->DeactivateInputField();
    EXPECT_EQ(field->get_selectionStringAnchorPosition(), 2);
    EXPECT_EQ(text->get_anchoredPosition(), (Vector2{-15, 0}));
    EXPECT_EQ(m_Heard, (Strings{"end abc"}));
}

TEST_F(InputFieldTest, ADeselectAfterAWheelStepRunsNoDeactivation)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_lineType(VLD_InputLineType::MultiLineNewline);
    field->set_text(S("a\nb\nc\nd\ne\nf\ng"));
    Focus(field);
    ASSERT_NE(ScriptedKeyboard::Shown(), nullptr);
    // Seven lines make 140 against a viewport of 40, so the wheel step really scrolls; on a text
    // that fits it would change nothing.
    Lay(field, {2, 2, 2, 2, 2, 2, 2});
    Ref<QuarnEngine::UI::PointerEventData> wheel = Pointer(Vector2{10, 10});
    wheel->set_scrollDelta(Vector2{0, -1});
    field->OnScroll(wheel);
    m_Heard.clear();
    // The wheel has already taken the key input away, so the deselect finds no edit to end: no end
    // event is raised and the keyboard is not closed.
    field->OnDeselect({});
    EXPECT_TRUE(m_Heard.empty());
    EXPECT_NE(ScriptedKeyboard::Shown(), nullptr) << "the keyboard stays open";
}

TEST_F(InputFieldTest, ASubmitOnAnIdleFieldRaisesSubmitAtOnceAndEditsFromTheNextLateUpdate)
{
    Ref<VLD_InputField> field = MakeField();
    field->set_text(S("go"));
    m_Heard.clear();
    // Submit is raised inside this call with the current text, while the edit it asks for waits
    // for the late update, as it does for a selection.
    field->OnSubmit({});
    EXPECT_EQ(m_Heard, (Strings{"submit go"}));
    EXPECT_FALSE(field->get_isFocused());
    Late(field);
    EXPECT_TRUE(field->get_isFocused());
}

// ---- Refused activations ----

TEST_F(InputFieldTest, ActivationIsRefusedWithoutTextFontActivityOrInteractivityOrAnEventSystem)
{
    const struct
    {
        const char* what;
        std::function<void(VLD_InputField&)> spoil;
        // The event system belongs to the fixture and is not made again within the test, so this
        // row has to stay last: any row after it would be refused for this reason and not for its
        // own.
        bool withoutEventSystem = false;
    } cases[] = {
        {"no text component", [](VLD_InputField& f) { f.set_textComponent({}); }},
        {"no font asset", [](VLD_InputField& f) { f.get_textComponent()->set_font({}); }},
        {"inactive", [](VLD_InputField& f) { f.set_enabled(false); }},
        {"not interactable", [](VLD_InputField& f) { f.set_interactable(false); }},
        {"no event system", [](VLD_InputField&) {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<VLD_InputField> field = MakeField();
        // The field is complete until this point, so the one thing taken away is the reason for
        // the refusal.
        c.spoil(*field);
        if (c.withoutEventSystem)
            QuarnEngine::Object::DestroyImmediate(m_EventSystem);
        field->ActivateInputField();
        // The late update is run as well, because a request that was wrongly accepted would take
        // effect there and not in the call above.
        Late(field);
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_EQ(ScriptedKeyboard::Shown(), nullptr);
        QuarnEngine::Object::DestroyImmediate(field->get_gameObject());
    }
}

// ---- Support components ----

TEST_F(InputFieldTest, ThePhoneNumberValidatorPlacesCharactersByTheLengthOnEntry)
{
    Ref<Veldtype::VLD_PhoneNumberValidator> validator = ScriptRuntime::Cast<Veldtype::VLD_PhoneNumberValidator>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_PhoneNumberValidator>()).Get());
    m_Assets.push_back(validator);
    const struct
    {
        const char* text;
        const char* want;
        // Starts at 0 and is set by the validator to just after what it wrote. A third digit
        // closes the area code: "(12" becomes "(121) " with position 6. For "(123", which lacks
        // the bracket and the space, they are added before the digit. A full or longer text is
        // left as it is and the position is 14.
        int32_t position;
    } cases[] = {
        {"", "(1", 2},           {"(1", "(11", 3},             {"(12", "(121) ", 6},           {"(123", "(123) 1", 7},
        {"(123)", "(123) 1", 7}, {"(123) 45", "(123) 451-", 10}, {"(123) 456-7890", "(123) 456-7890", 14},
        {"(123) 456-78901", "(123) 456-78901", 14},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new string for each row, because Validate replaces the text through this reference.
        Ref<System::String> text = S(c.text);
        int32_t position = 0;
        // The typed character is returned in each row, even where the text is full and nothing was
        // added, so the return value does not tell whether the text changed.
        EXPECT_EQ(validator->Validate(text, position, u'1'), u'1');
        EXPECT_EQ(text->ToUtf8(), c.want);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(InputFieldTest, TheScrollbarTrackerFollowsSelectAndDeselect)
{
    Ref<Veldtype::VLD_ScrollbarSelectionTracker> tracker =
        Object("Bar")->AddComponent<Veldtype::VLD_ScrollbarSelectionTracker>();
    EXPECT_FALSE(tracker->isSelected);
    tracker->OnSelect({});
    EXPECT_TRUE(tracker->isSelected);
    // A click on its own leaves the state as it is; the select and deselect events decide it.
    tracker->OnPointerClick(Pointer(Vector2{0, 0}));
    EXPECT_TRUE(tracker->isSelected);
    tracker->OnDeselect({});
    EXPECT_FALSE(tracker->isSelected);
}

TEST_F(InputFieldTest, TheCaretObjectIsMadeBeforeTheTextAndNeverCulled)
{
    Ref<VLD_InputField> field = MakeField();
    ASSERT_TRUE(field->CaretRect());
    Ref<QuarnEngine::Transform> caret = field->CaretRect();
    // Siblings are drawn in order, so as the first child the caret object, which also draws the
    // selection, lies behind the text's glyphs.
    EXPECT_EQ(caret->GetSiblingIndex(), 0);
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(caret->get_parent(), field->get_textComponent()->get_transform()->get_parent()));
    Ref<Veldtype::VLD_SelectionCaret> graphic = caret->GetComponent<Veldtype::VLD_SelectionCaret>();
    ASSERT_TRUE(graphic);
    // The clip rectangle lies far outside the field, so an ordinary graphic would be culled here;
    // the caret has to ignore it and stay drawn.
    graphic->Cull(Rect{1000, 1000, 1, 1}, true);
    EXPECT_FALSE(graphic->get_canvasRenderer()->get_cull());
    EXPECT_TRUE(field->CaretRenderer());
}
} // namespace
} // namespace VeldtypeTests
