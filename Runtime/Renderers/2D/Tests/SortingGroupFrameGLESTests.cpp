// Sorting groups in a real frame on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe):
// two groups of blended quads over one another, whose members' own sorting orders would draw them the
// other way round, go through the manager's update, the cull's group records and the forward loop's
// transparent sort; the overlapped pixel shows the group drawn last, and swapping the groups' orders
// swaps it.
#include "Runtime/Renderers/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace SortingGroupFrameGLESTestsLocal
{
// A group of test quads: its update puts every member in the group, members in the order given.
class QuadSortingGroup final : public SortingGroup
{
public:
    GameObject* GetSortingGroupGameObject() const override { return nullptr; }
    bool GetEnabled() const override { return true; }
    void UpdateSortingGroup() override
    {
        for (size_t i = 0; i < members.size(); ++i)
        {
            members[i]->SetSortingHighBits(index);
            members[i]->SetSortingLowBits(static_cast<uint32_t>(i));
        }
    }
    std::vector<BaseRenderer*> members;
};

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;

class SortingGroupFrameTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        if (GetSortingGroupManager() == nullptr)
        {
            InitializeSortingGroupManager();
            m_MadeManager = true;
        }
    }
    void TearDown() override
    {
        if (SortingGroupManager* manager = GetSortingGroupManager())
            for (QuadSortingGroup* group : {&m_First, &m_Second})
                manager->UnregisterGroup(*group);
        if (m_MadeManager)
            CleanupSortingGroupManager();
        ForwardLoopGLESTest::TearDown();
    }
    // A blended quad of the colour (opaque alpha) with its own sorting order in the default layer.
    QuadRenderer& AddSortedQuad(Shader& shader, uint32_t rgba, const QuadShape& shape, int16_t order)
    {
        const ColorRGBAf color(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                               float((rgba >> 8) & 0xFF) / 255.0f, 1.0f);
        QuadRenderer& quad = AddQuad(MakeMaterial(shader, color), shape);
        // A renderer's own key has the group key's form: layer, then order, both offset to unsigned.
        quad.SetSortingData((quad.GetSortingData() & 0xFFFFFFFF00000000ull) | MakeSortingGroupKey(0, order));
        return quad;
    }
    // The groups' orders through the frame's update of the manager.
    void SetGroupOrders(int16_t first, int16_t second)
    {
        SortingGroupManager& manager = *GetSortingGroupManager();
        m_First.sortingOrder = first;
        m_Second.sortingOrder = second;
        manager.MarkDirty(m_First.index);
        manager.MarkDirty(m_Second.index);
        manager.Update();
    }

    QuadSortingGroup m_First;
    QuadSortingGroup m_Second;
    bool m_MadeManager = false;
};
} // namespace SortingGroupFrameGLESTestsLocal
using namespace SortingGroupFrameGLESTestsLocal;

TEST_F(SortingGroupFrameTest, TwoGroupsOfQuadsDrawInGroupOrderWhateverTheirMembersOwnOrders)
{
    MakeOrthoCamera("Ortho");
    Shader& blended = LoadUnlit(true);
    // The first group: red over the whole middle and blue on its left half, drawn over the red by
    // their own orders. The second: green over the whole middle, its own order below both.
    QuadRenderer& red = AddSortedQuad(blended, kRed, QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f}, 10);
    QuadRenderer& blue = AddSortedQuad(blended, kBlue, QuadShape{-0.5f, -0.5f, -0.1f, 0.5f, 5.0f}, 20);
    QuadRenderer& green = AddSortedQuad(blended, kGreen, QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f}, -10);

    RenderFrame();
    EXPECT_EQ(WorldPixel(0.25f, 0.0f), kRed) << "without groups the highest own order is drawn last";
    EXPECT_EQ(WorldPixel(-0.25f, 0.0f), kBlue);

    // The first group holds blue before red, against their own orders.
    m_First.members = {&blue, &red};
    m_Second.members = {&green};
    SortingGroupManager& manager = *GetSortingGroupManager();
    manager.RegisterGroup(m_First);
    manager.RegisterGroup(m_Second);
    struct Case
    {
        int16_t firstOrder, secondOrder;
        uint32_t right, left; // the pixels over red alone and over red and blue
        const char* what;
    };
    const Case cases[] = {
        {-1, 1, kGreen, kGreen, "the second group is drawn last, its low own order notwithstanding"},
        {1, -1, kRed, kRed, "swapped: the first group last, and in it red after blue as the group puts them"},
        {-32768, 32767, kGreen, kGreen, "the extreme orders compare as signed values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGroupOrders(c.firstOrder, c.secondOrder);
        RenderFrame();
        EXPECT_EQ(WorldPixel(0.25f, 0.0f), c.right);
        EXPECT_EQ(WorldPixel(-0.25f, 0.0f), c.left);
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("sorting group frame", __FILE__, __LINE__));
}
