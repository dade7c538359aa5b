// The path decorator over a straight open path of length 10 (and a closed square): fitted pieces of
// width 1 and 3, fixed spacing with density 2 and an offset, a closed loop, end pieces with three and
// five prefabs, the seam run, the order of the random draws replayed on a seeded generator, and bad
// input (no segments, a missing group, a wrong fitting count, density 0, a prefab without a visual link);
// the sprite measure: the bounds of the first sprite under the visual, inactive ones too.
#include "Game/Decoration/Catalogue/DecorationCatalogue.h"
#include "Game/Decoration/Catalogue/DecorationEntry.h"
#include "Game/Decoration/Catalogue/DecorationGroup.h"
#include "Game/Decoration/Catalogue/DecorationSettings.h"
#include "Game/Decoration/Palettes/SpriteVisualLink.h"
#include "Game/Decoration/PathDecorator.h"
#include "Game/LevelData/PathSegment.h"
#include "Game/LevelData/PathSegments.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
namespace PathDecoratorTests
{
using Brenvik::DecorationSettings;
using Brenvik::PathDecorator;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Points = std::vector<std::pair<float, float>>;

// The width that the replacement measure reports at scale 1. It lives outside the fixture because
// the measure is a plain function without access to the test; SetUp puts it back to 1 for each
// test.
float s_Width = 1.0f;
// Replaces the sprite measure so that layouts can be tested without real sprites. It ignores the
// object and scales the width as the real measure does for a sprite: 3 at scale 2 gives 6.
float MeasuredWidth(Ref<QuarnEngine::GameObject>, float scale)
{
    return s_Width * scale;
}

// start and end are distances along the path, not coordinates; kind selects the decorator entry
// with the same kind.
struct Segment
{
    float start;
    float end;
    int32_t kind;
};

// Fixture for the path decorator. Tests fill the catalogue with Group, adjust the one shared
// m_Settings, build a decorator with MakeDecorator and call PlaceAll, then read the pieces back as
// children of the container. The child order is the placement order: start piece, end piece, then
// the middle ones; a closed loop has middle pieces only.
class PathDecoratorTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        s_Width = 1.0f;
        // The measure is static and outlives the test, so TearDown has to remove it again.
        PathDecorator::SetPieceWidthMeasure(&MeasuredWidth);
        Make("sequencer")->AddComponent<Brenvik::SceneStartSequencer>();
        m_Catalogue = Make("catalogue")->AddComponent<Brenvik::DecorationCatalogue>();
        m_Settings = ScriptRuntime::New<DecorationSettings>();
        m_Settings->name = Text("settings");
        m_Settings->scale = 1.0f;
        m_Catalogue->settings->Add(m_Settings);
        // The sequencer and the catalogue get a frame of their own before any decorator exists.
        RunFrame();
    }
    void TearDown() override
    {
        PathDecorator::SetPieceWidthMeasure(nullptr);
        m_Decorator = nullptr;
        m_Catalogue = nullptr;
        m_Settings = nullptr;
        MenuSceneFixture::TearDown();
    }
    // A group of prefabs named p0, p1, ... (each with its visual link unless told otherwise).
    void Group(const char* name, int prefabs, int withoutLink = -1)
    {
        Ref<Brenvik::DecorationGroup> group = ScriptRuntime::New<Brenvik::DecorationGroup>();
        group->name = Text(name);
        for (int i = 0; i < prefabs; ++i)
        {
            // The index in the name lets a test recognise from a piece's name which prefab it was
            // copied from.
            const std::string prefabName = "p" + std::to_string(i);
            Ref<QuarnEngine::GameObject> prefab = Make(prefabName.c_str());
            // With the default of -1 no index matches, so each prefab gets its link.
            if (i != withoutLink)
                prefab->AddComponent<Brenvik::SpriteVisualLink>()->visual = Make("visual", prefab);
            prefab->SetActive(false);
            group->prefabs->Add(prefab);
        }
        m_Catalogue->groups->Add(group);
    }
    // Builds a decorated path and makes it the current m_Decorator. Placement is left to the test,
    // which can still change the settings or seed the generator before PlaceAll. Decorators from
    // earlier calls stay in the scene, but the helpers below look only at the newest.
    Ref<PathDecorator> MakeDecorator(const Points& points, bool closed, const std::vector<Segment>& segments,
                                     const std::vector<std::pair<int32_t, const char*>>& entries)
    {
        Ref<QuarnEngine::GameObject> go = Make("decorated path");
        // The object stays inactive while it is put together, so its components do not initialise
        // before the points, segments and entries are in place.
        go->SetActive(false);
        Ref<Brenvik::PolylinePath> path = go->AddComponent<Brenvik::PolylinePath>();
        Ref<System::Collections::Generic::List<Brenvik::PathPoint>> list =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        for (const auto& [x, y] : points)
        {
            Brenvik::PathPoint p;
            p.Ctor(x, y, 0.0f);
            list->Add(p);
        }
        path->SetPoints(list, closed);
        Ref<Brenvik::PathSegments> typed = go->AddComponent<Brenvik::PathSegments>();
        for (const Segment& s : segments)
        {
            Ref<Brenvik::PathSegment> segment = ScriptRuntime::New<Brenvik::PathSegment>();
            segment->start = s.start;
            segment->end = s.end;
            segment->kind = s.kind;
            typed->items->Add(segment);
        }
        m_Decorator = go->AddComponent<PathDecorator>();
        for (const auto& [kind, group] : entries)
        {
            Ref<Brenvik::DecorationEntry> entry = ScriptRuntime::New<Brenvik::DecorationEntry>();
            entry->kind = kind;
            entry->groupName = Text(group);
            // Every entry refers to the same settings object, so a change to m_Settings reaches
            // all kinds.
            entry->settingsName = Text("settings");
            m_Decorator->entries->Add(entry);
        }
        go->SetActive(true);
        // These frames let the initialisation finish before the test calls PlaceAll.
        RunFrames(3);
        return m_Decorator;
    }
    // The pieces hang under the last child of the decorator. The result is null when the decorator
    // has no children, as after a placement that found nothing usable.
    Ref<QuarnEngine::Transform> Container()
    {
        Ref<QuarnEngine::Transform> self = m_Decorator->get_transform();
        return self->get_childCount() > 0 ? self->GetChild(self->get_childCount() - 1) : Ref<QuarnEngine::Transform>();
    }
    // World x of each piece in placement order, not sorted along the path; empty when there is no
    // container.
    std::vector<float> Xs()
    {
        std::vector<float> xs;
        Ref<QuarnEngine::Transform> container = Container();
        for (int32_t i = 0; container && i < container->get_childCount(); ++i)
            xs.push_back(container->GetChild(i)->get_position().x);
        return xs;
    }
    // Gives the whole name of the piece, which may hold more than the prefab's name, so most tests
    // search it for "p0", "p1" and so on. It needs a container and a valid child index.
    std::string PrefabOf(int32_t child) { return Container()->GetChild(child)->get_gameObject()->get_name()->ToUtf8(); }
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want)
    {
        // A size mismatch ends only this helper, not the calling test, but it keeps the loop from
        // reading past the shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
    }

    Ref<Brenvik::DecorationCatalogue> m_Catalogue;
    Ref<DecorationSettings> m_Settings;
    Ref<PathDecorator> m_Decorator;
};

// The path runs along the x axis from 0, so the x of a piece equals its distance along the path.
const Points kStraight = {{0, 0}, {10, 0}};

TEST_F(PathDecoratorTest, FittedPiecesFillTheSegmentEdgeToEdge)
{
    struct Case
    {
        float width;
        std::vector<float> xs; // start, end, then the middle pieces
        float stretch;
    };
    // End pieces sit half a width inside the ends. Width 1 leaves 8 units, filled by eight pieces
    // at their own size. Width 3 puts the ends at 1.5 and 8.5 and leaves 4 units from 3 to 7: one
    // piece fits, centred at 5 and stretched by 4/3 to close the gap.
    const std::vector<Case> cases = {
        {1, {0.5f, 9.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f}, 1.0f},
        {3, {1.5f, 8.5f, 5.0f}, 4.0f / 3.0f},
    };
    Group("g", 1);
    m_Settings->fitToSpriteSize = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        s_Width = c.width;
        MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
        m_Decorator->PlaceAll();
        ExpectNear(Xs(), c.xs);
        // Children 0 and 1 are the end pieces, so child 2 is the first middle piece. Only its x
        // scale takes the stretch; y stays 1.
        EXPECT_NEAR(Container()->GetChild(2)->get_localScale().x, c.stretch, 1e-5f);
        EXPECT_NEAR(Container()->GetChild(2)->get_localScale().y, 1.0f, 1e-5f);
        EXPECT_EQ(Container()->GetChild(2)->get_localScale().z, 0.0f);
        EXPECT_NEAR(Container()->GetChild(2)->get_up().y, 1.0f, 1e-5f) << "up along the path normal";
    }
}

// The engine's own measure: a visual without a sprite renderer is 1 wide; one with a renderer (on an
// inactive child) is its sprite's width, here a 96 x 32 pixel sprite at 32 pixels per unit: 3 units.
TEST_F(PathDecoratorTest, TheSpriteMeasureTakesTheWidthOfTheFirstSpriteUnderTheVisual)
{
    // SetUp installed the replacement measure; null brings back the decorator's own, which
    // PlaceAll uses further down.
    PathDecorator::SetPieceWidthMeasure(nullptr);
    // The texture and the sprite are native objects made directly by the test, which is why it
    // also destroys them itself at the end.
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(96, 32, kTexFormatRGBA32, 0, 1, 1));
    ::Sprite* sprite = Object::Produce<::Sprite>();
    sprite->Reset();
    sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite->Initialize(texture, Rectf(0.0f, 0.0f, 96.0f, 32.0f), Vector2f(0.5f, 0.5f), 32.0f, 0, SpriteMeshType::FullRect,
                       Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    Group("g", 1);
    Ref<QuarnEngine::GameObject> visual =
        (*(*m_Catalogue->groups)[0]->prefabs)[0]->GetComponent<Brenvik::SpriteVisualLink>()->visual;
    // Asked at scale 2 on purpose: the fallback is 1 and is not multiplied by the scale.
    EXPECT_FLOAT_EQ(PathDecorator::SpriteWidth(visual, 2.0f), 1.0f) << "no sprite renderer: 1, unscaled";
    Ref<QuarnEngine::GameObject> holder = Make("sprite holder", visual);
    Ref<QuarnEngine::SpriteRenderer> renderer = holder->AddComponent<QuarnEngine::SpriteRenderer>();
    // The renderer sits on an inactive child, so the measure works only if its search includes
    // inactive objects.
    holder->SetActive(false);
    // A renderer that has no sprite is an error and does not fall back to the width of 1.
    EXPECT_THROW(PathDecorator::SpriteWidth(visual, 1.0f), ScriptRuntime::ManagedException)
        << "a renderer without a sprite";
    GetNativeOfScriptObject<::SpriteRenderer>(renderer.Get()).SetSprite(PPtr<::Sprite>(sprite));
    EXPECT_FLOAT_EQ(renderer->get_sprite()->get_bounds().get_size().x, 3.0f);
    // 96 pixels at 32 per unit are 3 units, and unlike the fallback a sprite's width is multiplied
    // by the scale: 3 x 2 = 6.
    EXPECT_FLOAT_EQ(PathDecorator::SpriteWidth(visual, 2.0f), 6.0f);

    // Fitted over [0, 10] the 3-wide piece gives one middle piece at 5, stretched by 4/3.
    m_Settings->fitToSpriteSize = true;
    // The group's prefab now carries the sprite, so this repeats the width 3 case of the fitting
    // test with the real measure.
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    ExpectNear(Xs(), {1.5f, 8.5f, 5.0f});
    EXPECT_NEAR(Container()->GetChild(2)->get_localScale().x, 4.0f / 3.0f, 1e-5f);

    // The sprite goes first because it refers to the texture.
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

TEST_F(PathDecoratorTest, FixedSpacingAndClosedLoopsSpaceThePiecesEvenly)
{
    Group("g", 1);
    m_Settings->density = 2;
    m_Settings->spacingOffset = 0.1f;
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    std::vector<float> want = {0.5f, 9.5f};
    // The end pieces stand at 0.5 and 9.5, 9 apart. Density 2 gives 9 x 2 = 18 middle pieces and
    // so 19 gaps of 9/19, about 0.474. The offset moves each middle piece by 0.1 but neither end
    // piece: the first middle one lands at about 1.074.
    const float S = 9.0f / 19.0f;
    for (int i = 0; i < 18; ++i)
        want.push_back(0.5f + S + 0.1f + S * static_cast<float>(i));
    ExpectNear(Xs(), want);

    m_Settings->density = 1;
    m_Settings->spacingOffset = 0;
    // The square has a perimeter of 16, which density 1 turns into q = 16 and 17 pieces.
    MakeDecorator({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, {{0, 16, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    Ref<QuarnEngine::Transform> container = Container();
    ASSERT_EQ(container->get_childCount(), 17) << "q + 1 pieces, no end pieces";
    // The 17 pieces share the loop evenly. The first stands at distance 0 and the last at 16 x
    // 16/17, about 15.06, one step before the start, so none is doubled at the seam.
    const float loopStep = 16.0f / 17.0f;
    EXPECT_NEAR(container->GetChild(0)->get_position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(container->GetChild(1)->get_position().x, loopStep, 1e-4f);
    // Five steps are about 4.706, past the first corner at 4, so the piece stands about 0.706 up
    // the second side.
    EXPECT_NEAR(container->GetChild(5)->get_position().y, 5 * loopStep - 4, 1e-4f) << "around the corner";
}

TEST_F(PathDecoratorTest, EndPiecesTakeTheFirstAndLastPrefabsAndMiddlesTheOthers)
{
    for (int prefabs : {3, 5})
    {
        SCOPED_TRACE(prefabs);
        // Lookups return the first group of a name, so the "g" of the previous pass has to go
        // before the new one is added.
        m_Catalogue->groups->Clear();
        Group("g", prefabs);
        m_Settings->useEndPieces = true;
        m_Settings->density = 2;
        // Middle prefabs are drawn at random; the seed fixes the draws, so that the 18 middle
        // pieces show every middle prefab in both passes.
        QuarnEngine::Random::InitState(3);
        MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
        m_Decorator->PlaceAll();
        Ref<QuarnEngine::Transform> container = Container();
        // Two end pieces and 18 between, as density 2 gives over the 9 units from 0.5 to 9.5.
        ASSERT_EQ(container->get_childCount(), 20);
        EXPECT_NE(PrefabOf(0).find("p0"), std::string::npos);
        EXPECT_NE(PrefabOf(1).find("p" + std::to_string(prefabs - 1)), std::string::npos);
        std::vector<bool> seen(static_cast<size_t>(prefabs), false);
        // Children 0 and 1 are skipped: they use the first and last prefabs, which must not turn
        // up among the middle pieces.
        for (int32_t i = 2; i < 20; ++i)
            for (int p = 0; p < prefabs; ++p)
                if (PrefabOf(i).find("p" + std::to_string(p)) != std::string::npos)
                    seen[static_cast<size_t>(p)] = true;
        EXPECT_FALSE(seen[0]);
        EXPECT_FALSE(seen[static_cast<size_t>(prefabs - 1)]);
        for (int p = 1; p < prefabs - 1; ++p)
            EXPECT_TRUE(seen[static_cast<size_t>(p)]) << p;
    }
}

TEST_F(PathDecoratorTest, PiecesAreNamedAsThePoolNamesACopyOfTheirPrefab)
{
    // The names the pool's own instantiation gives a copy of each prefab, against the pieces' names.
    const char* const names[] = {"plain", "[Ostrevan] already prefixed", "copied(Clone)", "suffix(Clone) inside"};
    Group("g", 4);
    Ref<Brenvik::DecorationGroup> group = (*m_Catalogue->groups)[0];
    // Filled by the pool itself rather than written out, so the test follows the pool's naming
    // rule whatever it is.
    std::vector<std::string> expected;
    for (int32_t i = 0; i < 4; ++i)
    {
        (*group->prefabs)[i]->set_name(Text(names[i]));
        Ref<QuarnEngine::GameObject> alone = Ostrevan::PoolExtensions::Instantiate(
            (*group->prefabs)[i], {}, {}, {}, {}, {}, Ostrevan::PoolExtensions::kActivateLikePrefab);
        expected.push_back(alone->get_name()->ToUtf8());
        // The sample copy is removed at once, so it does not linger in the scene when the
        // decorator is built.
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(alone));
    }
    m_Settings->density = 2;
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    Ref<QuarnEngine::Transform> container = Container();
    ASSERT_GT(container->get_childCount(), 8);
    std::vector<bool> seen(expected.size(), false);
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        const std::string name = PrefabOf(i);
        // The whole name has to match here, unlike the substring searches in the other tests,
        // since an extra prefix or suffix is just what this test is after.
        const auto found = std::find(expected.begin(), expected.end(), name);
        ASSERT_NE(found, expected.end()) << name;
        seen[static_cast<size_t>(found - expected.begin())] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4) << "every prefab placed at least once";
}

TEST_F(PathDecoratorTest, MatchingFirstAndLastKindsMakeOneRunAcrossTheSeam)
{
    Group("g", 1);
    m_Settings->density = 1;
    // Kind 1 holds both the first and the last segment, so they are decorated as one run from 7
    // over the seam to 3, although the path is open. Its length is 3 + 3 = 6; between the end
    // pieces, each half a unit inside, 5 units are left, which density 1 fills with five pieces.
    MakeDecorator(kStraight, false, {{0, 3, 1}, {3, 7, 2}, {7, 10, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    const std::vector<float> xs = Xs();
    ASSERT_EQ(xs.size(), 7u) << "total 6: two end pieces and five between; kind 2 has no entry";
    // Half a unit into the run is 7 + 0.5, and half a unit before its end is 3 - 0.5. Two separate
    // runs would have put the first piece at 0.5.
    EXPECT_NEAR(xs[0], 7.5f, 1e-4f) << "the run starts at the last segment";
    EXPECT_NEAR(xs[1], 2.5f, 1e-4f) << "and ends at the end of the first";
}

TEST_F(PathDecoratorTest, RandomDrawsComeInTheDocumentedOrder)
{
    Group("g", 2);
    m_Settings->density = 1;
    m_Settings->scaleJitter = 0.2f;
    m_Settings->positionJitter = 0.5f;
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    // Seeded after MakeDecorator, so that nothing drawn during its frames can shift the sequence
    // that PlaceAll sees.
    QuarnEngine::Random::InitState(42);
    m_Decorator->PlaceAll();
    // The same draws replayed: start index and scale, end index and scale, then per middle piece its
    // jitter (not for the first and the last), index and scale.
    QuarnEngine::Random::InitState(42);
    std::vector<std::pair<int32_t, float>> want; // (prefab, x scale)
    std::vector<float> wantX;
    // Both end pieces draw before any middle piece, each its prefab index first and its scale
    // second. The statements have to keep that order, since each draw advances the same generator.
    for (int end = 0; end < 2; ++end)
    {
        // The upper bound is exclusive, so the two prefabs give 0 or 1.
        const int32_t index = QuarnEngine::Random::RandomRangeInt(0, 2);
        want.push_back({index, 1 + QuarnEngine::Random::Range(-0.2f, 0.2f)});
    }
    wantX = {0.5f, 9.5f};
    // Density 1 over the 9 units between the end pieces gives nine middle pieces and ten gaps of
    // 0.9.
    const float S = 9.0f / 10.0f;
    for (int i = 0; i < 9; ++i)
    {
        float jitter = 0;
        // The first and last middle pieces make no draw at all; drawing a value and ignoring it
        // would shift all later ones. For the others the range is half of 0.5 x 0.9, so a piece
        // moves by at most 0.225 either way.
        if (i != 0 && i != 8)
            jitter = QuarnEngine::Random::Range(-0.5f * S / 2, 0.5f * S / 2);
        const int32_t index = QuarnEngine::Random::RandomRangeInt(0, 2);
        want.push_back({index, 1 + QuarnEngine::Random::Range(-0.2f, 0.2f)});
        wantX.push_back(0.5f + S + S * static_cast<float>(i) + jitter);
    }
    ExpectNear(Xs(), wantX);
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(PrefabOf(static_cast<int32_t>(i)).find("p" + std::to_string(want[i].first)), std::string::npos);
        EXPECT_NEAR(Container()->GetChild(static_cast<int32_t>(i))->get_localScale().x, want[i].second, 1e-5f);
    }
}

TEST_F(PathDecoratorTest, BadInputIsReportedAndSkipped)
{
    Group("g", 2);
    Group("one", 1);
    m_Settings->density = 1;

    // The path has a single segment and its group does not exist, so there is nothing to place.
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "missing"}});
    m_Decorator->PlaceAll();
    EXPECT_FALSE(Container()) << "one segment without a usable group: no container";
    // Taking the segments away on the finished decorator tests the check inside PlaceAll rather
    // than the initialisation.
    m_Decorator->pathSegments = nullptr;
    m_Decorator->PlaceAll();
    EXPECT_EQ(CountLogged("no PathSegments"), 1);

    // Only the first half names a missing group. The second is 5 long with its end pieces at 5.5
    // and 9.5, and the 4 units between them take four pieces at density 1.
    MakeDecorator(kStraight, false, {{0, 5, 1}, {5, 10, 2}}, {{1, "missing"}, {2, "one"}});
    m_Decorator->PlaceAll();
    EXPECT_EQ(CountLogged("no decoration group \"missing\""), 1);
    EXPECT_EQ(Xs().size(), 6u) << "the second segment is decorated: 2 end pieces, 4 between";

    m_Settings->fitToSpriteSize = true;
    // Group "g" has two prefabs, so fitting is refused and the spacing comes from the density
    // instead, which is still 1.
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    EXPECT_EQ(CountLogged("fitting to the sprite size needs one prefab"), 1);
    EXPECT_EQ(Xs().size(), 11u) << "spacing 1 instead: 2 end pieces and 9 between";

    m_Settings->fitToSpriteSize = false;
    // Fitting is switched off again above so that the density decides the spacing; at 0 it yields
    // no middle pieces, while the end pieces do not depend on it.
    m_Settings->density = 0;
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    m_Decorator->PlaceAll();
    EXPECT_EQ(Xs().size(), 2u) << "density 0: end pieces only";
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 1);
}

TEST_F(PathDecoratorTest, APrefabWithoutItsLinkStopsThePlacementButClosesTheBatch)
{
    // Of p0, p1 and p2 only p2 lacks the link. With end pieces on, p0 is the start piece and p2
    // the end piece, so the failure comes at the second piece.
    Group("g", 3, 2);
    m_Settings->useEndPieces = true;
    m_Settings->density = 1;
    MakeDecorator(kStraight, false, {{0, 10, 1}}, {{1, "g"}});
    // Placement starts through Run here, not by a direct PlaceAll, because the batch state around
    // the placement is what is being tested.
    m_Decorator->Run(Brenvik::SceneStartSequencer::kActivationMode, {});
    RunFrames(2);
    // The batching flag is global, so if the failure left it set it would affect objects that have
    // nothing to do with this decorator.
    EXPECT_FALSE(Ostrevan::InitializationBatch::get_IsBatching());
    EXPECT_EQ(CountLogged("no SpriteVisualLink"), 1) << m_Log.GetConsoleText().c_str();
    // The end piece is placed before the middle ones, so its failure leaves just the start piece;
    // what was already placed is not taken back.
    EXPECT_EQ(Xs().size(), 1u) << "the start piece placed before stays";
}
} // namespace PathDecoratorTests
} // namespace GameTests
