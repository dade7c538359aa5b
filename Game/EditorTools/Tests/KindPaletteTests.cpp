// The level editor's object kind palette: which kinds the palette lists and how its filters pair with a
// kind's flags, the variant list of an object (hidden variants and the object's own left out), the
// variant a source picks by index or by the selected object's recorded prefab key, the kind of a
// selected object, and the items' count, name and description labels and icon.
#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"
#include "Game/EditorTools/KindPalette/KindCountLabel.h"
#include "Game/EditorTools/KindPalette/KindDescriptionLabel.h"
#include "Game/EditorTools/KindPalette/KindNameLabel.h"
#include "Game/EditorTools/KindPalette/KindPaletteBuilder.h"
#include "Game/EditorTools/KindPalette/KindVariantSource.h"
#include "Game/EditorTools/KindPalette/SelectedObjectKindSource.h"
#include "Game/EditorTools/KindPalette/VariantIconImage.h"
#include "Game/EditorTools/KindPalette/VariantListBuilder.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/LevelLoading/CloneOrigin.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <string>
#include <vector>

namespace GameTests
{
namespace KindPaletteTests
{
using Brenvik::EditorObjectKind;
using Brenvik::EditorObjectKindHolder;
using Brenvik::EditorObjectVariant;
using Brenvik::KindVariantSource;
using QuarnEngine::GameObject;

// Builds small editor scenes and compares what the palette components choose or show with the
// kinds and variants that were put in. The components form a chain: a holder carries a kind, a
// variant source picks one of its variants, and builders, labels and images turn these into child
// objects, text or a sprite. Tests that rely on waking wire an inactive object first, then
// activate it and call Settle, so the components start with their fields set; others call IsListed
// or Transform directly. The kinds live in the catalogue of m_Editor, which AddIconKind extends
// and FindObjectKind searches.
Ref<System::String> Str(const std::string& text)
{
    return System::String::FromUtf8(text);
}

class KindPaletteTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
        m_Icon = MakeSprite();
        m_Placeholder = MakeSprite();
        m_Catalogue = Make("Catalogue");
        m_Catalogue->SetActive(false);
    }
    // Made by script code, so destroyed by it: the scene's teardown leaves them to their creator.
    void TearDown() override
    {
        for (const Ref<QuarnEngine::Sprite>& sprite : {m_Icon, m_Placeholder})
        {
            // MakeSprite keeps no other handle to the texture, so it has to be fetched before the
            // sprite is destroyed.
            Ref<QuarnEngine::Texture2D> texture = sprite->get_texture();
            QuarnEngine::Object::DestroyImmediate(sprite);
            QuarnEngine::Object::DestroyImmediate(texture);
        }
        EditorToolScene::TearDown();
    }
    // A kind of the editor's catalogue with one variant per key; an empty key is a variant without icon.
    Ref<EditorObjectKind> AddIconKind(int32_t id, const std::vector<std::string>& keys)
    {
        Ref<EditorObjectKind> kind = ScriptRuntime::New<EditorObjectKind>();
        kind->id = Brenvik::EditorObjectKinds::FromNumber(id);
        for (const std::string& key : keys)
        {
            Ref<EditorObjectVariant> variant = ScriptRuntime::New<EditorObjectVariant>();
            variant->prefabKey = Str(key);
            // Variants with a key share m_Icon, so icon checks can tell with from without, but not
            // one variant from another.
            if (!key.empty())
                variant->icon = m_Icon;
            kind->variants->Add(variant);
        }
        // Once in the catalogue, the kind is seen by the palette builder and FindObjectKind. The
        // caller gets the same object back, so it can still change flags, keys and variants
        // afterwards.
        m_Editor->objectKinds->Add(kind);
        return kind;
    }
    // A prefab kept inactive under the catalogue object, so that only its copies wake.
    Ref<GameObject> ItemPrefab(const char* name)
    {
        return Make(name, m_Catalogue);
    }
    // The names of the object's children, in order.
    static std::vector<std::string> ChildNames(const Ref<GameObject>& parent)
    {
        std::vector<std::string> names;
        Ref<QuarnEngine::Transform> transform = parent->get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            names.push_back(transform->GetChild(i)->get_gameObject()->get_name()->ToUtf8());
        return names;
    }

    static Ref<QuarnEngine::Sprite> MakeSprite()
    {
        return QuarnEngine::Sprite::Create(ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false),
                                           QuarnEngine::Rect{0, 0, 4, 4}, QuarnEngine::Vector2{0.5f, 0.5f}, 100.0f);
    }

    Ref<QuarnEngine::Sprite> m_Icon;
    // What an icon image shows before its variant's icon replaces it.
    Ref<QuarnEngine::Sprite> m_Placeholder;
    // Inactive parent of the item prefabs; it has nothing to do with the catalogue of kinds in
    // m_Editor.
    Ref<GameObject> m_Catalogue;
};

TEST_F(KindPaletteTest, ThePaletteListsKindsWhoseFirstVariantHasAnIconAndWhoseFlagsMatchTheFiltersReversed)
{
    // Kinds the scene already holds could add children of their own, so the catalogue starts
    // empty.
    m_Editor->objectKinds->Clear();
    AddIconKind(10, {"a"});
    AddIconKind(11, {"", "b"});  // a later variant's icon does not count
    AddIconKind(12, {});         // no variants
    AddIconKind(13, {"c", ""});  // only the first variant's icon counts
    Ref<GameObject> prefab = ItemPrefab("item");
    prefab->AddComponent<EditorObjectKindHolder>();
    Ref<GameObject> palette = Make("Palette");
    // The prefab and the filter must be in place before the builder wakes, since it builds its
    // list once.
    palette->SetActive(false);
    Ref<Brenvik::KindPaletteBuilder> builder = palette->AddComponent<Brenvik::KindPaletteBuilder>();
    builder->itemPrefab = prefab;
    builder->thirdFilter = true; // the kinds' default flags: actionFlag only
    palette->SetActive(true);
    Settle();
    // The children are named after the kind's number, not after the prefab, and follow the order
    // of the catalogue.
    EXPECT_EQ(ChildNames(palette), (std::vector<std::string>{"10", "13"}));
    Ref<QuarnEngine::Transform> first = palette->get_transform()->GetChild(0);
    EXPECT_EQ(first->get_localPosition(), QuarnEngine::Vector3{});
    Ref<EditorObjectKindHolder> holder = first->GetComponent<EditorObjectKindHolder>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->get_Value().Get(), m_Editor->FindObjectKind(Brenvik::EditorObjectKinds::FromNumber(10)).Get()) << "the item holds its kind";
    Settle();
    EXPECT_EQ(ChildNames(palette).size(), 2u) << "built once";
}

TEST_F(KindPaletteTest, TheFiltersPairWithTheKindsFlagsInReverseOrder)
{
    struct Case
    {
        bool action, extra, palette; // the kind's flags, in declaration order
        bool first, second, third;   // the builder's filters
        bool listed;
    };
    // A row is listed exactly when first equals palette, second equals extra and third equals
    // action. Row two has the action flag and the first filter: pairing in declaration order would
    // list it, the reversed pairing does not. Row seven shows that a clear filter refuses a set
    // flag instead of ignoring it.
    const Case cases[] = {
        {true, false, false, false, false, true, true},
        {true, false, false, true, false, false, false},
        {false, false, true, true, false, false, true},
        {false, false, true, false, false, true, false},
        {false, true, false, false, true, false, true},
        {true, true, true, true, true, true, true},
        {true, true, true, true, true, false, false},
        {false, false, false, false, false, false, true},
    };
    Ref<Brenvik::KindPaletteBuilder> builder = Make("Palette")->AddComponent<Brenvik::KindPaletteBuilder>();
    Ref<EditorObjectKind> kind = AddIconKind(20, {"k"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.action << c.extra << c.palette << " filters " << c.first
                                        << c.second << c.third);
        // One kind and one builder serve the whole table, so each row writes all six values and
        // nothing carries over from the row before.
        kind->actionFlag = c.action;
        kind->extraActionFlag = c.extra;
        kind->paletteFlag = c.palette;
        builder->firstFilter = c.first;
        builder->secondFilter = c.second;
        builder->thirdFilter = c.third;
        EXPECT_EQ(builder->IsListed(kind), c.listed);
    }
}

TEST_F(KindPaletteTest, AVariantSourcePicksByIndexOrByTheSelectedObjectsRecordedPrefabKey)
{
    // "rock-small" stands before "rock" and begins with the same text, so a prefix match would
    // pick index 0 instead of 1.
    Ref<EditorObjectKind> kind = AddIconKind(30, {"rock-small", "rock", "rock-large"});
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, QuarnEngine::Vector3{});
    ASSERT_TRUE(rock->GetComponent<Brenvik::CloneOrigin>()) << "the factory records the prefab on its copies";
    Ref<Brenvik::LevelEditorObject> stray = Make("stray")->AddComponent<Brenvik::LevelEditorObject>();
    Ref<GameObject> host = Make("variant");
    // The host stays inactive throughout: Transform is called directly and goes by the fields as
    // they stand at that call.
    host->SetActive(false);
    Ref<KindVariantSource> source = host->AddComponent<KindVariantSource>();
    Ref<FixedHandle> handle = host->AddComponent<FixedHandle>();
    struct Case
    {
        const char* what;
        bool matchSelected;
        int32_t fixedIndex;
        Ref<Brenvik::LevelEditorObject> selected;
        int32_t expected; // -1: none
    };
    // The rows that match the selection keep fixedIndex at 0, a valid index. If a failed match
    // fell back to it, the last two rows would give variant 0 instead of none.
    const Case cases[] = {
        {"index 0", false, 0, {}, 0},
        {"the last index", false, 2, {}, 2},
        {"the variant count", false, 3, {}, -1},
        {"below 0", false, -1, {}, -1},
        {"the selected object's key", true, 0, rock, 1},
        {"nothing selected", true, 0, {}, -1},
        {"an object with no recorded key", true, 0, stray, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        source->matchSelected = c.matchSelected;
        source->fixedIndex = c.fixedIndex;
        source->selectionSource = handle;
        handle->owner = c.selected;
        Ref<EditorObjectVariant> picked = source->Transform(kind);
        EXPECT_EQ(picked.Get(), c.expected < 0 ? nullptr : (*kind->variants)[c.expected].Get());
    }
    (*kind->variants)[1]->prefabKey = Str("boulder");
    // The rock still records "rock", but no variant has that key any more, so the match that gave
    // index 1 finds nothing.
    source->matchSelected = true;
    handle->owner = rock;
    EXPECT_FALSE(source->Transform(kind)) << "keys compare as texts";
    EXPECT_FALSE(source->Transform(Ref<EditorObjectKind>()));
}

TEST_F(KindPaletteTest, TheSelectedObjectsKindIsItsCatalogueKind)
{
    Ref<Brenvik::SelectedObjectKindSource> source =
        Make("kind")->AddComponent<Brenvik::SelectedObjectKindSource>();
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, QuarnEngine::Vector3{});
    EXPECT_EQ(source->Transform(rock).Get(), m_Editor->FindObjectKind(kRock).Get());
    EXPECT_FALSE(source->Transform(Ref<Brenvik::LevelEditorObject>()));
    // The source goes by the object's kind field at the time of the call: changing it on the same
    // rock turns a found kind into none.
    rock->kind = Brenvik::EditorObjectKinds::FromNumber(77);
    EXPECT_FALSE(source->Transform(rock)) << "a kind the catalogue does not name";
}

TEST_F(KindPaletteTest, TheVariantListLeavesOutHiddenVariantsAndWithoutIncludeCurrentTheObjectsOwn)
{
    // By index, variant 0 is shown, 1 is hidden, 2 is the placed rock's own and 3 is shown. That
    // leaves {0, 3}, or {0, 2, 3} with the current one.
    Ref<EditorObjectKind> kind = AddIconKind(40, {"rock-small", "rock-hidden", "rock", "rock-large"});
    (*kind->variants)[1]->hidden = true;
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, QuarnEngine::Vector3{});
    Ref<GameObject> prefab = ItemPrefab("variant item");
    prefab->AddComponent<KindVariantSource>();
    for (bool includeCurrent : {false, true})
    {
        SCOPED_TRACE(includeCurrent ? "with the current variant" : "without the current variant");
        Ref<GameObject> panel = Make("Object Panel");
        panel->SetActive(false);
        // The panel supplies what the list needs from above: the kind, the object, and a source
        // that matches the object's key to its variant. The builder sits on a child and is handed
        // none of them directly.
        panel->AddComponent<EditorObjectKindHolder>()->SetKind(kind);
        panel->AddComponent<FixedHandle>()->owner = rock;
        panel->AddComponent<KindVariantSource>()->matchSelected = true;
        Ref<GameObject> list = Make("List", panel);
        Ref<Brenvik::VariantListBuilder> builder = list->AddComponent<Brenvik::VariantListBuilder>();
        builder->itemPrefab = prefab;
        builder->includeCurrent = includeCurrent;
        panel->SetActive(true);
        Settle();
        std::vector<int32_t> indices;
        Ref<QuarnEngine::Transform> items = list->get_transform();
        for (int32_t i = 0; i < items->get_childCount(); ++i)
        {
            Ref<KindVariantSource> item = items->GetChild(i)->GetComponent<KindVariantSource>();
            // fixedIndex is the place in kind->variants, not in the list: without the current
            // variant the second item holds 3. Numbering the items after filtering would make them
            // resolve to the wrong variants.
            indices.push_back(item->fixedIndex);
            // The item prefab has no kind holder, so an item can resolve its variant only through
            // the kind on the panel above it.
            EXPECT_EQ(item->get_Value().Get(), (*kind->variants)[item->fixedIndex].Get()) << "each item shows its own";
        }
        EXPECT_EQ(indices, includeCurrent ? (std::vector<int32_t>{0, 2, 3}) : (std::vector<int32_t>{0, 3}));
        QuarnEngine::Object::DestroyImmediate(panel);
    }
}

TEST_F(KindPaletteTest, TheCountLabelShowsCountSeparatorAndLimitAndHidesForAKindWithoutLimit)
{
    Place(kRock, QuarnEngine::Vector3{});
    auto makeLabel = [this](Brenvik::EditorObjectKindId kindId) {
        Ref<GameObject> go = Make("count");
        go->SetActive(false);
        Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
        go->AddComponent<EditorObjectKindHolder>()->SetKind(m_Editor->FindObjectKind(kindId));
        go->AddComponent<Brenvik::KindCountLabel>();
        go->SetActive(true);
        Settle();
        return text;
    };
    Ref<QuarnEngine::UI::Text> rockCount = makeLabel(kRock);
    // The rock kind's limit of 3 comes from the scene's catalogue; this test does not set it.
    EXPECT_EQ(rockCount->get_text()->ToUtf8(), std::string("1") + Brenvik::KindCountLabel::kSeparator + "3");
    Place(kRock, QuarnEngine::Vector3{2.0f, 0.0f, 0.0f});
    // There is no Settle between placing and reading, so the label has to update during Place
    // itself.
    EXPECT_EQ(rockCount->get_text()->ToUtf8(), std::string("2") + Brenvik::KindCountLabel::kSeparator + "3")
        << "the registry's changes rewrite it";

    Ref<QuarnEngine::UI::Text> portalCount = makeLabel(Brenvik::EditorObjectKindId::Portal);
    // makeLabel activated this object, so it was the label that switched it off again.
    EXPECT_FALSE(portalCount->get_gameObject()->get_activeSelf()) << "a kind without limit hides the label";
    EXPECT_EQ(portalCount->get_text()->ToUtf8(), "");
}

TEST_F(KindPaletteTest, NameAndDescriptionLabelsShowTheTextTablesTextsOfTheKindsKeys)
{
    Ref<GameObject> textsObject = Make("texts");
    textsObject->SetActive(false);
    Ref<Brenvik::LocalizationService> texts = textsObject->AddComponent<Brenvik::LocalizationService>();
    // keys and texts are parallel lists: entry i of one belongs to entry i of the other, so both
    // must grow together.
    texts->keys->Add(Str("kind.rock"));
    texts->texts->Add(Str("Rock"));
    texts->keys->Add(Str("kind.rock.about"));
    texts->texts->Add(Str("Stops vehicles"));
    // The text table wakes before the labels are made. They are not handed a table and have to
    // find this one themselves, which the textTable check confirms.
    textsObject->SetActive(true);
    Ref<EditorObjectKind> rock = m_Editor->FindObjectKind(kRock);
    rock->nameKey = Str("kind.rock");
    rock->descriptionKey = Str("kind.rock.about");
    struct Case
    {
        const char* what;
        bool description;
        Ref<EditorObjectKind> kind;
        std::string shown;
    };
    const Case cases[] = {
        {"the name", false, rock, "Rock"},
        {"the description", true, rock, "Stops vehicles"},
        {"no kind", false, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<GameObject> go = Make("label");
        go->SetActive(false);
        Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
        // The starting text shows that the label really writes: without a kind, "before" has to
        // become empty, not stay.
        text->set_text(Str("before"));
        go->AddComponent<EditorObjectKindHolder>()->SetKind(c.kind);
        Ref<Brenvik::KindTextLabel> label;
        if (c.description)
            label = go->AddComponent<Brenvik::KindDescriptionLabel>();
        else
            label = go->AddComponent<Brenvik::KindNameLabel>();
        go->SetActive(true);
        Settle();
        EXPECT_EQ(label->textTable.Get(), texts.Get());
        EXPECT_EQ(text->get_text()->ToUtf8(), c.shown);
    }
}

TEST_F(KindPaletteTest, TheIconImageShowsTheVariantsIconAndNoneForAVariantWithout)
{
    Ref<EditorObjectKind> kind = AddIconKind(50, {"with icon", ""});
    // Index 0 has an icon, 1 is a variant without one, and 2 lies past the two variants, so there
    // is no variant at all.
    for (int32_t index : {0, 1, 2})
    {
        SCOPED_TRACE(testing::Message() << "variant " << index);
        Ref<GameObject> go = Make("icon item");
        go->SetActive(false);
        Ref<QuarnEngine::UI::Image> image = go->AddComponent<QuarnEngine::UI::Image>();
        // The placeholder is neither m_Icon nor null, so an image the component left untouched
        // would fail in all three rounds.
        image->set_sprite(m_Placeholder);
        go->AddComponent<EditorObjectKindHolder>()->SetKind(kind);
        go->AddComponent<KindVariantSource>()->fixedIndex = index;
        go->AddComponent<Brenvik::VariantIconImage>();
        go->SetActive(true);
        Settle();
        EXPECT_EQ(image->get_sprite().Get(), index == 0 ? m_Icon.Get() : nullptr);
    }
}
} // namespace KindPaletteTests
} // namespace GameTests
