// GUI skins: the built-in slots' keys and their case-blind lookup, custom styles shadowing slots and one
// another, the table rebuilt by every slot change, the missing style with its warning, the settings'
// caret rate, activation (the default font and the callback) and the current skin, where a null or
// destroyed skin installs the built-in one.
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/MonoSerialization/TransferScriptingObject.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Utilities/WordCompare.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace GUISkinTests
{
using QuarnEngine::GUISettings;
using QuarnEngine::GUISkin;
using QuarnEngine::GUIStyle;
using ScriptRuntime::Ref;

Ref<System::String> T(const char* text)
{
    return System::String::FromUtf8(text);
}

// Tests name a style before handing it to a skin, so that afterwards they can tell whether the
// skin kept the name, as for custom styles, or overwrote it with a slot's key.
Ref<GUIStyle> Named(const char* name)
{
    Ref<GUIStyle> style = ScriptRuntime::New<GUIStyle>();
    style->set_name(T(name));
    return style;
}

// Swaps the case of ASCII letters and leaves other characters alone, so "Button" becomes "bUTTON".
// A lookup that compared case exactly could not find a key spelled this way.
std::string Flipped(const char* text)
{
    std::string flipped(text);
    for (char& c : flipped)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return flipped;
}

class GUISkinTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GUISkinTest() : ScriptAPIFixture({"QuarnEngine.IMGUIModule.dll", "QuarnEngine.TextRenderingModule.dll"}) {}

    // Skins, the callback, the default font and the lookup function are process-wide and would
    // leak into the next test. The lookup in particular resolves an id that belongs to one test's
    // skin.
    void TearDown() override
    {
        GUISkin::ResetStatics();
        GUISkin::onSkinChanged = nullptr;
        SetGUIDefaultFont(0);
        SetBuiltinGUISkinLookup(nullptr);
        ClearGUIDrawingResources();
        ScriptAPIFixture::TearDown();
    }

    // A skin hosted as the engine hosts one: made, awoken and enabled.
    Ref<GUISkin> MakeSkin(const char* name)
    {
        // Gives null after a recorded failure, so callers must check the result with ASSERT_FALSE
        // before using it. EXPECT is used here because gtest's ASSERT macros need a function that
        // returns void.
        Ref<QuarnEngine::ScriptableObject> made =
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<GUISkin>());
        EXPECT_FALSE(made.IsNull());
        if (made.IsNull() || made->GetCachedPtr() == nullptr)
            return nullptr;
        Keep(static_cast<::Object*>(made->GetCachedPtr()));
        // The name is more than a label: the warning for a missing style is expected to contain
        // it.
        made->set_name(T(name));
        return ScriptRuntime::Cast<GUISkin>(made);
    }
};

// The slots' getters in the order of the table's keys.
using SlotGetter = Ref<GUIStyle> (GUISkin::*)();
// Entry n must be the getter of the slot whose key is BuiltinKey(n), because the tests use one
// index for both. Other tests rely on the positions too: 2 is the toggle, 11 and 15 are the scroll
// bars. A new slot therefore goes in at the same place as its key. With the bound given, too many
// entries fail to compile, but a missing one leaves a null member pointer at the end.
const SlotGetter kSlotGetters[GUISkin::kBuiltinSlotCount] = {
    &GUISkin::get_box,
    &GUISkin::get_button,
    &GUISkin::get_toggle,
    &GUISkin::get_label,
    &GUISkin::get_window,
    &GUISkin::get_textField,
    &GUISkin::get_textArea,
    &GUISkin::get_horizontalSlider,
    &GUISkin::get_horizontalSliderThumb,
    &GUISkin::get_verticalSlider,
    &GUISkin::get_verticalSliderThumb,
    &GUISkin::get_horizontalScrollbar,
    &GUISkin::get_horizontalScrollbarThumb,
    &GUISkin::get_horizontalScrollbarLeftButton,
    &GUISkin::get_horizontalScrollbarRightButton,
    &GUISkin::get_verticalScrollbar,
    &GUISkin::get_verticalScrollbarThumb,
    &GUISkin::get_verticalScrollbarUpButton,
    &GUISkin::get_verticalScrollbarDownButton,
    &GUISkin::get_scrollView,
};

TEST(GUISkinKeysTest, BuiltinKeysDifferIgnoringCaseAndScrollBarPartsAreTheBarsKeyAndASuffix)
{
    // Starting b at a + 1 compares each pair once and never a key with itself. Two keys equal but
    // for case would share one entry of the case-blind table, and one slot would hide the other.
    for (int32_t a = 0; a < GUISkin::kBuiltinSlotCount; ++a)
        for (int32_t b = a + 1; b < GUISkin::kBuiltinSlotCount; ++b)
            EXPECT_NE(StrICmp(GUISkin::BuiltinKey(a), GUISkin::BuiltinKey(b)), 0)
                << GUISkin::BuiltinKey(a) << " " << GUISkin::BuiltinKey(b);
    // The indices just outside both ends give null, so a caller may probe a slot number without
    // checking its range first.
    EXPECT_EQ(GUISkin::BuiltinKey(-1), nullptr);
    EXPECT_EQ(GUISkin::BuiltinKey(GUISkin::kBuiltinSlotCount), nullptr);
    struct Part
    {
        int32_t bar;
        int32_t part;
        const char* suffix;
    };
    // Slots 11 and 15 are the bars; the three after each are its thumb, decrease and increase buttons.
    const Part parts[] = {
        {11, 12, GUISkin::kThumbSuffix}, {11, 13, GUISkin::kLeftButtonSuffix}, {11, 14, GUISkin::kRightButtonSuffix},
        {15, 16, GUISkin::kThumbSuffix}, {15, 17, GUISkin::kUpButtonSuffix},   {15, 18, GUISkin::kDownButtonSuffix},
    };
    // The bar's key with the suffix appended must spell the part's key exactly. Unlike the loop
    // above, this comparison is case-sensitive: key 11 plus the thumb suffix has to equal key 12
    // to the letter.
    for (const Part& part : parts)
        EXPECT_EQ(std::string(GUISkin::BuiltinKey(part.bar)) + part.suffix, GUISkin::BuiltinKey(part.part));
}

TEST_F(GUISkinTest, ANewSkinFillsEverySlotAndFindsEachByItsKeyInAnyCase)
{
    Ref<GUISkin> skin = MakeSkin("fresh");
    ASSERT_FALSE(skin.IsNull());
    ASSERT_FALSE(skin->get_customStyles().IsNull());
    // A new skin starts with a custom array of length one, not with a null or an empty one.
    EXPECT_EQ(skin->get_customStyles()->Length(), 1);
    for (int32_t slot = 0; slot < GUISkin::kBuiltinSlotCount; ++slot)
    {
        const char* key = GUISkin::BuiltinKey(slot);
        SCOPED_TRACE(key);
        Ref<GUIStyle> style = ((*skin).*kSlotGetters[slot])();
        ASSERT_FALSE(style.IsNull()) << "filled on enable";
        EXPECT_EQ(style->get_name()->ToUtf8(), key) << "renamed to its key";
        // Both lookups compare pointers, so they must return the very object the slot's getter
        // returns. An equal copy would fail.
        EXPECT_EQ(skin->LookupStyle(T(key)).Get(), style.Get());
        EXPECT_EQ(skin->LookupStyle(T(Flipped(key).c_str())).Get(), style.Get());
    }
    // An unknown name and a null string both give null without a word in the log. The warning
    // belongs to StyleOrMissing.
    EXPECT_TRUE(skin->LookupStyle(T("no such style")).IsNull());
    EXPECT_TRUE(skin->LookupStyle(Ref<System::String>()).IsNull());
    // Nothing has cleared the log, so this covers making the skin and filling its slots as well as
    // the failed lookups.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(GUISkinTest, CustomStylesShadowSlotsAndEachOtherInArrayOrderSkippingNulls)
{
    Ref<GUISkin> skin = MakeSkin("custom");
    ASSERT_FALSE(skin.IsNull());
    // Taken before the custom styles are set, to show further down that shadowing changes what a
    // lookup finds and not what the slot holds.
    Ref<GUIStyle> slotButton = skin->get_button();
    Ref<GUIStyle> shadow = Named("bUTTON");
    Ref<GUIStyle> first = Named("Heading");
    Ref<GUIStyle> later = Named("HEADING");
    Ref<System::Array<GUIStyle>> customs = System::Array<GUIStyle>::New(4);
    (*customs)[0] = first;
    (*customs)[1] = shadow;
    // [2] stays null
    (*customs)[3] = later;
    // The elements are all in place before the setter runs, so the lookups below don't depend on
    // later writes into the array being noticed.
    skin->set_customStyles(customs);
    struct Case
    {
        const char* name;
        GUIStyle* expected;
    };
    // The shadow wins over the slot under either spelling of "button". "Heading" at index 0 and
    // "HEADING" at index 3 are one key, and the later element wins. No custom style is called
    // "Label", so that lookup falls through to the slot.
    const Case cases[] = {
        {"Button", shadow.Get()},
        {"button", shadow.Get()},
        {"heading", later.Get()},
        {"Label", skin->get_label().Get()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin->LookupStyle(T(c.name)).Get(), c.expected) << c.name;
    EXPECT_EQ(skin->get_button().Get(), slotButton.Get()) << "the slot keeps its own style";
    EXPECT_EQ(shadow->get_name()->ToUtf8(), "bUTTON") << "custom styles keep their names";
    // Of the four elements the null adds nothing, the shadow takes over the Button entry, and the
    // two headings share one. That leaves one entry more than there are slots.
    int32_t count = 0;
    Ref<System::Collections::IEnumerator> styles = skin->StyleEnumerator();
    while (styles->MoveNext())
        ++count;
    EXPECT_EQ(count, GUISkin::kBuiltinSlotCount + 1) << "the slots and one heading";
}

TEST_F(GUISkinTest, SettingASlotRebuildsTheTableAtOnceAndRenamesTheNewStyleToTheSlotsKey)
{
    Ref<GUISkin> skin = MakeSkin("slots");
    ASSERT_FALSE(skin.IsNull());
    Ref<GUIStyle> old = skin->get_toggle();
    Ref<GUIStyle> replacement = Named("mine");
    skin->set_toggle(replacement);
    // Slot 2 is the toggle, as in the getter table. Setting the slot changes the name of the
    // caller's own style object, not of a copy.
    EXPECT_EQ(replacement->get_name()->ToUtf8(), GUISkin::BuiltinKey(2));
    EXPECT_EQ(skin->LookupStyle(T(GUISkin::BuiltinKey(2))).Get(), replacement.Get());
    EXPECT_NE(skin->LookupStyle(T(GUISkin::BuiltinKey(2))).Get(), old.Get());
    // The table is keyed by the new name, so the name the style came with finds nothing.
    EXPECT_TRUE(skin->LookupStyle(T("mine")).IsNull());
    // Null is accepted and does not leave a hole: the slot is filled again before the getter is
    // called.
    skin->set_toggle(nullptr);
    EXPECT_FALSE(skin->get_toggle().IsNull()) << "an emptied slot gets a default style";
}

TEST_F(GUISkinTest, AMissingNameWarnsAndGivesTheSharedRedMissingStyle)
{
    Ref<GUISkin> skin = MakeSkin("Plain Skin");
    ASSERT_FALSE(skin.IsNull());
    Ref<GUIStyle> missing = skin->StyleOrMissing(T("NoSuchStyle"));
    // The same object comes back from the static getter, so changing the missing style through one
    // skin would show in all of them.
    EXPECT_EQ(missing.Get(), GUISkin::get_missingStyle().Get());
    // The warning has to carry both the name that was asked for and the skin's name, or it would
    // not tell which skin to mend.
    EXPECT_TRUE(m_Log.HasEntryContaining("NoSuchStyle")) << m_Log.GetConsoleText().c_str();
    EXPECT_TRUE(m_Log.HasEntryContaining("Plain Skin")) << m_Log.GetConsoleText().c_str();
    EXPECT_TRUE(missing->get_stretchHeight());
    const QuarnEngine::Color red = missing->get_normal()->get_textColor();
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.b, 0.0f);
    EXPECT_EQ(red.a, 1.0f);
    Ref<GUISkin> other = MakeSkin("other");
    ASSERT_FALSE(other.IsNull());
    EXPECT_EQ(other->StyleOrMissing(T("also missing")).Get(), missing.Get()) << "one for all skins";
    // The two failed lookups above have logged. Clearing here makes the last check speak only of
    // "LABEL", which is found in spite of its case and must not warn.
    m_Log.Clear();
    EXPECT_EQ(skin->StyleOrMissing(T("LABEL")).Get(), skin->get_label().Get());
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(GUISkinTest, ANullCustomArrayLogsAMessageAndKeepsTheBuiltinStyles)
{
    Ref<GUISkin> skin = MakeSkin("no customs");
    ASSERT_FALSE(skin.IsNull());
    // Cleared so that the entry checked below can only come from setting the null array.
    m_Log.Clear();
    skin->set_customStyles(nullptr);
    EXPECT_FALSE(m_Log.GetEntries().empty());
    // The table is still usable after the null array: "box" in lower case finds the slot's style.
    EXPECT_EQ(skin->LookupStyle(T("box")).Get(), skin->get_box().Get());
}

TEST_F(GUISkinTest, TheSettingsStartAtTheirDefaultsAndANegativeFlashSpeedReadsThePlatformRate)
{
    Ref<GUISkin> skin = MakeSkin("settings");
    ASSERT_FALSE(skin.IsNull());
    Ref<GUISettings> settings = skin->get_settings();
    ASSERT_FALSE(settings.IsNull());
    EXPECT_TRUE(settings->get_selectWordOnDoubleClick());
    EXPECT_TRUE(settings->get_selectLineOnTripleClick());
    EXPECT_EQ(settings->get_cursorColor().g, 1.0f);
    EXPECT_EQ(settings->get_selectionColor().r, 0.5f);
    EXPECT_EQ(settings->get_selectionColor().b, 1.0f);
    // The expected rate is read from the platform call rather than written as a number, since it
    // may differ between machines. It must be above zero, or the cases below could not tell a
    // stored 0 from the platform's rate.
    const float platform = GUISettings::Internal_GetCursorFlashSpeed();
    EXPECT_GT(platform, 0.0f);
    struct Case
    {
        float stored;
        float read;
    };
    // Any negative value stands for the platform's rate, not just -1, as the -0.25 case shows.
    // Zero is an ordinary value and is read back as 0, and so is 0.75.
    const Case cases[] = {{-1.0f, platform}, {-0.25f, platform}, {0.0f, 0.0f}, {0.75f, 0.75f}};
    for (const Case& c : cases)
    {
        settings->SetCursorFlashSpeed(c.stored);
        EXPECT_EQ(settings->get_cursorFlashSpeed(), c.read) << c.stored;
    }
}

TEST_F(GUISkinTest, ActivatingMakesTheSkinsFontTheDefaultAndRunsTheCallback)
{
    Ref<GUISkin> skin = MakeSkin("active");
    ASSERT_FALSE(skin.IsNull());
    static int32_t s_Changes = 0;
    // The counter is static so that the lambda can reach it without a capture. It therefore keeps
    // its value if the test runs again in the same process, and has to be zeroed here.
    s_Changes = 0;
    GUISkin::onSkinChanged = System::Action<>::FromLambda([] { ++s_Changes; });
    skin->Activate();
    EXPECT_EQ(GUISkin::active.Get(), skin.Get());
    EXPECT_EQ(s_Changes, 1);
    EXPECT_EQ(GetGUIDefaultFont(), 0) << "a skin without a font";
}

// The built-in skin stands in the engine's resources; here the lookup hands out a skin of the test's.
int32_t s_BuiltinSkinID = 0;
// Ignores the requested name. It resolves the stored id on every call instead of holding a
// pointer, so it can't hand out the address of a skin that has since been destroyed.
Object* LookupBuiltinSkin(const char*)
{
    return FindLiveObject(s_BuiltinSkinID);
}

TEST_F(GUISkinTest, ANullOrDestroyedCurrentSkinInstallsTheBuiltinSkin)
{
    Ref<GUISkin> builtin = MakeSkin("builtin");
    Ref<GUISkin> mine = MakeSkin("mine");
    ASSERT_FALSE(builtin.IsNull());
    ASSERT_FALSE(mine.IsNull());
    // The id has to be stored before a null skin is applied, because the lookup reads it at that
    // moment.
    s_BuiltinSkinID = builtin->GetInstanceID();
    ClearGUIDrawingResources();
    SetBuiltinGUISkinLookup(&LookupBuiltinSkin);
    GUISkin::ApplySkin(mine);
    EXPECT_EQ(GUISkin::CurrentSkinOrNull().Get(), mine.Get());
    EXPECT_EQ(GUISkin::active.Get(), mine.Get());
    GUISkin::ApplySkin(nullptr);
    EXPECT_EQ(GUISkin::CurrentSkinOrNull().Get(), builtin.Get());
    // Made current again first, so that the next line destroys the skin in use.
    GUISkin::ApplySkin(mine);
    QuarnEngine::Object::DestroyImmediate(mine);
    // The script reference is still not null here; only the native object behind it is gone. A
    // plain null test on the reference would let the dead skin through.
    GUISkin::ApplySkin(mine);
    EXPECT_EQ(GUISkin::CurrentSkinOrNull().Get(), builtin.Get()) << "a destroyed skin";
    EXPECT_EQ(GUISkin::active.Get(), builtin.Get());
    // ApplySkin worked above without an OnGUI pass, while the script-facing getter and setter
    // raise an exception outside one. The null argument is not what the setter objects to.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { GUISkin::GetCurrentSkin(); }).className, "ArgumentException")
        << "outside OnGUI";
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { GUISkin::SetCurrentSkin(nullptr); }).className, "ArgumentException");
}
using ByteBuffer = dynamic_array<uint8_t>;

::GUIStyle& NativeOf(const Ref<GUIStyle>& style)
{
    // Follows the pointer kept in the script style's IntPtr field and dereferences it unchecked,
    // so the style must be non-null and have its native half. The result is a reference into that
    // half, not a copy, and must not outlive it.
    return *ScriptingObjectWithIntPtrField<::GUIStyle>(style.Get()).GetPtr();
}

// A native style whose every stored field differs from the defaults and from its neighbours.
void Distinguish(::GUIStyle& style, int32_t seed)
{
    // Seeds must have equally many digits if two written styles are to be swapped in place: "style
    // 1" and "style 2" take the same number of bytes.
    style.m_Name = core::string(("style " + std::to_string(seed)).c_str());
    // Red and alpha vary with the state and green with the seed. State 2 of seed 1 gets (0.25,
    // 0.01, 0.5, 0.875), so mixed-up states or styles show.
    for (int32_t i = 0; i < ::GUIStyle::kStateCount; ++i)
        style.StateAt(i)->m_TextColor = ColorRGBAf(0.125f * i, 0.01f * seed, 0.5f, 1.0f - 0.0625f * i);
    // Seed 1 numbers the border 101 to 104, the margin 105 to 108, the padding 109 to 112 and the
    // overflow 113 to 116; seed 2 starts at 201. Braced initialisers are evaluated from left to
    // right, so the order is fixed.
    int32_t next = seed * 100;
    for (RectOffset* offset : {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow})
        *offset = RectOffset{++next, ++next, ++next, ++next};
    style.m_Alignment = 7;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 2;
    style.m_ContentOffset = Vector2f(3.5f, -4.5f);
    style.m_FixedWidth = 61.0f + seed;
    style.m_FixedHeight = 17.0f + seed;
    style.m_FontSize = 13 + seed;
    style.m_FontStyle = 3;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
}

ByteBuffer WrittenNatively(::GUIStyle& style)
{
    ByteBuffer bytes(kMemTempAlloc);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    style.Transfer(write);
    // Writing is completed before the buffer is returned, so that nothing is left behind in the
    // cached writer.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

ByteBuffer WrittenThroughTheRow(System::Object* object)
{
    ByteBuffer bytes(kMemTempAlloc);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    // Writes by way of the object's script class instead of calling the native Transfer. The
    // stream setup is the same as in WrittenNatively, so the two outputs can be compared byte for
    // byte.
    TransferScriptingObject(write, object, ScriptingObjectGetClass(object));
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

void ReadThroughTheRow(System::Object* object, const ByteBuffer& bytes)
{
    StreamedBinaryRead read(0, kMemTempAlloc);
    MemoryCacheReader source(bytes);
    // The reader is given the whole buffer, from 0 to its size. It reads from the caller's bytes,
    // which must stay alive until End.
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    TransferScriptingObject(read, object, ScriptingObjectGetClass(object));
    read.GetCachedReader().End();
}

TEST_F(GUISkinTest, AStyleWrittenNativelyReadsBackThroughTheScriptStyleRowFieldForField)
{
    ASSERT_NE(GetTransferScriptingTraits(kTransferKindStreamedBinaryRead), nullptr);
    // Fatal on purpose: without the style row the transfers below would have nothing to test.
    ASSERT_EQ(GetTransferScriptingTraits(kTransferKindStreamedBinaryRead)->entries.size(), 33u)
        << "the GUI module installs the style row";
    Ref<GUISkin> written = MakeSkin("written");
    Ref<GUISkin> read = MakeSkin("read");
    ASSERT_FALSE(written.IsNull());
    ASSERT_FALSE(read.IsNull());
    ::GUIStyle& box = NativeOf(written->get_box());
    // Makes the box unlike the other slots. The search below stops at the first match, and a box
    // equal to another slot could match at the wrong place.
    Distinguish(box, 1);
    const ByteBuffer native = WrittenNatively(box);
    ByteBuffer skin = WrittenThroughTheRow(written.Get());
    const auto at = std::search(skin.begin(), skin.end(), native.begin(), native.end());
    ASSERT_NE(at, skin.end()) << "the row writes the native style's bytes";

    // The box's bytes replaced by those of another native style: the row reads them into the box.
    ::GUIStyle other;
    Distinguish(other, 2);
    const ByteBuffer otherBytes = WrittenNatively(other);
    // The patch overwrites bytes in place, so both styles must be equally long or everything after
    // the box would shift.
    ASSERT_EQ(otherBytes.size(), native.size());
    std::copy(otherBytes.begin(), otherBytes.end(), at);
    ReadThroughTheRow(read.Get(), skin);
    ::GUIStyle& got = NativeOf(read->get_box());
    // Compares every written byte at once; the checks that follow name the field that went wrong.
    // With seed 2 the font size is 13 + 2 = 15, the width 61 + 2 = 63 and the height 17 + 2 = 19.
    EXPECT_EQ(WrittenNatively(got), otherBytes);
    EXPECT_EQ(std::string(got.m_Name.c_str()), "style 2");
    for (int32_t i = 0; i < ::GUIStyle::kStateCount; ++i)
        EXPECT_EQ(got.StateAt(i)->m_TextColor, other.StateAt(i)->m_TextColor) << "state " << i;
    EXPECT_EQ(got.m_Overflow.m_Bottom, other.m_Overflow.m_Bottom);
    EXPECT_EQ(got.m_Alignment, 7);
    EXPECT_EQ(got.m_FontSize, 15);
    EXPECT_EQ(got.m_FontStyle, 3);
    EXPECT_EQ(got.m_ImagePosition, 2);
    EXPECT_EQ(got.m_FixedWidth, 63.0f);
    EXPECT_EQ(got.m_FixedHeight, 19.0f);
    EXPECT_FALSE(got.m_RichText);
    EXPECT_FALSE(got.m_StretchWidth);
    EXPECT_TRUE(got.m_StretchHeight);
}
} // namespace GUISkinTests
