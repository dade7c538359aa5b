// The batcher on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a grid of
// overlapping opaque quads at several depths and blended quads over them, all of one material per
// run, drawn once through the quads' batch callback (one submission per run) and once one draw per
// quad; the two pictures are equal byte for byte.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"

TEST_F(ForwardLoopGLESTest, BatchedDrawsGiveThePictureOfOneDrawPerQuad)
{
    MakeOrthoCamera("Ortho");
    Material& opaque = MakeMaterial(LoadUnlit(false), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Material& transparent = MakeMaterial(LoadUnlit(true), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    constexpr int kSide = 4;
    constexpr uint32_t kColours[] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu, 0xFF00FFFFu};
    int made = 0;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column, ++made)
        {
            // Neighbours overlap; the depth decides which one shows.
            const float x = -0.9f + 0.4f * static_cast<float>(column);
            const float y = -0.9f + 0.4f * static_cast<float>(row);
            AddQuad(opaque, QuadShape{x, y, x + 0.6f, y + 0.6f, 4.0f + static_cast<float>((row * 3 + column) % 5),
                                      kColours[made % 5]},
                    true);
        }
    // Blended quads overlapping each other: their order shows in the picture.
    for (int i = 0; i < 3; ++i)
    {
        const float x = -0.6f + 0.3f * static_cast<float>(i);
        AddQuad(transparent, QuadShape{x, -0.3f, x + 0.5f, 0.3f, 3.0f - 0.5f * static_cast<float>(i),
                                       (kColours[i + 1] & 0xFFFFFF00u) | 0x80u},
                true);
    }
    const int32_t quads = static_cast<int32_t>(m_Quads.size());

    RenderFrame();
    const BackBufferImage batched = ReadBack();
    const QuadDrawCounts batchedCounts = GetQuadDrawCounts();

    for (auto& quad : m_Quads)
        quad->m_Batchable = false;
    GetQuadDrawCounts() = QuadDrawCounts();
    RenderFrame();
    const BackBufferImage single = ReadBack();
    const QuadDrawCounts singleCounts = GetQuadDrawCounts();

    EXPECT_EQ(batchedCounts.batchedRuns, 2) << "one submission for the opaque run, one for the transparent run";
    EXPECT_EQ(batchedCounts.batchedQuads, quads);
    EXPECT_EQ(batchedCounts.singleDraws, 0);
    EXPECT_EQ(singleCounts.batchedRuns, 0);
    EXPECT_EQ(singleCounts.singleDraws, quads);
    EXPECT_EQ(batchedCounts.drawOrder, singleCounts.drawOrder) << "the batch keeps the sorted order";
    EXPECT_NE(WorldPixel(0.0f, 0.0f) & 0xFFFFFF00u, 0u) << "the scene is drawn";
    EXPECT_TRUE(batched == single) << "the batched frame differs from the frame of single draws";
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("batched and single frames", __FILE__, __LINE__));
}
