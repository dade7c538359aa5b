// Palette sprites and the decoration catalogue: the score of the worked case (0.425), weighted ties
// drawn near 1:3 on a seeded generator, the quarter-turn boundaries, a palette index past the end, mirrored
// sizes, a zero target size, the instance replaced with its key and scale; catalogue lookups by name
// (first match, a missing name, no catalogue).
#include "Game/Decoration/Catalogue/DecorationCatalogue.h"
#include "Game/Decoration/Catalogue/DecorationEntry.h"
#include "Game/Decoration/Catalogue/DecorationGroup.h"
#include "Game/Decoration/Catalogue/DecorationSettings.h"
#include "Game/Decoration/Palettes/PaletteEntry.h"
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/Decoration/Palettes/SpritePalette.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Game/Decoration/Palettes/SpriteVisualLink.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace GameTests
{
namespace PaletteSpriteSelectorTests
{
using Brenvik::PaletteEntry;
using Brenvik::PaletteSpriteSelector;
using Brenvik::SpritePalette;
using Brenvik::SpriteSize;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Fixture for the palette selector, which is driven in two ways. MarkDirty followed by RunFrame
// goes through the whole update and leaves an instance under the selector; ChoosePrefab and
// GetTargetSize are called directly where only the decision matters. Either way MakeSelector has
// to run first, because it sets m_Selector.
class PaletteSpriteSelectorTest : public MenuSceneFixture
{
public:
    void TearDown() override
    {
        // The generator is shared state, so the seeded one of the weighted test is taken out here
        // before another test can draw from it.
        Ostrevan::RandomUtility::SetGenerator({});
        m_Selector = nullptr;
        MenuSceneFixture::TearDown();
    }
    // A prefab whose visual child carries a sprite size (sx, sy).
    Ref<QuarnEngine::GameObject> Prefab(const char* name, float sx, float sy)
    {
        Ref<QuarnEngine::GameObject> prefab = Make(name);
        Ref<QuarnEngine::GameObject> visual = Make("visual", prefab);
        // A negative component stands for a mirrored sprite; the weighted test passes (-1, 1).
        visual->AddComponent<SpriteSize>()->size = Vector2{sx, sy};
        prefab->AddComponent<Brenvik::SpriteVisualLink>()->visual = visual;
        prefab->get_transform()->set_localScale(Vector3{1, 1, 1});
        return prefab;
    }
    // Entries keep the order given, so scores[i] of the palette belongs to the i-th pair. An empty
    // list gives a palette with nothing to choose from.
    Ref<SpritePalette> Palette(const std::vector<std::pair<Ref<QuarnEngine::GameObject>, float>>& entries)
    {
        Ref<SpritePalette> palette = ScriptRuntime::New<SpritePalette>();
        for (const auto& [prefab, weight] : entries)
        {
            Ref<PaletteEntry> entry = ScriptRuntime::New<PaletteEntry>();
            entry->prefab = prefab;
            entry->weight = weight;
            palette->entries->Add(entry);
        }
        return palette;
    }
    // The target size is given to the selector as its local scale, and angle is its rotation about
    // z in degrees. Each call makes a further object and points m_Selector at it; earlier
    // selectors stay in the scene.
    Ref<PaletteSpriteSelector> MakeSelector(float sx, float sy, float angle = 0.0f)
    {
        Ref<QuarnEngine::GameObject> go = Make("selector");
        go->get_transform()->set_localScale(Vector3{sx, sy, 1});
        go->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0, 0, angle));
        m_Selector = go->AddComponent<PaletteSpriteSelector>();
        return m_Selector;
    }

    Ref<PaletteSpriteSelector> m_Selector;
};

TEST_F(PaletteSpriteSelectorTest, TheBestScoreWinsAndTheWorkedCaseScores0425)
{
    // The target is 2 x 1: "wide" fits exactly and scores 0, "square" scores 0.425. The lowest
    // score is therefore the best one.
    Ref<QuarnEngine::GameObject> wide = Prefab("wide", 2, 1);
    Ref<QuarnEngine::GameObject> square = Prefab("square", 1, 1);
    MakeSelector(2, 1)->palettes->Add(Palette({{wide, 1}, {square, 1}}));
    // Marking only sets the flag; the selection itself happens in the update of the next frame.
    m_Selector->MarkDirty();
    RunFrame();
    EXPECT_FALSE(m_Selector->get_dirty()) << "the update clears the flag";
    Ref<SpritePalette> palette = (*m_Selector->palettes)[0];
    ASSERT_EQ(palette->scores->Count(), 2);
    EXPECT_FLOAT_EQ((*palette->scores)[0], 0.0f);
    EXPECT_NEAR((*palette->scores)[1], 0.425f, 1e-6f);
    ASSERT_TRUE(m_Selector->currentInstance);
    Ref<QuarnEngine::GameObject> instance = m_Selector->currentInstance->get_gameObject();
    EXPECT_EQ(instance->get_name()->ToUtf8(), PaletteSpriteSelector::kInstanceName);
    // The instance has a fixed name, so the key is what tells which prefab it was made from.
    EXPECT_EQ(instance->GetComponent<Brenvik::LevelObjectKey>()->key->ToUtf8(), "wide");
    EXPECT_EQ(m_Selector->get_transform()->get_childCount(), 1);

    // A second selection replaces the instance rather than adding one.
    m_Selector->get_transform()->set_localScale(Vector3{1, 1, 1});
    // At scale 1 x 1 the square is now the exact fit, so the choice changes and the old instance
    // has to be gone within this one frame.
    m_Selector->MarkDirty();
    RunFrame();
    EXPECT_EQ(m_Selector->get_transform()->get_childCount(), 1);
    EXPECT_EQ(m_Selector->currentInstance->GetComponent<Brenvik::LevelObjectKey>()->key->ToUtf8(), "square");
}

TEST_F(PaletteSpriteSelectorTest, EqualScoresAreDrawnByWeightOnTheSharedGenerator)
{
    // A fixed seed makes the 4000 draws below the same on each run.
    Ostrevan::RandomUtility::SetGenerator(ScriptRuntime::New<System::Random>(142));
    Ref<QuarnEngine::GameObject> light = Prefab("light", 1, 1);
    // Scores have to tie for weights to matter at all: if the mirrored size scored differently,
    // one prefab would win every draw.
    Ref<QuarnEngine::GameObject> heavy = Prefab("heavy", -1, 1);
    MakeSelector(1, 1)->palettes->Add(Palette({{light, 1}, {heavy, 3}}));
    int heavyPicks = 0;
    for (int i = 0; i < 4000; ++i)
        heavyPicks += m_Selector->ChoosePrefab(1, 1).Get() == heavy.Get() ? 1 : 0;
    // Heavy has 3 of the total weight 4, so about 3000 of 4000 picks are expected. The tolerance
    // accepts roughly 2880 to 3120, over four standard deviations either way.
    EXPECT_NEAR(heavyPicks / 4000.0, 0.75, 0.03) << "a mirrored size (-1, 1) ties with (1, 1)";
}

TEST_F(PaletteSpriteSelectorTest, QuarterTurnsSwapTheTargetSizeAndCounterRotate)
{
    // For an object turned by angle, size is the expected target size and instanceZ the expected z
    // rotation of the instance, in [0, 360).
    struct Case
    {
        float angle;
        Vector2 size;
        float instanceZ;
    };
    // The rows follow k = floor((angle + 45) / 90) modulo 4: an odd k swaps the sides and the
    // instance is turned by -90 x k. So 44.9 gives k = 0, while 45 already gives k = 1 with {1, 3}
    // and 270; -90 gives k = 3 and 90.
    const std::vector<Case> cases = {{0, {3, 1}, 0},     {44.9f, {3, 1}, 0},  {45, {1, 3}, 270}, {90, {1, 3}, 270},
                                     {135, {3, 1}, 180}, {225, {1, 3}, 90},  {315, {3, 1}, 0},  {-90, {1, 3}, 90}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        MakeSelector(3, 1, c.angle);
        QuarnEngine::Quaternion rotation{};
        const Vector2 size = m_Selector->GetTargetSize(ScriptRuntime::Out<QuarnEngine::Quaternion>(rotation));
        EXPECT_NEAR(size.x, c.size.x, 1e-5f);
        EXPECT_NEAR(size.y, c.size.y, 1e-5f);
        // Adding 360 before the remainder brings a negative angle into [0, 360).
        const float z = std::fmod(rotation.get_eulerAngles().z + 360.0f, 360.0f);
        // The 0.01 keeps rounding from failing the zero cases: an angle of 359.995 becomes 0.005
        // after the wrap, close to the expected 0.01, instead of lying almost a full turn away
        // from 0.
        EXPECT_NEAR(std::fmod(z + 0.01f, 360.0f), c.instanceZ + 0.01f, 0.05f);
    }
    // This is the last selector of the loop, turned by -90. With the option off its width stays 3,
    // where the table expects 1.
    m_Selector->rotateWithObject = false;
    QuarnEngine::Quaternion rotation{};
    EXPECT_NEAR(m_Selector->GetTargetSize(ScriptRuntime::Out<QuarnEngine::Quaternion>(rotation)).x, 3.0f, 1e-5f);
}

TEST_F(PaletteSpriteSelectorTest, ThePaletteIndexIsClampedAndStoredBack)
{
    Ref<QuarnEngine::GameObject> a = Prefab("a", 1, 1), b = Prefab("b", 1, 1), c = Prefab("c", 1, 1);
    MakeSelector(1, 1);
    // Each palette holds a single prefab, so the prefab returned tells which palette was used.
    for (const Ref<QuarnEngine::GameObject>& prefab : {a, b, c})
        m_Selector->palettes->Add(Palette({{prefab, 1}}));
    // With three palettes the valid indices are 0 to 2: 7 becomes 2, -3 becomes 0, and 1 is left
    // alone.
    for (const auto& [index, stored, chosen] :
         std::vector<std::tuple<int32_t, int32_t, Ref<QuarnEngine::GameObject>>>{{7, 2, c}, {-3, 0, a}, {1, 1, b}})
    {
        m_Selector->paletteIndex = index;
        EXPECT_EQ(m_Selector->ChoosePrefab(1, 1).Get(), chosen.Get());
        // ChoosePrefab itself writes the clamped index back to the field; no frame runs in
        // between.
        EXPECT_EQ(m_Selector->paletteIndex, stored);
    }
}

TEST_F(PaletteSpriteSelectorTest, NoPaletteOrAZeroSizeKeepsTheCurrentInstance)
{
    Ref<QuarnEngine::GameObject> square = Prefab("square", 1, 1);
    MakeSelector(1, 1);
    m_Selector->MarkDirty();
    RunFrame();
    EXPECT_FALSE(m_Selector->currentInstance) << "no palette: nothing chosen";
    m_Selector->palettes->Add(Palette({}));
    EXPECT_FALSE(m_Selector->ChoosePrefab(1, 1)) << "an empty palette chooses nothing";
    (*m_Selector->palettes)[0] = Palette({{square, 1}});
    m_Selector->MarkDirty();
    RunFrame();
    ASSERT_TRUE(m_Selector->currentInstance);
    // Comparing the reference later shows that this very instance survived, not that an equal one
    // replaced it.
    Ref<QuarnEngine::Transform> kept = m_Selector->currentInstance;
    // One zero side is enough to leave no area to fit, even though the other side is 1.
    m_Selector->get_transform()->set_localScale(Vector3{0, 1, 1});
    m_Selector->MarkDirty();
    RunFrame();
    EXPECT_EQ(m_Selector->currentInstance.Get(), kept.Get());
    // The two counts together mean that the single warning is the one about the area.
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 1);
    EXPECT_EQ(CountLogged("the target size has no area"), 1);
}

// Fixture for the lookups by name. An entry holds only names and is never handed a catalogue; it
// has to find the one in the scene at each call.
class DecorationCatalogueTest : public MenuSceneFixture
{
public:
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // All the prefabs share the group's name, so tests tell groups of the same name apart by their
    // number of prefabs.
    Ref<Brenvik::DecorationGroup> Group(const char* name, int prefabs)
    {
        Ref<Brenvik::DecorationGroup> group = ScriptRuntime::New<Brenvik::DecorationGroup>();
        group->name = Text(name);
        for (int i = 0; i < prefabs; ++i)
            group->prefabs->Add(Make(name));
        return group;
    }
};

TEST_F(DecorationCatalogueTest, EntriesResolveTheirNamesFirstMatchFirst)
{
    Ref<Brenvik::DecorationEntry> entry = ScriptRuntime::New<Brenvik::DecorationEntry>();
    entry->groupName = Text("rocks");
    entry->settingsName = Text("sparse");
    // This has to come before the catalogue is made below. A missing catalogue throws, whereas a
    // name that is not found gives null.
    EXPECT_THROW(entry->GetPrefabs(), ScriptRuntime::ManagedException) << "no catalogue in the scene";

    Ref<Brenvik::DecorationCatalogue> catalogue = Make("catalogue")->AddComponent<Brenvik::DecorationCatalogue>();
    catalogue->groups->Add(Group("grass", 1));
    // The two groups named "rocks" differ in size, 2 against 5, so the count shows which one was
    // returned.
    catalogue->groups->Add(Group("rocks", 2));
    catalogue->groups->Add(Group("rocks", 5));
    Ref<Brenvik::DecorationSettings> sparse = ScriptRuntime::New<Brenvik::DecorationSettings>();
    sparse->name = Text("sparse");
    catalogue->settings->Add(sparse);
    ASSERT_TRUE(entry->GetPrefabs());
    EXPECT_EQ(entry->GetPrefabs()->Count(), 2) << "the first group of the name";
    EXPECT_EQ(entry->GetSettings().Get(), sparse.Get());
    entry->groupName = Text("Rocks");
    EXPECT_FALSE(entry->GetPrefabs()) << "names compare case-sensitively";
    entry->settingsName = Text("dense");
    EXPECT_FALSE(entry->GetSettings());
    // The search reaches this nameless group, added last, because groupName is still "Rocks" and
    // matches nothing before it. With "rocks" it would end at the second group.
    catalogue->groups->Add(ScriptRuntime::New<Brenvik::DecorationGroup>());
    EXPECT_THROW(entry->GetPrefabs(), ScriptRuntime::ManagedException) << "a group without a name stops the search";
}
} // namespace PaletteSpriteSelectorTests
} // namespace GameTests
