// The mip-streaming job on hand-built data: the mip a camera asks for, the defaults of textures no
// camera sees, requested mips, the budget by priority and distance, and the order of the changes.
#include "Runtime/Streaming/TextureStreamingJob.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace TextureStreamingJobTestsCpp
{
// A square RGBA32 texture of 256 x 256 with its full chain of 9 levels.
constexpr int32_t kSize = 256;
// 256 is 2 to the 8th, so levels 0 to 8 run from 256 x 256 down to 1 x 1.
constexpr int32_t kLevels = 9;

// Bytes of the chain from level m down, the oracle of the records' size table.
constexpr int32_t ChainBytes(int32_t mip)
{
    // ChainBytes(0) is 349524, ChainBytes(1) 87380 and ChainBytes(3) 5460. From level 9 on the
    // loop does not run and the result is 0.
    int32_t bytes = 0;
    for (int32_t level = mip; level < kLevels; ++level)
    {
        // The shift reaches 1 exactly at level 8; the lower bound of 1 matters only if kLevels
        // grows beyond the real chain.
        const int32_t extent = kSize >> level > 0 ? kSize >> level : 1;
        bytes += extent * extent * 4;
    }
    return bytes;
}

// A camera 1080 pixels high with a 60 degree field of view at the origin, looking anywhere: the job
// needs only its position and lens.
StreamingCamera MakeCamera(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
{
    StreamingCamera camera;
    camera.position = position;
    camera.fieldOfView = 60.0f;
    camera.pixelHeight = 1080;
    return camera;
}

// The mip of the job's formula in double precision, before clamping.
double OracleMip(double squaredDistance, double texels, double scale, const StreamingCamera& camera)
{
    // Dividing by 360 instead of 180 turns the full angle in degrees into half of it in radians.
    // For 1080 pixels and 60 degrees this is 540 / tan(30 degrees), about 935.3.
    const double root = camera.pixelHeight * 0.5 / std::tan(camera.fieldOfView * 3.14159265358979323846 / 360.0);
    // The factor 0.5 stands in for a square root, since distance, texels and root all enter
    // squared. At distance 199.5 with 256 x 256 texels the value is log2(199.5 * 256 / 935.3),
    // about 5.8; at 1.5 it is negative, which the job clamps to level 0.
    return 0.5 * std::log2(squaredDistance * texels / (scale * root * root)) + camera.mipBias;
}

// Loaded at level 8 unless given: coarser than any level wanted, so no loaded detail is kept.
struct TextureSpec
{
    // The tests fill this struct by position, so the order of the fields matters: {0, 2} is
    // priority 0 with requested mip 2, and a loaded level needs all three values.
    int8_t priority = 0;
    uint8_t requested = kStreamingNoRequestedMip;
    uint8_t loaded = 8;
};

// A renderer: a unit cube at z = distance, linking the listed textures at density 1.
struct RendererSpec
{
    float distance;
    std::vector<int32_t> textures;
    // Half the edge length. A renderer at distance 2 has its near face at 1.5, and an extent of 4
    // around distance 0 puts a camera at the origin inside the bounds.
    float extent = 0.5f;
};

// Holds the input data, the results and the job for one test. Textures go in first, because
// renderers link them by index, then Run computes the results and the accessors read them. Data
// and results outlive a run, so a second Run on the same scene starts from what the first one
// left.
class StreamingScene
{
public:
    StreamingScene() : m_Job(kMemTextureStreaming) {}
    ~StreamingScene()
    {
        // Gives up the scene's own reference; those taken for a run have already ended with the
        // job.
        m_Data->Release();
        m_Results->Release();
    }

    int32_t AddTexture(const TextureSpec& spec)
    {
        const int32_t index = m_Data->AllocateTexture();
        StreamingTexture& record = m_Data->m_Textures[index];
        record.texelCount = kSize * kSize;
        record.priority = spec.priority;
        record.requestedMip = spec.requested;
        // Equal target and loaded levels mark the texture as idle. When they differ it counts as
        // changing, and the job leaves it out of the change list.
        record.SetTargetMip(spec.loaded);
        record.SetLoadedMip(spec.loaded);
        // The size table is filled to its full length, and entries past the last level become 0.
        for (int32_t m = 0; m < kStreamingSizeCount; ++m)
            record.sizes[m] = ChainBytes(m);
        return index;
    }
    void AddRenderer(const RendererSpec& spec)
    {
        StreamingRenderer record;
        record.bounds = AABB(Vector3f(0.0f, 0.0f, spec.distance), Vector3f(spec.extent, spec.extent, spec.extent));
        record.SetFlag(StreamingRenderer::kVisibleBit, true);
        // A renderer stores only the first index and the count, so its links have to form one
        // unbroken block.
        record.firstLink = m_Data->AllocateLinks(static_cast<int32_t>(spec.textures.size()));
        record.SetLinkCount(static_cast<int32_t>(spec.textures.size()));
        for (size_t i = 0; i < spec.textures.size(); ++i)
        {
            m_Data->m_Links[record.firstLink + i] = StreamingTextureLink{spec.textures[i], 1.0f};
            // The flag decides what happens to a texture no camera sees: a referenced one drops to
            // the maximum reduction, an unreferenced one stays at the mipmap limit.
            m_Data->m_Textures[spec.textures[i]].SetReferenced(true);
        }
        m_Data->m_Renderers.push_back(record);
    }
    // Runs the job as the manager schedules it, on this thread.
    void Run(const std::vector<StreamingCamera>& cameras, uint64_t budget, uint64_t nonStreaming, uint8_t maxReduction,
             uint8_t mipmapLimit, int32_t batchIndex = 0)
    {
        m_Job.batchIndex = batchIndex;
        // Both limits are stored twice, here and in the job below, and have to agree.
        m_Results->m_MaxReduction = maxReduction;
        m_Results->m_MipmapLimit = mipmapLimit;
        // The results are sized from the current counts, so textures and renderers have to be
        // added before the run.
        m_Results->Resize(static_cast<int32_t>(m_Data->m_Textures.size()), static_cast<int32_t>(m_Data->m_Renderers.size()));
        m_Job.cameras.assign(cameras.begin(), cameras.end());
        m_Job.budget = budget;
        m_Job.nonStreamingMemory = nonStreaming;
        m_Job.maxReduction = maxReduction;
        m_Job.mipmapLimit = mipmapLimit;
        // The job releases one reference to each object when it ends. Without these two calls it
        // would use up the scene's own, and the destructor would release objects already gone.
        m_Data->Retain();
        m_Results->Retain();
        m_Job.data = m_Data;
        m_Job.results = m_Results;
        StreamingJob::Run(&m_Job);
    }
    const StreamingTextureResult& Result(int32_t texture) const { return m_Results->m_Textures[texture]; }
    std::vector<int32_t> ChangeList() const
    {
        // Only the first m_ChangeCount entries belong to the list, so the array's own size must
        // not be used.
        return std::vector<int32_t>(m_Results->m_ChangeList.begin(), m_Results->m_ChangeList.begin() + m_Results->m_ChangeCount);
    }
    std::vector<int32_t> PriorityOrder() const
    {
        return std::vector<int32_t>(m_Results->m_PriorityOrder.begin(), m_Results->m_PriorityOrder.end());
    }
    TextureStreamingData& Data() { return *m_Data; }
    TextureStreamingResults& Results() { return *m_Results; }

private:
    TextureStreamingData* m_Data = CreateTextureStreamingData();
    TextureStreamingResults* m_Results = CreateTextureStreamingResults();
    TextureStreamingJobData m_Job;
};

// 2 to the 40th bytes, far above what these scenes can use, so the budget forces no reduction. The
// suffix is needed because the shift would overflow an int.
constexpr uint64_t kRoomy = 1ull << 40;

// Calls the formula directly, without a scene, so the mip can be compared as a fraction before it
// is clamped or floored.
TEST(TextureStreamingJob, ComputeStreamingMipMatchesTheScreenSizeFormulaWhenTheCameraIsOutside)
{
    struct Case
    {
        const char* name;
        Vector3f camera;
        float density;
        float scale;
        float mipBias;
        float cameraFactor;
    };
    // Scale and camera factor both divide inside the logarithm, so a density of 16 lowers the mip
    // by 2 and a factor of 4 by 1. A factor of 0.25 would raise it by 1 if it were not ignored. In
    // the density row 1e-4 * 1e-4 = 1e-8 is too small to use and is replaced by 1.
    const Case cases[] = {
        {"near", {0, 0, 0}, 1.0f, 1.0f, 0.0f, 1.0f},
        {"far", {0, 0, -60.0f}, 1.0f, 1.0f, 0.0f, 1.0f},
        {"dense mesh", {0, 0, -60.0f}, 16.0f, 1.0f, 0.0f, 1.0f},
        {"no usable density counts as 1", {0, 0, -60.0f}, 1e-4f, 1e-4f, 0.0f, 1.0f},
        {"mip bias", {0, 0, -60.0f}, 1.0f, 1.0f, 1.5f, 1.0f},
        {"camera factor above 1", {0, 0, -60.0f}, 1.0f, 1.0f, 0.0f, 4.0f},
        {"camera factor below 1 is ignored", {0, 0, -60.0f}, 1.0f, 1.0f, 0.0f, 0.25f},
    };
    StreamingRenderer renderer;
    renderer.bounds = AABB(Vector3f(0, 0, 2.0f), Vector3f(0.5f, 0.5f, 0.5f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamingCamera camera = MakeCamera(c.camera);
        camera.mipBias = c.mipBias;
        camera.cameraFactor = c.cameraFactor;
        renderer.scale = c.scale;
        float squaredDistance = 0.0f;
        const float mip = StreamingJob::ComputeStreamingMip(camera, StreamingJob::CameraFactor(camera), renderer, c.density,
                                                            1 << 20, squaredDistance);
        // The distance runs to the near face of the bounds, at z = 1.5, and not to their centre: a
        // camera at z = -60 is 61.5 away.
        const double gap = 1.5 - c.camera.z;
        EXPECT_NEAR(squaredDistance, gap * gap, 1e-3);
        double scale = static_cast<double>(c.density) * c.scale;
        if (scale < 1e-6)
            scale = 1.0;
        const double factorScale = c.cameraFactor > 1.0f ? c.cameraFactor : 1.0;
        EXPECT_NEAR(mip, OracleMip(gap * gap, 1 << 20, scale * factorScale, camera), 1e-3);
    }
}

TEST(TextureStreamingJob, FarTexturesKeepFewerMipsThanNearOnes)
{
    StreamingScene scene;
    const int32_t near = scene.AddTexture({});
    const int32_t far = scene.AddTexture({});
    scene.AddRenderer({2.0f, {near}});
    scene.AddRenderer({200.0f, {far}});
    scene.Run({MakeCamera()}, kRoomy, 0, 7, 0);
    // The job keeps whole levels by rounding down, so about 5.8 becomes 5. The cube's near face is
    // at 200 - 0.5.
    const double farMip = std::floor(OracleMip(199.5 * 199.5, kSize * kSize, 1.0, MakeCamera()));
    EXPECT_EQ(scene.Result(near).wantedMip, 0);
    EXPECT_EQ(scene.Result(far).wantedMip, static_cast<uint8_t>(farMip));
    EXPECT_GT(farMip, 2.0) << "the far renderer is small enough on screen to drop levels";
    EXPECT_EQ(scene.Result(far).budgetedMip, scene.Result(far).wantedMip) << "a roomy budget keeps what the cameras want";
    EXPECT_EQ(scene.Data().GetRefCount(), 1) << "the job's references end with it";
    EXPECT_EQ(scene.Results().GetRefCount(), 1);
}

TEST(TextureStreamingJob, EdgeCasesGiveTheMipsTheRulesName)
{
    // Near renderers (z = 2) want level 0; far ones (z = 200) want several levels less.
    struct Case
    {
        const char* name;
        std::vector<TextureSpec> textures;
        std::vector<RendererSpec> renderers;
        int cameras;
        uint64_t budget;
        uint64_t nonStreaming;
        uint8_t maxReduction;
        uint8_t mipmapLimit;
        // Wanted is what cameras, requests and limits ask for; budgeted is what remains once
        // memory is counted. Both hold one entry per texture, in the order of the list.
        std::vector<uint8_t> wanted;
        std::vector<uint8_t> budgeted;
    };
    // In the two rows with a budget of ChainBytes(0) + ChainBytes(1), both textures whole need
    // 699048 bytes but only 436904 are there. Dropping one by a single level uses the budget
    // exactly, so an exact fit is enough. When non-streaming memory alone exceeds the budget, even
    // priority 127 is reduced. In the last row the loaded level 0 is finer than limit 2, and the
    // texture goes to the wanted level 5 rather than stopping at 2.
    const Case cases[] = {
        {"an unreferenced texture without a requested mip stays at the mipmap limit",
         {{}, {}}, {{2.0f, {1}}}, 1, kRoomy, 0, 3, 1, {1, 1}, {1, 1}},
        {"with no camera a referenced texture drops to the maximum reduction",
         {{}, {}}, {{2.0f, {1}}}, 0, kRoomy, 0, 3, 0, {0, 3}, {0, 3}},
        {"a requested mip ignores distance, within the maximum reduction",
         {{0, 2}, {0, 1}, {0, 5}}, {{2.0f, {0}}, {200.0f, {1, 2}}}, 1, kRoomy, 0, 3, 0, {2, 1, 3}, {2, 1, 3}},
        {"a requested mip below the mipmap limit is raised to it",
         {{0, 0}}, {{200.0f, {0}}}, 1, kRoomy, 0, 3, 2, {2}, {2}},
        {"a camera inside the bounds asks for mip 0",
         {{}}, {{0.0f, {0}, 4.0f}}, 1, kRoomy, 0, 4, 0, {0}, {0}},
        {"a camera inside the bounds is clamped to the mipmap limit",
         {{}}, {{0.0f, {0}, 4.0f}}, 1, kRoomy, 0, 4, 2, {2}, {2}},
        {"a budget below the non-streaming memory drops every streaming texture to the maximum reduction",
         {{127}, {0}, {-128}}, {{2.0f, {0, 1, 2}}}, 1, 1000, 5000, 3, 0, {0, 0, 0}, {3, 3, 3}},
        {"priority 127 is reduced last",
         {{127}, {0}}, {{2.0f, {0, 1}}}, 1, ChainBytes(0) + ChainBytes(1), 0, 3, 0, {0, 0}, {0, 1}},
        {"equal priorities: the farther texture is reduced first",
         {{5}, {5}}, {{2.0f, {0}}, {3.0f, {1}}}, 1, ChainBytes(0) + ChainBytes(1), 0, 3, 0, {0, 0}, {0, 1}},
        {"with room to spare a texture keeps the finer level it has loaded",
         {{0, kStreamingNoRequestedMip, 0}, {}}, {{200.0f, {0}}, {200.0f, {1}}}, 1, kRoomy, 0, 7, 0, {5, 5}, {0, 5}},
        {"a loaded level finer than the mipmap limit is not kept",
         {{0, kStreamingNoRequestedMip, 0}}, {{200.0f, {0}}}, 1, kRoomy, 0, 7, 2, {5}, {5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamingScene scene;
        for (const TextureSpec& texture : c.textures)
            scene.AddTexture(texture);
        for (const RendererSpec& renderer : c.renderers)
            scene.AddRenderer(renderer);
        // A count of 0 gives an empty list, which is how the row without a camera is made.
        std::vector<StreamingCamera> cameras(static_cast<size_t>(c.cameras), MakeCamera());
        scene.Run(cameras, c.budget, c.nonStreaming, c.maxReduction, c.mipmapLimit);
        for (size_t t = 0; t < c.textures.size(); ++t)
        {
            SCOPED_TRACE(testing::Message() << "texture " << t);
            EXPECT_EQ(scene.Result(static_cast<int32_t>(t)).wantedMip, c.wanted[t]);
            EXPECT_EQ(scene.Result(static_cast<int32_t>(t)).budgetedMip, c.budgeted[t]);
        }
    }
}

TEST(TextureStreamingJob, PriorityOrderPutsPriority127FirstAndNearerFirstWithinAPriority)
{
    StreamingScene scene;
    const int32_t lowFar = scene.AddTexture({-3});
    const int32_t high = scene.AddTexture({127});
    const int32_t lowNear = scene.AddTexture({-3});
    // No renderer links this texture, so no camera gives it a distance.
    const int32_t unseen = scene.AddTexture({-3});
    scene.AddRenderer({9.0f, {lowFar}});
    scene.AddRenderer({9.0f, {high}});
    scene.AddRenderer({4.0f, {lowNear}});
    scene.Run({MakeCamera()}, kRoomy, 0, 3, 0);
    EXPECT_EQ(scene.PriorityOrder(), (std::vector<int32_t>{high, lowNear, lowFar, unseen}))
        << "an unseen texture has the largest distance";
    // The top byte is 127 minus the priority and the keys sort upwards. Priority 127 gives 0 and
    // comes first, and -128 gives 255, which still fits the byte.
    EXPECT_EQ(scene.Result(high).sortKey & 0xFF000000u, 0u);
    EXPECT_EQ(scene.Result(unseen).sortKey, 0x82FFFFFFu) << "(0x7f - -3) << 24, the distance capped at 24 bits";
}

TEST(TextureStreamingJob, ChangeListRaisesPriority127FirstAndDropsBeforeARaiseThatDoesNotFit)
{
    // Three textures loaded at level 3 that the near camera wants at 0, and one at 0 that no renderer
    // links any more (referenced, so it is to drop to the maximum reduction).
    StreamingScene scene;
    const int32_t low = scene.AddTexture({0, kStreamingNoRequestedMip, 3});
    const int32_t high = scene.AddTexture({127, kStreamingNoRequestedMip, 3});
    const int32_t dropped = scene.AddTexture({-1, kStreamingNoRequestedMip, 0});
    scene.AddRenderer({2.0f, {low, high}});
    // No renderer sets this flag here. Without it the texture would stay at the mipmap limit of 0
    // and there would be no drop to order.
    scene.Data().m_Textures[dropped].SetReferenced(true);
    // Room for the loaded memory and one raise: the other raise has to wait for the drop's memory.
    const uint64_t loaded = 2ull * ChainBytes(3) + ChainBytes(0);
    // A raise costs 349524 - 5460 = 344064 bytes, exactly what the drop from level 0 to 3 frees.
    const uint64_t raise = ChainBytes(0) - ChainBytes(3);
    // The final state needs 704508 bytes and the budget is 704518, so all three changes fit in the
    // end and only their order is at stake. After the first raise just 10 bytes are left, so the
    // second cannot come before the drop.
    scene.Run({MakeCamera()}, loaded + raise + 10, 0, 3, 0);
    EXPECT_EQ(scene.Result(dropped).budgetedMip, 3);
    EXPECT_EQ(scene.ChangeList(), (std::vector<int32_t>{high, dropped, low}));

    // With no drop left, a raise goes on the list even when it does not fit.
    StreamingScene tight;
    const int32_t a = tight.AddTexture({0, kStreamingNoRequestedMip, 3});
    const int32_t b = tight.AddTexture({127, kStreamingNoRequestedMip, 3});
    tight.AddRenderer({2.0f, {a, b}});
    tight.Run({MakeCamera()}, 4ull * ChainBytes(0), 0, 3, 0);
    EXPECT_EQ(tight.ChangeList(), (std::vector<int32_t>{b, a}));
}

TEST(TextureStreamingJob, ChangingTexturesAreLeftOutOfTheChangeList)
{
    StreamingScene scene;
    const int32_t idle = scene.AddTexture({0, kStreamingNoRequestedMip, 3});
    const int32_t loading = scene.AddTexture({0, kStreamingNoRequestedMip, 3});
    // A target of 1 against a loaded level of 3 makes the texture look as if a load were under
    // way. In all else it equals the idle one, so only this difference can keep it off the list.
    scene.Data().m_Textures[loading].SetTargetMip(1);
    scene.AddRenderer({2.0f, {idle, loading}});
    scene.Run({MakeCamera()}, kRoomy, 0, 3, 0);
    EXPECT_EQ(scene.ChangeList(), (std::vector<int32_t>{idle}));
}

TEST(TextureStreamingJob, BatchesOtherThanTheCurrentOneKeepTheirLastValues)
{
    // One renderer a batch: the job looks at batch 1 only, and the merge still sees batch 0's entry.
    StreamingScene scene;
    const int32_t near = scene.AddTexture({});
    const int32_t far = scene.AddTexture({});
    scene.AddRenderer({2.0f, {near}});
    scene.AddRenderer({200.0f, {far}});
    // Has to come before Run, which sizes the results: two renderers at one a batch give two
    // batches.
    scene.Results().SetRenderersPerBatch(1);
    scene.Run({MakeCamera()}, kRoomy, 0, 7, 0);
    ASSERT_EQ(scene.Results().m_BatchCount, 2);
    EXPECT_EQ(scene.Result(near).wantedMip, 0);
    // The far texture shows the maximum reduction of 7 until its batch is visited, not the level
    // its distance asks for.
    EXPECT_EQ(scene.Result(far).wantedMip, 7) << "batch 1 was not looked at yet";
    // The last argument selects batch 1. The near texture's level now comes from what the first
    // run stored, so this works only because the scene keeps the same results object.
    scene.Run({MakeCamera()}, kRoomy, 0, 7, 0, 1);
    EXPECT_EQ(scene.Result(near).wantedMip, 0) << "batch 0 keeps its entry";
    EXPECT_LT(scene.Result(far).wantedMip, 7);
}
} // namespace TextureStreamingJobTestsCpp
