// The menu labels over the text service: a text key's text, an entry's title (its id's text), the empty
// text for no key, no entry or a hidden title, and a new key or current entry shown at its change.
#include "Game/LevelCatalog/EntryViews/NamedEntryHolder.h"
#include "Game/LevelList/Labels/EntryTitleLabel.h"
#include "Game/LevelList/Labels/TextKeyHolder.h"
#include "Game/LevelList/Labels/TextKeyLabel.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

namespace GameTests
{
namespace MenuLabelTests
{
using QuarnEngine::GameObject;

// Shows that labels pick up their text from a localization service and follow the object above
// them. SetUp fills the service with two texts; MakeLabel then puts a label on a child of the key
// or entry holder and checks that it found the service by itself. Tests change the key or the
// current entry through the holder's setter, run one frame and read the text component.
class MenuLabelTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        Ref<GameObject> holder = Make("texts");
        // Off while the texts are added, so the service wakes with a full table.
        holder->SetActive(false);
        m_Texts = holder->AddComponent<Brenvik::LocalizationService>();
        for (const auto& [key, text] : {std::pair{"a1", "First Steps"}, std::pair{"menu.play", "Play"}})
        {
            // Keys and texts are parallel lists matched by index, so the two additions belong
            // together.
            m_Texts->keys->Add(Text(key));
            m_Texts->texts->Add(Text(text));
        }
        holder->SetActive(true);
    }
    // The label of type T on a child of source (on an object of its own without one), its text "before".
    template <class T> Ref<QuarnEngine::UI::Text> MakeLabel(Ref<GameObject> source, bool hideText = false)
    {
        Ref<GameObject> go = Make("label", source);
        go->SetActive(false);
        Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
        // A starting text that no case expects: a label that never wrote anything would still show
        // it and fail, even where an empty text is expected.
        text->set_text(Text("before"));
        Ref<T> label = go->AddComponent<T>();
        // Decided at compile time, because hideText is a field of the title label and the line
        // need not compile for another label type. For those the argument has no effect.
        if constexpr (std::is_same_v<T, Brenvik::EntryTitleLabel>)
            label->hideText = hideText;
        go->SetActive(true);
        RunFrames(2);
        EXPECT_EQ(label->texts.Get(), m_Texts.Get());
        return text;
    }
    // Builds the text expected for a key the table lacks, the marker followed by the key. Taking
    // the marker from the service keeps the tests right if it changes.
    static std::string Missing(const char* key)
    {
        return std::string(Brenvik::LocalizationService::kMissingTextMarker) + key;
    }

    Ref<Brenvik::LocalizationService> m_Texts;
};

TEST_F(MenuLabelTest, ATextKeyLabelShowsItsKeysTextAndFollowsTheKey)
{
    struct Case
    {
        const char* key;
        std::string shown;
    };
    const Case cases[] = {{"menu.play", "Play"}, {"menu.quit", Missing("menu.quit")}, {"", ""}, {nullptr, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key ? c.key : "no key");
        Ref<Brenvik::TextKeyHolder> holder = Make("key")->AddComponent<Brenvik::TextKeyHolder>();
        // The field is written directly because no label exists yet. A case without a key stores a
        // null reference, not a string.
        holder->key = c.key ? Text(c.key) : Ref<System::String>();
        Ref<QuarnEngine::UI::Text> text = MakeLabel<Brenvik::TextKeyLabel>(holder->get_gameObject());
        EXPECT_EQ(text->get_text()->ToUtf8(), c.shown);
        // Goes through the setter, unlike the assignment above, so the label that now exists can
        // learn of the change.
        holder->set_Key(Text("a1"));
        RunFrames(1);
        EXPECT_EQ(text->get_text()->ToUtf8(), "First Steps") << "a new key shows at once";
    }
}

TEST_F(MenuLabelTest, AnEntryTitleLabelShowsTheCurrentEntrysTitleUnlessHidden)
{
    Ref<Brenvik::PlayableEntry> first = MakeLevel(0);
    first->id = Text("a1");
    Ref<Brenvik::PlayableEntry> untitled = MakeLevel(0);
    // The id "a9" is not among the service's keys, so its title is the marker followed by "a9".
    untitled->id = Text("a9");
    Ref<Brenvik::NamedEntryHolder> holder = Make("entries")->AddComponent<Brenvik::NamedEntryHolder>();
    Ref<QuarnEngine::UI::Text> shown = MakeLabel<Brenvik::EntryTitleLabel>(holder->get_gameObject());
    // Both labels hang below the same holder and see the same entries, so the flag is the one
    // difference between them.
    Ref<QuarnEngine::UI::Text> hidden = MakeLabel<Brenvik::EntryTitleLabel>(holder->get_gameObject(), true);
    struct Case
    {
        const char* what;
        Ref<Brenvik::PlayableEntry> entry;
        std::string title;
    };
    // The cases run in order on the same two labels. The last repeats the first, to show that a
    // title comes back after there was no entry.
    const Case cases[] = {{"a titled level", first, "First Steps"},
                          {"a level the table lacks", untitled, Missing("a9")},
                          {"no entry", Ref<Brenvik::PlayableEntry>(), ""},
                          {"the titled level again", first, "First Steps"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        holder->set_CurrentEntry(c.entry);
        RunFrames(1);
        EXPECT_EQ(shown->get_text()->ToUtf8(), c.title);
        // Holds for the unknown id too: a hidden title shows no missing-text marker either.
        EXPECT_EQ(hidden->get_text()->ToUtf8(), "");
    }
}
} // namespace MenuLabelTests
} // namespace GameTests
