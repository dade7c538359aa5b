// The streaming manager over real textures and mesh renderers: textures and renderers join through
// their hooks, the per-frame update turns the job's results into mip requests (through a loader the
// test controls), a few at a time, and a reset brings every texture back to the mipmap limit.
#include "Runtime/Streaming/Tests/TextureStreamingTestSupport.h"

#include <cmath>
#include <vector>

namespace TextureStreamingTestSupport
{

TEST_F(TextureStreamingManagerTest, TexturesAndRenderersJoinThroughTheirHooks)
{
    Texture2D& streamed = MakeTexture();
    Texture2D& plain = MakeTexture(0, false);
    EXPECT_GE(streamed.GetStreamingIndex(), 0);
    EXPECT_EQ(plain.GetStreamingIndex(), -1);
    EXPECT_GE(plain.GetNonStreamingIndex(), 0);
    EXPECT_EQ(m_Manager->GetLoadedMip(streamed), 0) << "streaming does not run yet: the texture keeps every level";
    MeshRenderer& early = MakeRenderer(2.0f, streamed);
    EXPECT_EQ(early.GetStreamingIndex(), -1) << "renderers join once streaming runs";
    Start();
    EXPECT_EQ(early.GetStreamingIndex(), 0) << "activation adds the renderers in the scene";
    MeshRenderer& late = MakeRenderer(3.0f, streamed);
    EXPECT_EQ(late.GetStreamingIndex(), 1);
    Texture2D& after = MakeTexture();
    EXPECT_EQ(m_Manager->GetLoadedMip(after), kMaxReduction) << "a texture joining while streaming runs starts reduced";

    DestroyObjectHighLevel(&early.GetGameObject());
    EXPECT_EQ(late.GetStreamingIndex(), 0) << "the last renderer takes the removed one's place";
    EXPECT_EQ(m_Manager->GetRendererCount(), 1);
    const int32_t streamedIndex = streamed.GetStreamingIndex();
    DestroySingleObject(&streamed);
    EXPECT_FALSE(m_Manager->GetData().IsValidTexture(streamedIndex));
    EXPECT_EQ(m_Manager->GetStreamingTextureCount(), 1);
    EXPECT_EQ(MakeTexture().GetStreamingIndex(), streamedIndex) << "a freed record is reused";
}

TEST_F(TextureStreamingManagerTest, RemovingANonStreamingTextureRenumbersTheMovedOneAndSubtractsItsMemory)
{
    Texture2D& first = MakeTexture(0, false);
    Texture2D& second = MakeTexture(0, false);
    Texture2D& third = MakeTexture(0, false);
    EXPECT_EQ(third.GetNonStreamingIndex(), 2);
    // While streaming is off the statistics count every texture whole.
    Start();
    m_Manager->SetActive(false);
    Frames(1);
    EXPECT_EQ(m_Manager->GetStatistics().nonStreamingMemory, 3u * ChainBytes(0));
    DestroySingleObject(&first);
    EXPECT_EQ(third.GetNonStreamingIndex(), 0);
    EXPECT_EQ(second.GetNonStreamingIndex(), 1);
    EXPECT_EQ(m_Manager->GetNonStreamingTextureCount(), 2);
    Frames(1);
    EXPECT_EQ(m_Manager->GetStatistics().nonStreamingMemory, 2u * ChainBytes(0));
    EXPECT_EQ(m_Manager->GetStatistics().totalMemory, 2u * ChainBytes(0));
}

TEST_F(TextureStreamingManagerTest, StreamingNeedsTheDeviceActiveAndABudget)
{
    Start();
    EXPECT_TRUE(m_Manager->IsStreamingRunning());
    GfxDeviceNull plain;
    SetGfxDevice(&plain);
    EXPECT_FALSE(m_Manager->IsStreamingRunning()) << "the null device reports no texture streaming";
    SetGfxDevice(&m_Device);
    m_Manager->SetMemoryBudget(0.0f);
    EXPECT_FALSE(m_Manager->IsStreamingRunning());
    m_Manager->SetMemoryBudget(1.0f);
    EXPECT_EQ(m_Manager->GetMemoryBudget(), 1024u * 1024u);
    m_Manager->SetActive(false);
    EXPECT_FALSE(m_Manager->IsStreamingRunning());
}

TEST_F(TextureStreamingManagerTest, TextureFarFromTheCameraKeepsFewerMips)
{
    Start();
    Texture2D& nearTexture = MakeTexture();
    Texture2D& farTexture = MakeTexture();
    MakeRenderer(2.0f, nearTexture);
    MakeRenderer(200.0f, farTexture);
    // Frame 1 runs the job, frame 2 asks for its levels, frame 3 sees the loads complete.
    Frames(3);
    const double root = 540.0 / std::tan(3.14159265358979323846 / 6.0);
    const double gap = 200.0; // the quad is flat: its bounds have no depth
    const int32_t farMip = static_cast<int32_t>(std::floor(0.5 * std::log2(gap * gap * kSize * kSize / (root * root))));
    EXPECT_EQ(m_Manager->GetLoadedMip(nearTexture), 0);
    EXPECT_EQ(m_Manager->GetLoadedMip(farTexture), farMip);
    EXPECT_GT(farMip, 2);
    EXPECT_EQ(m_Manager->GetPendingMipLoads(), 0);
    EXPECT_EQ(m_Manager->GetStatistics().mipRequests, 2u);

    // The camera walks to the far renderer: its texture gains the levels back, and with room to spare
    // the other keeps the levels it has loaded although the camera wants fewer now.
    Frames(3, 198.0f);
    EXPECT_EQ(m_Manager->GetLoadedMip(farTexture), 0);
    EXPECT_GT(m_Manager->GetWantedMip(nearTexture), 2);
    EXPECT_EQ(m_Manager->GetLoadedMip(nearTexture), 0);
}

TEST_F(TextureStreamingManagerTest, BudgetDropsMipsOfLowerPrioritiesFirst)
{
    // Room for one texture whole and the others one and two levels down.
    const double bytes = ChainBytes(0) + ChainBytes(1) + ChainBytes(2) + 64;
    Start(static_cast<float>(bytes / (1024.0 * 1024.0)));
    Texture2D& high = MakeTexture(127);
    Texture2D& middle = MakeTexture(0);
    Texture2D& low = MakeTexture(-1);
    MakeRenderer(2.0f, high);
    MakeRenderer(2.0f, middle);
    MakeRenderer(2.0f, low);
    Frames(4);
    EXPECT_EQ(m_Manager->GetWantedMip(low), 0) << "every camera wants the whole texture";
    EXPECT_EQ(m_Manager->GetLoadedMip(high), 0);
    EXPECT_EQ(m_Manager->GetLoadedMip(middle), 1);
    EXPECT_EQ(m_Manager->GetLoadedMip(low), 2);
    EXPECT_LE(m_Manager->GetStatistics().budgetedMemory, m_Manager->GetMemoryBudget());
}

TEST_F(TextureStreamingManagerTest, FileRequestsAreCappedByTheMaximumAndThePendingLoads)
{
    m_Manager->SetSettings({false, kMaxReduction, 2});
    Start();
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 5; ++i)
    {
        textures.push_back(&MakeTexture());
        MakeRenderer(2.0f, *textures.back());
    }
    m_Loader.hold = true;
    Frames(4);
    EXPECT_EQ(m_Loader.requests.size(), 2u) << "held loads stay pending and take the two slots";
    EXPECT_EQ(m_Manager->GetPendingMipLoads(), 2);
    m_Loader.hold = false;
    Frames(1);
    EXPECT_EQ(m_Loader.requests.size(), 4u);
    Frames(2);
    EXPECT_EQ(m_Loader.requests.size(), 5u);
    for (Texture2D* texture : textures)
        EXPECT_EQ(m_Manager->GetLoadedMip(*texture), 0);
}

TEST_F(TextureStreamingManagerTest, ResetBringsEveryTextureBackToTheMipmapLimitAFewAtATime)
{
    struct Case
    {
        const char* name;
        bool deactivate; // else the budget goes to 0
        int32_t mipmapLimit;
    };
    const Case cases[] = {{"streaming switched off", true, 0}, {"a budget of 0", false, 0}, {"a budget of 0, limit 1", false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Loader.requests.clear();
        m_Manager->SetSettings({false, kMaxReduction, 1});
        Start();
        // Textures no camera sees, referenced by a renderer: they stay at the maximum reduction.
        std::vector<Texture2D*> textures;
        for (int i = 0; i < 3; ++i)
        {
            textures.push_back(&MakeTexture());
            MakeRenderer(2.0f, *textures.back());
        }
        for (int i = 0; i < 3; ++i)
            m_Manager->Update();
        EXPECT_TRUE(m_Loader.requests.empty());
        EXPECT_EQ(m_Manager->GetLoadedMip(*textures[0]), kMaxReduction);
        Texture::SetMasterTextureLimit(c.mipmapLimit, false);
        if (c.deactivate)
            m_Manager->SetActive(false);
        else
            m_Manager->SetMemoryBudget(0.0f);
        for (size_t frame = 1; frame <= 3; ++frame)
        {
            m_Manager->Update();
            EXPECT_EQ(m_Loader.requests.size(), frame) << "one file request a frame";
        }
        m_Manager->Update();
        EXPECT_EQ(m_Loader.requests.size(), 3u);
        for (Texture2D* texture : textures)
            EXPECT_EQ(m_Manager->GetLoadedMip(*texture), c.mipmapLimit);
        for (const TestMipLoader::Request& request : m_Loader.requests)
            EXPECT_EQ(request.mip, c.mipmapLimit);
        for (Texture2D* texture : textures)
            DestroySingleObject(texture);
        Texture::SetMasterTextureLimit(0, false);
        m_Manager->SetActive(false);
    }
}

TEST_F(TextureStreamingManagerTest, RequestedMipIsKeptWhateverTheDistance)
{
    Start();
    Texture2D& texture = MakeTexture();
    MakeRenderer(2.0f, texture);
    m_Manager->SetRequestedMip(texture, 3);
    Frames(3);
    EXPECT_EQ(m_Manager->GetLoadedMip(texture), 3);
    m_Manager->SetRequestedMip(texture, -1);
    Frames(3);
    EXPECT_EQ(m_Manager->GetLoadedMip(texture), 0);
}

TEST_F(TextureStreamingManagerTest, FewerRenderersThanRenderersPerFrameGiveOneBatchEveryFrame)
{
    Start();
    Texture2D& a = MakeTexture();
    Texture2D& b = MakeTexture();
    MakeRenderer(2.0f, a);
    MakeRenderer(200.0f, b);
    Frames(1);
    EXPECT_EQ(m_Manager->GetBatchCount(), 1);
    // Each update looks at both renderers: the camera's move reaches both textures' wanted mips at once.
    Frames(1, 198.0f);
    Frames(1, 198.0f);
    EXPECT_GT(m_Manager->GetWantedMip(a), 2);
    EXPECT_EQ(m_Manager->GetWantedMip(b), 0);

    // One renderer a frame: two batches, each refreshed every other frame.
    m_Manager->SetRenderersPerFrame(1);
    Frames(2, 0.0f);
    EXPECT_EQ(m_Manager->GetBatchCount(), 2);
    Frames(3, 0.0f);
    EXPECT_EQ(m_Manager->GetWantedMip(a), 0);
    EXPECT_GT(m_Manager->GetWantedMip(b), 2);
}
} // namespace TextureStreamingTestSupport
