// Labels and text setters: the formatted text asking its source for the key's text, resolving escape
// pairs before the case change, showing an empty key as the empty text without asking the source, over
// the UI text and the text mesh text; the number text between its fixed texts, as a display and as a
// source; the counter label's decimal value.
#include "Game/Menus/Texts/CounterLabel.h"
#include "Game/Menus/Texts/FormattedText.h"
#include "Game/Menus/Texts/FormattedTextVariant.h"
#include "Game/Menus/Texts/NumberText.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace TextLabelTests
{
using QuarnEngine::GameObject;
using UiText = QuarnEngine::UI::Text;

class TextLabelTest : public MenuSceneFixture
{
public:
    // An inactive object below parent holding a text component, the component T added to it, then the
    // object activated and its initialisation run.
    template <class TText, class T> Ref<T> MakeWithText(Ref<GameObject> parent, Ref<TText>& text)
    {
        Ref<GameObject> go = Make("label", parent);
        go->SetActive(false);
        text = go->AddComponent<TText>();
        text->set_text(Text("old"));
        Ref<T> component = go->AddComponent<T>();
        go->SetActive(true);
        RunFrame();
        RunFrame();
        return component;
    }
};

TEST_F(TextLabelTest, TheFormattedTextShowsTheSourcesTextForItsKeyUnescapedThenInTheAskedCase)
{
    struct Case
    {
        const char* key;
        bool upperCase;
        const char* shown;
        int32_t asked; // times the source's text is asked
    };
    const Case cases[] = {
        {"", false, "", 0},                               // empty: shown empty, the source not asked
        {"", true, "", 0},                                //
        {"Level {0}\\nnext", false, "Level 7a\nnext", 1}, // filled, then the pair resolved
        {"level {0}", true, "LEVEL 7A", 1},               // upper case after the fill
        {"to \\n\\q", true, "TO \n\\Q", 0},               // resolved before the case change; unknown pair kept
        {"no place", false, "no place", 0},               // a key without a place for the text
    };
    Ref<CountingTextSource> source = Make("source")->AddComponent<CountingTextSource>();
    source->value = Text("7a");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key=" << c.key << " upper=" << c.upperCase);
        Ref<UiText> text;
        Ref<Brenvik::FormattedText> label =
            MakeWithText<UiText, Brenvik::FormattedText>(source->get_gameObject(), text);
        ASSERT_EQ(label->source.GetObject(), static_cast<System::Object*>(source.Get()));
        label->upperCase = c.upperCase;
        const int32_t before = source->asked;
        label->SetText(Text(c.key));
        EXPECT_EQ(label->get_Text()->ToUtf8(), c.key);
        EXPECT_EQ(text->get_text()->ToUtf8(), c.shown);
        EXPECT_EQ(source->asked - before, c.asked);
    }
}

TEST_F(TextLabelTest, TheVariantWritesTheTextMeshTextAndNothingWithoutAChange)
{
    Ref<CountingTextSource> source = Make("source")->AddComponent<CountingTextSource>();
    source->value = Text("b");
    Ref<Veldtype::VLD_Text> text;
    Ref<Brenvik::FormattedTextVariant> label =
        MakeWithText<Veldtype::VLD_Text, Brenvik::FormattedTextVariant>(source->get_gameObject(), text);
    label->upperCase = true;
    label->SetText(Text("a{0}"));
    EXPECT_EQ(text->get_text()->ToUtf8(), "AB");
    text->ClearDirty();
    label->OnRefresh();
    EXPECT_FALSE(text->IsVerticesDirty()) << "the same text is not written again";
    label->SetText(Text(""));
    EXPECT_EQ(text->get_text()->ToUtf8(), "");
}

TEST_F(TextLabelTest, TheNumberTextShowsItsNumberBetweenItsFixedTextsAlsoAsASource)
{
    Ref<UiText> shown;
    Ref<Brenvik::NumberText> number = MakeWithText<UiText, Brenvik::NumberText>(Ref<GameObject>(), shown);
    EXPECT_EQ(shown->get_text()->ToUtf8(), "(1)") << "the default number";
    number->number = 12;
    number->OnRefresh();
    EXPECT_EQ(shown->get_text()->ToUtf8(), "(12)");
    EXPECT_EQ(number->GetText()->ToUtf8(),
              std::string(Brenvik::NumberText::kBefore) + "12" + Brenvik::NumberText::kAfter);

    Ref<UiText> text;
    Ref<Brenvik::FormattedText> label = MakeWithText<UiText, Brenvik::FormattedText>(number->get_gameObject(), text);
    label->SetText(Text("No. {0}"));
    EXPECT_EQ(text->get_text()->ToUtf8(), "No. (12)");
}

TEST_F(TextLabelTest, TheCounterLabelShowsTheCountersDecimalValue)
{
    Ref<Brenvik::StatisticsCounter> counter = Make("counter")->AddComponent<Brenvik::StatisticsCounter>();
    counter->SetIfLarger(12);
    Ref<UiText> text;
    Ref<Brenvik::CounterLabel> label = MakeWithText<UiText, Brenvik::CounterLabel>(counter->get_gameObject(), text);
    EXPECT_EQ(text->get_text()->ToUtf8(), "12");
    counter->SetIfLarger(-3);
    label->OnRefresh();
    EXPECT_EQ(text->get_text()->ToUtf8(), "12");
}
} // namespace TextLabelTests
} // namespace GameTests
