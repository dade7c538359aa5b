// The validation overlay: markers per cell and size, points outside the area on the border cells, one
// marker over an area replacing those inside it, free markers that cell marking never sees, the keys of
// cell sizes, and Clear.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Validation/ValidationOverlay.h"

namespace GameTests
{
using Brenvik::ValidationOverlay;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;

// Drives a live overlay and judges it in two ways: by the children of the marker parent, which
// include free markers, and by the lists kept per cell size, which do not. The world area used
// runs from (-138, -78) to (138, 78), so it has 92 by 52 cells of size 3.
class ValidationOverlayTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        Ref<QuarnEngine::GameObject> owner = Make("overlay");
        owner->SetActive(false);
        // The prefab and the parent are assigned while the owner is inactive, so both are in place
        // when the component wakes.
        m_Overlay = owner->AddComponent<ValidationOverlay>();
        m_Overlay->markerPrefab = Make("marker prefab");
        m_Overlay->markerParent = Make("markers")->get_transform();
        owner->SetActive(true);
        RunFrame();
    }
    int32_t Markers() { return m_Overlay->markerParent->get_childCount(); }
    // Counts the markers listed under a size's key, areas included. A size without a list counts
    // as 0, so the test needs no separate check for a missing key.
    int32_t Listed(float size)
    {
        Ref<System::Collections::Generic::List<ValidationOverlay::OverlayMarker>> list;
        return m_Overlay->markersBySize->TryGetValue(ValidationOverlay::KeyOf(size), ScriptRuntime::Out(list))
                   ? list->Count()
                   : 0;
    }

    Ref<ValidationOverlay> m_Overlay;
};

TEST_F(ValidationOverlayTest, CellsAreMarkedOncePerSizeAndPointsOutsideLandOnTheBorder)
{
    m_Overlay->MarkCell(Vector2Int{4, 5}, 3.0f);
    m_Overlay->MarkCell(Vector2Int{4, 5}, 3.0f);
    EXPECT_EQ(Markers(), 1);
    m_Overlay->MarkCell(Vector2Int{4, 5}, 1.0f);
    EXPECT_EQ(Markers(), 2) << "another size, another marker";
    const Vector3 at = m_Overlay->markerParent->GetChild(0)->get_position();
    // The marker sits on the cell's lower corner, not its centre: column 4 is 4 * 3 = 12 from the
    // left edge and row 5 is 5 * 3 = 15 from the bottom.
    EXPECT_EQ(at, (Vector3{-138.0f + 12.0f, -78.0f + 15.0f, 0.0f}));

    struct Case
    {
        Vector2 point;
        float size;
        int32_t column, row;
    };
    // Each axis is limited by itself. For (-1000, 0) the column stops at 0 while the row is (0 +
    // 78) / 3 = 26. The last cell depends on the size: 276 / 3 - 1 = 91 columns at size 3, but 275
    // at size 1.
    const Case cases[] = {{{1000.0f, 1000.0f}, 3.0f, 91, 51}, {{-1000.0f, 0.0f}, 3.0f, 0, 26},
                          {{1000.0f, 1000.0f}, 1.0f, 275, 155}, {{-138.0f, -78.0f}, 3.0f, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " at " << c.size);
        const Vector2Int cell = m_Overlay->CellOf(c.point, c.size);
        EXPECT_EQ(cell.get_x(), c.column);
        EXPECT_EQ(cell.get_y(), c.row);
    }
    m_Overlay->MarkPoint(3.0f, Vector2{1000.0f, 1000.0f});
    EXPECT_EQ(Markers(), 3);
}

TEST_F(ValidationOverlayTest, AnAreaIsOneMarkerAndReplacesTheMarkersInsideIt)
{
    m_Overlay->MarkCell(Vector2Int{1, 1}, 3.0f);
    m_Overlay->MarkCell(Vector2Int{10, 10}, 3.0f);
    // Both end cells belong to the area: (-129 + 138) / 3 = 3, so it covers cells 0 to 3 on each
    // axis and is 4 * 3 = 12 wide. Cell (1, 1) lies inside and gives way, while (10, 10) does not.
    m_Overlay->MarkArea(3.0f, Vector2{-138.0f, -78.0f}, Vector2{-129.0f, -69.0f});
    EXPECT_EQ(Listed(3.0f), 2) << "the marker inside went, the other stayed";
    // The area's marker was created last, so it is the parent's last child.
    Ref<QuarnEngine::Transform> area = m_Overlay->markerParent->GetChild(m_Overlay->markerParent->get_childCount() - 1);
    EXPECT_EQ(area->get_localScale(), (Vector3{12.0f, 12.0f, 1.0f}));
    EXPECT_EQ(area->get_position(), (Vector3{-138.0f, -78.0f, 0.0f}));
    m_Overlay->MarkCell(Vector2Int{2, 2}, 3.0f);
    // Cell (3, 3) is the area's far corner, so this also checks that its upper end is covered.
    m_Overlay->MarkCell(Vector2Int{3, 3}, 3.0f);
    EXPECT_EQ(Listed(3.0f), 2) << "cells under the area add nothing";
}

TEST_F(ValidationOverlayTest, FreeMarkersSurviveAreasButNotClearAndSizesKeyByHundredths)
{
    // The arguments are a centre and a size, while the marker is placed by its corner: 0 - 4 / 2 =
    // -2 and 0 - 2 / 2 = -1.
    m_Overlay->PlaceMarker(0.0f, 0.0f, 4.0f, 2.0f);
    Ref<QuarnEngine::Transform> free = m_Overlay->markerParent->GetChild(0);
    EXPECT_EQ(free->get_position(), (Vector3{-2.0f, -1.0f, 0.0f}));
    EXPECT_EQ(free->get_localScale(), (Vector3{4.0f, 2.0f, 1.0f}));
    m_Overlay->MarkArea(3.0f, Vector2{-138.0f, -78.0f}, Vector2{138.0f, 78.0f});
    EXPECT_EQ(Markers(), 2) << "the free marker is in no list";

    // The key is the size times 100, cut off and not rounded: 99.9 becomes 99. Rounding would give
    // 100 and merge this size with size 1.
    EXPECT_EQ(ValidationOverlay::KeyOf(0.999f), 99);
    EXPECT_EQ(ValidationOverlay::KeyOf(1.0f), 100);
    EXPECT_EQ(ValidationOverlay::KeyOf(3.0f), 300);
    m_Overlay->MarkCell(Vector2Int{0, 0}, 1.0f);
    m_Overlay->MarkCell(Vector2Int{0, 0}, 0.999f);
    EXPECT_EQ(Listed(1.0f), 1);
    EXPECT_EQ(Listed(0.999f), 1) << "a list of its own";

    m_Overlay->Clear();
    // The children are counted after a frame has run, so the removal of the marker objects has
    // taken effect by then.
    RunFrame();
    EXPECT_EQ(Markers(), 0);
    EXPECT_EQ(m_Overlay->markersBySize->get_Count(), 0);
    EXPECT_EQ(m_Overlay->gridsBySize->get_Count(), 1) << "the grid of size 3 stays";
}
} // namespace GameTests
