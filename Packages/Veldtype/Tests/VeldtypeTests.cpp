// The text mesh package's text (a new text or font marks vertices and layout, the held one nothing) and its
// dropdown (the value compared before the clamp, the caption's text and image following the current
// option, nothing without options), and fetching or adding a component and setting a reference only when
// it differs.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_PropertySetters.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Runtime/Export/Tests/EventTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VeldtypeTests
{
namespace
{
// Starts the script runtime once for the whole test program, so the fixtures in the other test
// files depend on it too. If the start fails, the fatal check keeps the tests from running.
class Environment : public testing::Environment
{
public:
    // The physics module first: the sub-meshes' colliders are its classes. The event test scripts give
    // the dropdown's taps their scripted input.
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterPhysicsModuleScripts, &Veldtype::RegisterVeldtypeScripts, &EventTestScripts::RegisterEventTestScripts}));
    }
};
// Registered during static initialisation, before main can start the tests. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

using ScriptRuntime::Ref;
using Veldtype::VLD_Dropdown;
using Veldtype::VLD_Text;

} // namespace

TEST_F(VeldtypeTest, SetTextMarksVerticesAndLayoutOnlyWhenTheTextChanges)
{
    Ref<VLD_Text> text = Add<VLD_Text>("text");
    // The steps build on each other: each one is compared with the text the previous one left. The
    // first shows that a new text already counts as empty. Null after "abc" is a change that reads
    // back as an empty string, and a second null is not.
    const struct
    {
        const char* set;
        bool marked;
        const char* shown;
    } steps[] = {
        {"", false, ""}, {"abc", true, "abc"}, {"abc", false, "abc"}, {nullptr, true, ""}, {nullptr, false, ""}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.set ? step.set : "null");
        // Clears the marks left by construction or the previous step, so the flags below come from
        // this one call.
        text->ClearDirty();
        text->SetText(step.set ? S(step.set) : Ref<System::String>());
        EXPECT_EQ(text->IsVerticesDirty(), step.marked);
        EXPECT_EQ(text->IsLayoutDirty(), step.marked);
        EXPECT_EQ(text->get_text()->ToUtf8(), step.shown);
    }
    text->set_text(S("by the property"));
    EXPECT_EQ(text->get_text()->ToUtf8(), "by the property");
}

TEST_F(VeldtypeTest, SetFontMarksVerticesAndLayoutOnlyWhenTheFontChanges)
{
    Ref<VLD_Text> text = Add<VLD_Text>("text");
    const Ref<Veldtype::VLD_FontAsset> fonts[] = {
        ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get()),
        ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get()),
    };
    ASSERT_TRUE(fonts[0] && fonts[1]);
    // Each step starts from the font the previous one set. The two fonts are created alike, so the
    // change from 0 to 1 shows that a different object counts as a change. The steps end without a
    // font, so the text no longer refers to either when they are destroyed below.
    const struct
    {
        int font; // -1: none
        bool marked;
    } steps[] = {{-1, false}, {0, true}, {0, false}, {1, true}, {-1, true}, {-1, false}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.font);
        text->ClearDirty();
        const Ref<Veldtype::VLD_FontAsset> font = step.font < 0 ? Ref<Veldtype::VLD_FontAsset>() : fonts[step.font];
        text->set_font(font);
        EXPECT_EQ(text->IsVerticesDirty(), step.marked);
        EXPECT_EQ(text->IsLayoutDirty(), step.marked);
        EXPECT_EQ(text->get_font().Get(), font.Get());
    }
    // These fonts were not made by MakeFont and are in no list, so the test has to destroy them.
    for (const Ref<Veldtype::VLD_FontAsset>& font : fonts)
        QuarnEngine::Object::DestroyImmediate(font);
}

TEST_F(VeldtypeTest, ADropdownsValueIsComparedBeforeTheClampAndShowsItsOptionInTheCaption)
{
    Ref<VLD_Dropdown> dropdown = Add<VLD_Dropdown>("dropdown");
    Ref<VLD_Text> caption = Add<VLD_Text>("caption");
    dropdown->set_captionText(caption);
    std::vector<int32_t> heard;
    dropdown->get_onValueChanged()->AddListener(
        System::Action<int32_t>::FromLambda([&heard](int32_t value) { heard.push_back(value); }));
    // With no options there is no valid index, so the value stays at 0.
    dropdown->set_value(1);
    EXPECT_EQ(dropdown->get_value(), 0) << "without options nothing changes";
    EXPECT_EQ(caption->get_text()->ToUtf8(), "");

    auto texts = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    for (const char* option : {"low", "middle", "high"})
        texts->Add(S(option));
    // Adding options refreshes the caption at once: the value is still 0, so it shows "low"
    // without a call to set_value.
    dropdown->AddOptions(texts);
    EXPECT_EQ(dropdown->get_options()->Count(), 3);
    EXPECT_EQ(caption->get_text()->ToUtf8(), "low");
    // The comparison uses the raw argument. Setting 7 while the value is 2 differs, is clamped to
    // 2 and raises the event again although the value stays the same; setting 2 returns early and
    // raises nothing. The event carries the clamped value, so -4 is heard as 0.
    const struct
    {
        int32_t set;
        int32_t value;
        std::vector<int32_t> raised;
    } steps[] = {{7, 2, {2}}, {2, 2, {}}, {7, 2, {2}}, {-4, 0, {0}}, {1, 1, {1}}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.set);
        heard.clear();
        dropdown->set_value(step.set);
        EXPECT_EQ(dropdown->get_value(), step.value);
        EXPECT_EQ(heard, step.raised);
    }
    // The last step left the value at 1, so the caption follows the selection even after clamped
    // and ignored calls.
    EXPECT_EQ(caption->get_text()->ToUtf8(), "middle");
    dropdown->ClearOptions();
    EXPECT_EQ(caption->get_text()->ToUtf8(), "");
}
TEST_F(VeldtypeTest, TheCaptionImageShowsTheCurrentOptionsImageAndIsEnabledOnlyWithOne)
{
    Ref<VLD_Dropdown> dropdown = Add<VLD_Dropdown>("dropdown");
    Ref<QuarnEngine::UI::Image> caption = Add<QuarnEngine::UI::Image>("caption image");
    Ref<QuarnEngine::Texture2D> flagTexture = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
    Ref<QuarnEngine::Sprite> flag = QuarnEngine::Sprite::Create(flagTexture, QuarnEngine::Rect{0, 0, 4, 4}, QuarnEngine::Vector2{0.5f, 0.5f}, 100.0f);
    // The options go straight into the list before the dropdown has a caption image, so the checks
    // below rely on set_captionImage refreshing the image itself.
    dropdown->get_options()->Add(ScriptRuntime::New<Veldtype::VLD_DropdownOption>(S("with"), flag));
    dropdown->get_options()->Add(ScriptRuntime::New<Veldtype::VLD_DropdownOption>(S("without")));
    dropdown->set_captionImage(caption);
    EXPECT_TRUE(caption->get_sprite() == flag);
    EXPECT_TRUE(caption->get_enabled());
    dropdown->set_value(1);
    EXPECT_TRUE(caption->get_sprite().IsNull());
    EXPECT_FALSE(caption->get_enabled()) << "an option without image hides the caption image";
    dropdown->set_value(0);
    EXPECT_TRUE(caption->get_enabled());
    dropdown->ClearOptions();
    EXPECT_TRUE(caption->get_sprite().IsNull());
    EXPECT_FALSE(caption->get_enabled()) << "no options: no image";
    // The sprite goes before the texture it was cut from. Neither is in the fixture's lists, and
    // by now the caption has let go of the sprite.
    QuarnEngine::Object::DestroyImmediate(flag);
    QuarnEngine::Object::DestroyImmediate(flagTexture);
}
TEST_F(VeldtypeTest, GetOrAddComponentReturnsTheOneThereAndSetClassComparesByEquality)
{
    Ref<VLD_Text> text = Add<VLD_Text>("text");
    Ref<QuarnEngine::GameObject> owner = text->get_gameObject();
    // Compares addresses, so an equal but newly added component would fail; the component count
    // then rules out a second one added on the side.
    EXPECT_EQ(Veldtype::VLD_PropertySetters::GetOrAddComponent<VLD_Text>(owner).Get(), text.Get());
    EXPECT_EQ(owner->GetComponents<VLD_Text>()->Length(), 1) << "none added";

    Ref<System::String> current;
    EXPECT_FALSE(Veldtype::VLD_PropertySetters::SetClass(current, Ref<System::String>())) << "both absent";
    EXPECT_TRUE(Veldtype::VLD_PropertySetters::SetClass(current, S("a")));
    // The argument is a separately created string with the same content, so equality of content,
    // not of reference, decides that nothing changed.
    EXPECT_FALSE(Veldtype::VLD_PropertySetters::SetClass(current, S("a"))) << "equal text";
    EXPECT_TRUE(Veldtype::VLD_PropertySetters::SetClass(current, Ref<System::String>()));
    EXPECT_TRUE(current.IsNull());
}
} // namespace VeldtypeTests
