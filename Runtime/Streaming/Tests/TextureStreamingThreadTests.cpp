// The streaming job on job workers while the main thread adds and removes textures and renderers:
// every change goes to a private copy of the data the job reads, so the mips come out as without
// workers (also run under ThreadSanitizer).
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Streaming/Tests/TextureStreamingTestSupport.h"

#include <vector>

namespace TextureStreamingTestSupport
{

using TextureStreamingThreads = TextureStreamingManagerTest;

TEST_F(TextureStreamingThreads, MipsAreTheSameWithAndWithoutJobWorkers)
{
    // The job runs on workers while the main thread adds and removes textures and renderers.
    std::vector<std::vector<int32_t>> loaded;
    for (int workers : {0, 3})
    {
        if (workers > 0)
            CreateJobQueue("Job", "Worker", workers);
        Start();
        std::vector<Texture2D*> textures;
        std::vector<int32_t> mips;
        for (int frame = 0; frame < 24; ++frame)
        {
            Texture2D& texture = MakeTexture(frame % 3 - 1);
            textures.push_back(&texture);
            MakeRenderer(static_cast<float>(4 * frame + 2), texture);
            if (frame % 5 == 4)
            {
                DestroySingleObject(textures[frame - 2]);
                textures[frame - 2] = nullptr;
            }
            Frames(1, static_cast<float>(2 * frame));
        }
        Frames(4, 20.0f);
        for (Texture2D* texture : textures)
            mips.push_back(texture != nullptr ? m_Manager->GetLoadedMip(*texture) : -1);
        loaded.push_back(mips);
        DestroyAll();
        m_Manager->SetActive(false);
        m_Manager->SyncJob();
        if (workers > 0)
            DestroyJobQueue();
    }
    EXPECT_EQ(loaded[0], loaded[1]);
}
} // namespace TextureStreamingTestSupport
