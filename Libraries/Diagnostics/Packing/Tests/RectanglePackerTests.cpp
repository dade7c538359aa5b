// The rectangle packer and the texture atlas: the free list after placements (a full bin, one split,
// equal rectangles pruned to the later one), rotation, every rule on random sets (nothing overlaps,
// everything inside, free space never under a used rectangle), InsertAll and Occupancy, and the atlas:
// the size estimate, the padding tries, the maximum size, a missing entry, the pixels copied, and an
// unreadable texture refused before anything changes.
#include "Libraries/Diagnostics/Packing/RectanglePacker.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::PackingRule;
using OstrevanDiagnostics::RectanglePacker;
using QuarnEngine::Color;
using QuarnEngine::Rect;
using QuarnEngine::Texture2D;
using ScriptRuntime::Ref;

namespace
{
// The tests that loop over this table cover the whole enum, so a new rule has to be added here as
// well to be exercised.
constexpr PackingRule kRules[] = {PackingRule::BestShortSideFit, PackingRule::BestLongSideFit, PackingRule::BestAreaFit,
                                  PackingRule::BottomLeft, PackingRule::ContactPoint};

// The casts cut off fractions, so this suits bin rectangles in whole units; a normalised 0.5 would
// print as 0.
std::string Text(Rect r)
{
    return "(" + std::to_string(static_cast<int>(r.m_XMin)) + ", " + std::to_string(static_cast<int>(r.m_YMin)) + ", " +
           std::to_string(static_cast<int>(r.m_Width)) + ", " + std::to_string(static_cast<int>(r.m_Height)) + ")";
}
// The text keeps the list's order, so an expected string pins the order in which pieces are added
// as well as their sizes.
std::string FreeList(const Ref<RectanglePacker>& packer)
{
    std::string text;
    for (int32_t i = 0; i < packer->freeRects->Count(); ++i)
        text += (i ? " " : "") + Text((*packer->freeRects)[i]);
    return text;
}
Color Pixel(const Ref<Texture2D>& texture, int32_t x, int32_t y)
{
    return (*texture->GetPixels(x, y, 1, 1, 0))[0];
}
// The strict comparisons make rectangles that only share an edge count as apart: (0, 0, 4, 8) and
// (4, 0, 4, 8) fail on 4 < 4.
bool Overlap(Rect a, Rect b)
{
    return a.m_XMin < b.m_XMin + b.m_Width && b.m_XMin < a.m_XMin + a.m_Width && a.m_YMin < b.m_YMin + b.m_Height &&
           b.m_YMin < a.m_YMin + a.m_Height;
}
} // namespace

// Owns the textures a test makes. They are engine objects, so dropping the references is not
// enough to remove them; Texture records each one and TearDown destroys it, also when an assertion
// has ended the test early.
class RectanglePackerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        // Runs before the base class's TearDown, while the fixture the textures were made under is
        // still up.
        for (const Ref<Texture2D>& texture : m_Textures)
            QuarnEngine::Object::DestroyImmediate(texture);
        m_Textures.clear();
        ScriptAPIFixture::TearDown();
    }
    Ref<Texture2D> Texture(int32_t width, int32_t height, Color fill, const char* name = "tile")
    {
        Ref<Texture2D> texture = ScriptRuntime::New<Texture2D>(width, height, QuarnEngine::TextureFormat::RGBA32, false);
        texture->set_name(System::String::FromUtf8(name));
        Ref<System::Array<Color>> pixels = System::Array<Color>::New(width * height);
        for (int32_t i = 0; i < pixels->Length(); ++i)
            (*pixels)[i] = fill;
        texture->SetPixels(pixels);
        m_Textures.push_back(texture);
        return texture;
    }
    // A null in the list stays a null element, which is how a test passes a missing entry.
    Ref<System::Array<Texture2D>> Textures(const std::vector<Ref<Texture2D>>& list)
    {
        Ref<System::Array<Texture2D>> array = System::Array<Texture2D>::New(static_cast<int32_t>(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = list[i];
        return array;
    }

    std::vector<Ref<Texture2D>> m_Textures;
};

TEST_F(RectanglePackerTest, PlacementsSplitAndPruneTheFreeList)
{
    for (const PackingRule rule : kRules)
    {
        // One 8 x 8 rectangle uses up the bin, so no free piece is left and even 1 x 1 is refused.
        // The refused insert must not alter Occupancy, which stays at 64 / 64.
        Ref<RectanglePacker> full = ScriptRuntime::New<RectanglePacker>(8, 8, false);
        EXPECT_EQ(Text(full->Insert(8, 8, rule)), "(0, 0, 8, 8)");
        EXPECT_EQ(Text(full->Insert(1, 1, rule)), "(0, 0, 0, 0)");
        EXPECT_EQ(full->freeRects->Count(), 0);
        EXPECT_FLOAT_EQ(full->Occupancy(), 1.0f);
    }
    Ref<RectanglePacker> packer = ScriptRuntime::New<RectanglePacker>(10, 10, false);
    EXPECT_EQ(Text(packer->Insert(4, 4, PackingRule::BottomLeft)), "(0, 0, 4, 4)");
    // The two free pieces are maximal and share the corner (4, 4, 6, 6): one is the full-width
    // strip above the square, the other the full-height strip to its right. Occupancy counts used
    // area only, 16 / 100.
    EXPECT_EQ(FreeList(packer), "(0, 4, 10, 6) (4, 0, 6, 10)");
    EXPECT_FLOAT_EQ(packer->Occupancy(), 0.16f);

    // Two equal free rectangles: the earlier one goes. A rectangle in the middle of a 4 x 1 bin leaves
    // two free pieces; filling the gap with the same free piece twice gives equal ones to prune.
    Ref<RectanglePacker> equal = ScriptRuntime::New<RectanglePacker>(10, 10, false);
    equal->freeRects->Clear();
    equal->freeRects->Add(Rect{0, 0, 5, 5});
    equal->freeRects->Add(Rect{1, 1, 2, 2});
    equal->freeRects->Add(Rect{0, 0, 5, 5});
    // The placed rectangle starts at 8 and the three free ones end at 5 or before, so none is
    // split and the result shows pruning alone: (1, 1, 2, 2) goes because it lies inside, and one
    // of the equal pair must survive.
    equal->Place(Rect{8, 8, 1, 1});
    EXPECT_EQ(FreeList(equal), "(0, 0, 5, 5)");
}

TEST_F(RectanglePackerTest, RotationLetsATallRectangleLieDown)
{
    // Height 5 exceeds the bin's 3, so the rectangle fits only when turned. The caller learns of
    // the turn from the returned size, 5 x 3 for a request of 3 x 5.
    Ref<RectanglePacker> upright = ScriptRuntime::New<RectanglePacker>(5, 3, false);
    EXPECT_EQ(Text(upright->Insert(3, 5, PackingRule::BestShortSideFit)), "(0, 0, 0, 0)");
    EXPECT_EQ(upright->usedRects->Count(), 0);
    Ref<RectanglePacker> turned = ScriptRuntime::New<RectanglePacker>(5, 3, true);
    EXPECT_EQ(Text(turned->Insert(3, 5, PackingRule::BestShortSideFit)), "(0, 0, 5, 3)");
}

TEST_F(RectanglePackerTest, EveryRulePacksRandomSetsWithoutOverlapInsideTheBin)
{
    // The fixed seed repeats the same sizes on each run of a build, so a failure can be
    // reproduced. The generator is shared by all rounds, so they draw different sets.
    std::mt19937 random(310);
    std::uniform_int_distribution<int32_t> side(1, 12);
    for (const PackingRule rule : kRules)
        for (const bool rotation : {false, true})
            for (int32_t round = 0; round < 8; ++round)
            {
                Ref<RectanglePacker> packer = ScriptRuntime::New<RectanglePacker>(40, 30, rotation);
                // Sides average 6.5, so 40 rectangles ask for about 1690 units of area in a bin of
                // 1200. Refusals are therefore expected, and the checks below look only at what
                // usedRects recorded.
                for (int32_t i = 0; i < 40; ++i)
                    packer->Insert(side(random), side(random), rule);
                const std::string where = "rule " + std::to_string(static_cast<int>(rule)) + ", rotation " +
                                          std::to_string(rotation) + ", round " + std::to_string(round);
                const auto& used = *packer->usedRects;
                // Without this the loops below would pass on an empty list.
                ASSERT_GT(used.Count(), 3) << where;
                for (int32_t i = 0; i < used.Count(); ++i)
                {
                    const Rect r = used[i];
                    EXPECT_TRUE(r.m_XMin >= 0 && r.m_YMin >= 0 && r.m_XMin + r.m_Width <= 40 && r.m_YMin + r.m_Height <= 30)
                        << where << ": " << Text(r);
                    for (int32_t j = i + 1; j < used.Count(); ++j)
                        EXPECT_FALSE(Overlap(r, used[j])) << where << ": " << Text(r) << " and " << Text(used[j]);
                    // Free rectangles may overlap one another but not a used one, or a later
                    // Insert could put a rectangle on top of it.
                    for (int32_t f = 0; f < packer->freeRects->Count(); ++f)
                        EXPECT_FALSE(Overlap(r, (*packer->freeRects)[f])) << where << ": free " << Text((*packer->freeRects)[f]);
                }
            }
}

TEST_F(RectanglePackerTest, InsertAllPlacesWhatFitsAndLeavesTheRest)
{
    Ref<RectanglePacker> packer = ScriptRuntime::New<RectanglePacker>(8, 8, false);
    auto sizes = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>();
    // The two 4 x 8 sizes fill the bin exactly; 9 x 1 is too wide for it. It stands between them,
    // so the removal of placed sizes has to cope with a survivor in the middle.
    for (const QuarnEngine::Vector2 size : {QuarnEngine::Vector2{4, 8}, QuarnEngine::Vector2{9, 1}, QuarnEngine::Vector2{4, 8}})
        sizes->Add(size);
    auto placed = ScriptRuntime::New<RectanglePacker::RectList>();
    // This earlier entry must be gone afterwards: the count of 2 below holds only if InsertAll
    // empties placed before filling it.
    placed->Add(Rect{1, 1, 1, 1});
    packer->InsertAll(sizes, placed, PackingRule::BestAreaFit);
    ASSERT_EQ(placed->Count(), 2);
    EXPECT_EQ(Text((*placed)[0]), "(0, 0, 4, 8)");
    EXPECT_EQ(Text((*placed)[1]), "(4, 0, 4, 8)");
    ASSERT_EQ(sizes->Count(), 1);
    EXPECT_FLOAT_EQ((*sizes)[0].x, 9.0f);
}

TEST_F(RectanglePackerTest, PackTexturesEstimatesTriesThePaddingAndHonoursTheMaximum)
{
    Ref<Texture2D> atlas = Texture(2, 2, Color{0, 0, 0, 0}, "atlas");
    Ref<Texture2D> red = Texture(16, 16, Color{1, 0, 0, 1});
    // The tile takes up the whole atlas, 16 / 16 = 1, which leaves no room for the requested
    // padding of 2. The expected width of 16 thus shows the padding given up rather than the atlas
    // enlarged.
    Ref<System::Array<Rect>> one = RectanglePacker::PackTextures(atlas, Textures({red}), 2, 64);
    ASSERT_TRUE(one);
    EXPECT_EQ(Text((*one)[0]), "(0, 0, 1, 1)");
    EXPECT_EQ(atlas->get_width(), 16);
    EXPECT_FLOAT_EQ(Pixel(atlas, 5, 5).r, 1.0f);

    // A maximum of 8 cannot hold a 16 x 16 tile, so the result is null.
    EXPECT_FALSE(RectanglePacker::PackTextures(atlas, Textures({red}), 2, 8));
    EXPECT_EQ(atlas->get_width(), 16) << "a refused pack leaves the atlas";

    Ref<Texture2D> green = Texture(16, 16, Color{0, 1, 0, 1});
    Ref<Texture2D> blue = Texture(16, 16, Color{0, 0, 1, 1});
    // Three tiles need 768 units of area, so a 32 x 32 atlas holds them with one quarter unused.
    // The result has four elements because places are matched to textures by index, the null
    // included.
    Ref<System::Array<Rect>> three =
        RectanglePacker::PackTextures(atlas, Textures({red, nullptr, green, blue}), 0, 64);
    ASSERT_TRUE(three);
    ASSERT_EQ(three->Length(), 4);
    // Keeps the fractions that Text would cut off; a tile of 16 in an atlas of 32 has the size
    // 0.5.
    const auto normalised = [](Rect r)
    {
        return std::to_string(r.m_XMin) + " " + std::to_string(r.m_YMin) + " " + std::to_string(r.m_Width) + " " +
               std::to_string(r.m_Height);
    };
    EXPECT_EQ(normalised((*three)[0]), normalised(Rect{0, 0, 0.5f, 0.5f}));
    EXPECT_EQ(normalised((*three)[1]), normalised(Rect{0, 0, 0, 0})) << "a missing entry stays zero";
    EXPECT_EQ(normalised((*three)[2]), normalised(Rect{0, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(normalised((*three)[3]), normalised(Rect{0.5f, 0, 0.5f, 0.5f}));
    EXPECT_EQ(atlas->get_width(), 32);
    EXPECT_EQ(atlas->get_height(), 32);
    // The samples tie the copied pixels to the places above: (3, 20) lies in green's upper left
    // quarter, (20, 3) in blue's lower right one and (20, 20) in the quarter no tile took.
    EXPECT_FLOAT_EQ(Pixel(atlas, 3, 20).g, 1.0f);
    EXPECT_FLOAT_EQ(Pixel(atlas, 20, 3).b, 1.0f);
    EXPECT_FLOAT_EQ(Pixel(atlas, 20, 20).a, 0.0f) << "unused atlas space is transparent";
}

TEST_F(RectanglePackerTest, AnUnreadableTextureIsRefusedBeforeAnythingChanges)
{
    Ref<Texture2D> atlas = Texture(4, 4, Color{1, 1, 1, 1}, "atlas");
    Ref<Texture2D> sealed = Texture(8, 8, Color{1, 0, 0, 1}, "sealed tile");
    // The second argument gives up the readable copy of the pixels. The assertion after it makes
    // sure the refusal below is tested on a texture that really is unreadable.
    sealed->Apply(false, true);
    ASSERT_FALSE(sealed->get_isReadable());
    // The unreadable texture comes after a readable one, so every entry has to be checked before
    // the atlas is touched. The old width and the white pixel prove that it was neither resized
    // nor cleared.
    EXPECT_FALSE(RectanglePacker::PackTextures(atlas, Textures({Texture(8, 8, Color{0, 1, 0, 1}), sealed}), 0, 64));
    EXPECT_TRUE(m_Log.HasEntryContaining("'sealed tile' is not readable"));
    EXPECT_EQ(atlas->get_width(), 4);
    EXPECT_FLOAT_EQ(Pixel(atlas, 1, 1).r, 1.0f);
}
} // namespace DiagnosticsTests
