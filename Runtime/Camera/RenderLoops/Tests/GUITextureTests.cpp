/*
 * Checks the CPU side of GUI texture drawing: vertex and index building, snapping to pixels, and
 * the clamping of rounded-rectangle values. A shared fixture sets the GUI matrices and a 256 x 256
 * screen before each test and resets them afterwards, because snapping reads that state rather
 * than taking it as arguments. The geometry tests write into the fixture's vertex and index arrays
 * and compare them with positions worked out by hand. No graphics device is used.
 */
#include "Runtime/Camera/RenderLoops/GUITexture.h"

#include "Runtime/Math/MatrixInverse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// GUI coordinates of a 256 x 256 screen: y grows downward from the top left.
void UseScreenOf256()
{
    Matrix4x4f guiToClip;
    guiToClip.SetOrtho(0.0f, 256.0f, 256.0f, 0.0f, -1.0f, 100.0f);
    Matrix4x4f clipToGUI;
    // A failed assertion returns from this helper only, before the matrices and screen size are
    // set.
    ASSERT_TRUE(InvertMatrix4x4Full(guiToClip, &clipToGUI));
    SetGUIMatrices(guiToClip, clipToGUI);
    SetGUIScreenSize(256.0f, 256.0f);
}

// Holds the output arrays for the geometry builder. They are sized for the nine-slice grid, the
// larger layout; a plain quad fills only the first four vertices and six indices.
class GUITextureGeometry : public testing::Test
{
protected:
    void SetUp() override { UseScreenOf256(); }
    void TearDown() override
    {
        SetGUIMatrices(Matrix4x4f::Identity, Matrix4x4f::Identity);
        SetGUIScreenSize(0.0f, 0.0f);
    }
    GUITextureVertex m_Vertices[kGUITextureGridVertexCount];
    uint16_t m_Indices[kGUITextureGridIndexCount];
};

const ColorRGBA32 kGUIWhite(255, 255, 255, 255);
} // namespace

// Zero borders on all sides select the plain quad, and the returned count tells the caller which
// layout was written.
TEST_F(GUITextureGeometry, APlainRectangleGivesFourUprightVerticesAndTwoTriangles)
{
    const uint32_t count = BuildGUITextureGeometry(Rectf(10.0f, 20.0f, 100.0f, 50.0f), Vector2f(1.0f / 64, 1.0f / 64), 64,
                                                   64, Rectf(0, 0, 1, 1), 0, 0, 0, 0, kGUIWhite, m_Vertices, m_Indices);
    ASSERT_EQ(count, kGUITextureQuadVertexCount);
    // The bottom edge comes first: y 20 + 50 = 70 pairs with v 0 and y 20 with v 1, so the image
    // stands upright although GUI y grows downward.
    const float expected[4][4] = {{10, 70, 0, 0}, {110, 70, 1, 0}, {10, 20, 0, 1}, {110, 20, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(m_Vertices[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(m_Vertices[i].y, expected[i][1]);
        EXPECT_EQ(m_Vertices[i].z, 0.0f);
        EXPECT_FLOAT_EQ(m_Vertices[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(m_Vertices[i].v, expected[i][3]);
        EXPECT_EQ(m_Vertices[i].color, kGUIWhite);
    }
    // The two triangles share the edge between vertices 1 and 2.
    EXPECT_EQ(std::vector<uint16_t>(m_Indices, m_Indices + 6), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
}

// A single non-zero border is enough to switch to the grid, which always has the same vertex
// count; borders of zero collapse cells instead of removing them.
TEST_F(GUITextureGeometry, AnyNonZeroBorderMakesTheNineSliceGrid)
{
    struct Case
    {
        int32_t left, right, top, bottom;
        float columns[4];
        float rowsV[4];
    };
    // Borders are in texels: 4 on a 64-texel texture gives 4 / 64 = 0.0625 from one side and 1 -
    // 0.0625 = 0.9375 from the other.
    const Case cases[] = {
        {4, 4, 4, 4, {0.0f, 0.0625f, 0.9375f, 1.0f}, {0.0f, 0.0625f, 0.9375f, 1.0f}},
        // Only the bottom border: the other borders give zero-width cells.
        {0, 0, 0, 1, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f / 64, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.top << " " << c.bottom);
        const uint32_t count =
            BuildGUITextureGeometry(Rectf(0.0f, 0.0f, 64.0f, 64.0f), Vector2f(1.0f / 64, 1.0f / 64), 64, 64,
                                    Rectf(0, 0, 1, 1), c.left, c.right, c.top, c.bottom, kGUIWhite, m_Vertices, m_Indices);
        ASSERT_EQ(count, kGUITextureGridVertexCount);
        for (uint32_t k = 0; k < kGUITextureGridVertexCount; ++k)
        {
            // Vertices run row by row, four to a row: k 6 is column 2 of row 1.
            EXPECT_FLOAT_EQ(m_Vertices[k].u, c.columns[k % 4]) << k;
            EXPECT_FLOAT_EQ(m_Vertices[k].v, c.rowsV[k / 4]) << k;
        }
        // The bottom row lies on the rectangle's bottom edge (y 64), the top row on its top (y 0).
        EXPECT_FLOAT_EQ(m_Vertices[0].y, 64.0f);
        EXPECT_FLOAT_EQ(m_Vertices[12].y, 0.0f);
        // The rectangle is as large as the texture, so one border texel is one GUI unit: a bottom
        // border of 1 puts the second row at y 63.
        EXPECT_FLOAT_EQ(m_Vertices[4].y, 64.0f - static_cast<float>(c.bottom));
        EXPECT_FLOAT_EQ(m_Vertices[1].x, static_cast<float>(c.left));
        // Cell (row 1, column 2) starts at vertex 6: triangles (6, 10, 7) and (7, 10, 11).
        EXPECT_EQ(std::vector<uint16_t>(m_Indices + 30, m_Indices + 36), (std::vector<uint16_t>{6, 10, 7, 7, 10, 11}));
        EXPECT_EQ(m_Indices[0], 0);
        // Nine cells of six indices make 54, so index 53 is the last and names vertex 15, the
        // grid's top right corner.
        EXPECT_EQ(m_Indices[53], 15);
    }
}

// Snapping returns the point in GUI coordinates and also writes the matching pixel position, which
// counts y the other way.
TEST_F(GUITextureGeometry, SnappingMovesPointsOntoPixelsAndAZeroScreenLeavesThem)
{
    Vector2f pixel;
    const Vector2f snapped = SnapPointToPixels(Vector2f(10.4f, 20.6f), &pixel);
    EXPECT_FLOAT_EQ(snapped.x, 10.0f);
    EXPECT_FLOAT_EQ(snapped.y, 21.0f);
    // Pixels count from the bottom: GUI y 21 is pixel row 256 - 21.
    EXPECT_FLOAT_EQ(pixel.x, 10.0f);
    EXPECT_FLOAT_EQ(pixel.y, 235.0f);
    Rectf pixelRect;
    // The right edge 10.2 + 99.9 = 110.1 lands on 110, leaving width 100. From the bottom, y 20
    // becomes 236 and y 70 becomes 186, so the pixel height is 186 - 236 = -50.
    const Rectf rect = SnapRectToPixels(Rectf(10.2f, 20.0f, 99.9f, 50.0f), &pixelRect);
    EXPECT_EQ(rect, Rectf(10.0f, 20.0f, 100.0f, 50.0f));
    EXPECT_EQ(pixelRect, Rectf(10.0f, 236.0f, 100.0f, -50.0f));

    // One zero dimension is enough to turn snapping off on both axes; the pixel output then equals
    // the input point too.
    for (const Vector2f size : {Vector2f(0.0f, 256.0f), Vector2f(256.0f, 0.0f), Vector2f(0.0f, 0.0f)})
    {
        SetGUIScreenSize(size.x, size.y);
        const Vector2f unchanged = SnapPointToPixels(Vector2f(10.4f, 20.6f), &pixel);
        EXPECT_EQ(unchanged, Vector2f(10.4f, 20.6f));
        EXPECT_EQ(pixel, Vector2f(10.4f, 20.6f));
    }
}

// Feeds out-of-range borders and radii and checks the values after clamping; the comparisons are
// exact because the inputs are whole numbers.
TEST_F(GUITextureGeometry, RoundedRectClampsRadiiAndFillsWithZeroBorders)
{
    struct Case
    {
        Rectf rect;
        Vector4f borders, radii;
        Vector4f expectedRect, expectedBorders, expectedRadii;
        const char* what;
    };
    // Radii are limited to 0 and half the shorter side, here 50 / 2 = 25, so 40 becomes 25 and -3
    // becomes 0. In the second case border 200 is cut to the width 100, and border 60 to 50 - 20 =
    // 30. A width of -30 becomes 0, which also forces every radius to 0.
    const Case cases[] = {
        {Rectf(10, 20, 100, 50), Vector4f(0, 0, 0, 0), Vector4f(5, 40, -3, 25), Vector4f(10, 20, 100, 50),
         Vector4f(100, 50, 100, 50), Vector4f(5, 25, 0, 25), "zero borders fill, radii clamped to 25"},
        {Rectf(10, 20, 100, 50), Vector4f(2, -1, 200, 60), Vector4f(0, 10, 0, 20), Vector4f(10, 20, 100, 50),
         Vector4f(2, 0, 100, 30), Vector4f(0, 10, 0, 20), "borders within the side less the radius"},
        {Rectf(10, 20, -30, 50), Vector4f(0, 0, 0, 0), Vector4f(4, 4, 4, 4), Vector4f(10, 20, 0, 50),
         Vector4f(0, 50, 0, 50), Vector4f(0, 0, 0, 0), "a negative width counts as 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GUIRoundedRectValues values = ComputeGUIRoundedRectValues(c.rect, c.borders, c.radii);
        EXPECT_EQ(values.rect, c.expectedRect);
        EXPECT_EQ(values.borderWidths, c.expectedBorders);
        EXPECT_EQ(values.cornerRadiuses, c.expectedRadii);
    }
}
