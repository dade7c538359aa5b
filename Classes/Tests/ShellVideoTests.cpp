// The video texture cache on llvmpipe (a BGRA buffer read back through its texture, the display's
// target through the cache), the video player to a view or a texture in step with the media clock,
// and the full-screen movie pausing the engine's frames until it ends or a touch cancels it.
#include "Classes/FrameDriver/FrameDriver.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesContext.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/UI/MainQueue.h"
#include "Classes/Quarn/VideoPlayer.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Tests/ShellMainContext.h"
#include "Classes/UI/AVKitVideoPlayback.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "StandIns/AVFoundation/Tests/MediaContainerWriter.h"
#include "StandIns/Dispatch/Dispatch.h"
#include "StandIns/UIKit/TouchScript.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ShellVideoTestsLocal
{
using MediaContainerTests::FrameByte;
using MediaContainerTests::TempMediaFile;
using MediaContainerTests::TestVideo;
using MediaContainerTests::WriteMediaContainer;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 32;

// The media framework's threads finish, then the main queue runs, until neither has work.
void Settle()
{
    // Blocks run by the main queue may hand new work to the media threads, so a non-zero count
    // from RunMainQueue means another round. The loop ends only when a main queue pass straight
    // after an idle wait ran nothing, which is why the wait comes first.
    do
        DispatchQueue::WaitUntilIdle();
    while (RunMainQueue() != 0);
}

// The main display of kWidth x kHeight with its surface built (its context is the cache's).
class ShellVideoTextureCache : public testing::Test
{
protected:
    // GoogleTest calls TearDown even after a skip or a failed ASSERT here, so TearDown has to cope
    // with a shell that was never started and a display that was never built.
    void SetUp() override
    {
        if (!GLESContext::IsPlatformAvailable())
            GTEST_SKIP() << "no EGL platform";
        ASSERT_TRUE(m_Shell.Start(kWidth, kHeight));
        m_Display = DisplayManager::Instance().MainDisplay();
        ASSERT_NE(m_Display, nullptr);
        m_Display->CreateWithWindowAndView(&m_Shell.window, m_Shell.view.get());
        Build(false);
        // The GL calls in the test bodies and in ReadTexture use whichever context is current on
        // this thread, so the main display's is made current after its surface exists.
        GLESContext::SetCurrentContext(GetMainDisplayContextGLES());
    }
    void TearDown() override
    {
        // The context is released from this thread before the shell that provides it stops.
        GLESContext::SetCurrentContext(nullptr);
        m_Shell.Stop();
    }

    // Rebuilds the display's surface at the window's size, with or without the texture cache. The
    // reference names the display's own surface object, and tests rely on it showing the state of
    // later rebuilds too, so an earlier reference doesn't preserve the earlier settings.
    QuarnDisplaySurfaceGLES& Build(bool useTextureCache)
    {
        RenderingSurfaceParams params;
        params.renderWidth = kWidth;
        params.renderHeight = kHeight;
        params.useTextureCache = useTextureCache ? 1 : 0;
        m_Display->RecreateSurface(params);
        return *m_Display->GetSurfaceGLES();
    }

    // The 2D texture's pixels as RGBA bytes, in the current context.
    static std::vector<uint8_t> ReadTexture(uint32_t name, uint32_t width, uint32_t height)
    {
        // The zero fill keeps the full size even if the framebuffer turns out incomplete. Callers
        // then fail on a pixel value instead of indexing past the end; 64 x 32 pixels give 8192
        // bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
        GLuint framebuffer = 0;
        // OpenGL ES has no glGetTexImage, so the texture is attached to a temporary framebuffer
        // and read from there. The name must be valid in the current context, either created there
        // or shared with it.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba.data());
        // Binding 0 doesn't restore what the caller had bound, so a caller that draws into another
        // framebuffer has to bind it again.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return rgba;
    }

    ShellMainContext m_Shell;
    // Borrowed from the DisplayManager and not deleted here; it stays null when SetUp skips.
    DisplayConnection* m_Display = nullptr;
};

// The delegate's calls, counted.
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0, finished = 0, errors = 0, textErrors = 0;
    void OnPlayerReady() override { ++ready; }
    void OnPlayerDidFinishPlayingVideo() override { ++finished; }
    // Sorts failures by whether an error object came with them: a non-null error counts in errors,
    // a null one in textErrors. The refusal to play a remote movie to a texture is of the second
    // kind.
    void OnPlayerError(const VideoPlayerError* error) override { ++(error != nullptr ? errors : textErrors); }
};

// The cache's display, a manual media clock and a 3-second movie of 8 x 4 frames at 30 a second.
class ShellVideoPlayer : public ShellVideoTextureCache
{
protected:
    // A skip inside the base SetUp returns only from that function, so this one has to ask
    // IsSkipped itself before it goes on.
    void SetUp() override
    {
        ShellVideoTextureCache::SetUp();
        if (IsSkipped())
            return;
        // With the manual clock, media time moves only through Advance, so a test can name the
        // exact frame due at a given time, however slowly it runs.
        MediaHostClock::SetManual(true);
        m_Video.frameCount = 90;
        m_File = std::make_unique<TempMediaFile>(testing::TempDir() + "shell-video.qvc", WriteMediaContainer(m_Video));
        ASSERT_TRUE(m_File->IsWritten());
    }
    void TearDown() override
    {
        // The player goes first, while the display's contexts still exist. Settle then lets its
        // remaining callbacks run out before the served URLs are cleared, the clock returns to
        // normal and the base stops the shell.
        m_Player.reset();
        Settle();
        MediaHostNetwork::Clear();
        MediaHostClock::SetManual(false);
        ShellVideoTextureCache::TearDown();
    }

    // A player of the URL, once ready.
    VideoPlayer& Ready(const std::shared_ptr<MediaURL>& url)
    {
        // Loading is asynchronous: LoadVideo only starts it, and the ready call arrives during
        // Settle. The delegate's counter isn't reset between players, so the check for exactly 1
        // allows one call of this helper per test.
        m_Player = VideoPlayer::Create(&m_Delegate);
        EXPECT_TRUE(m_Player->LoadVideo(url));
        Settle();
        EXPECT_EQ(m_Delegate.ready, 1);
        EXPECT_TRUE(m_Player->ReadyToPlay());
        return *m_Player;
    }
    VideoPlayer& ReadyOnFile() { return Ready(MediaURL::FileURLWithPath(m_File->Path())); }

    TestVideo m_Video;
    std::unique_ptr<TempMediaFile> m_File;
    // The player gets this object's address. Being declared before m_Player, it is destroyed after
    // it, so the player never outlives its delegate within the fixture.
    RecordingDelegate m_Delegate;
    std::shared_ptr<VideoPlayer> m_Player;
};
} // namespace ShellVideoTestsLocal

using namespace ShellVideoTestsLocal;

// Covers the whole upload path: the cache has its own context, the buffer has the attributes a GL
// texture needs, and the pixels come back in the main display's context. The read back therefore
// also depends on the two contexts sharing textures.
TEST_F(ShellVideoTextureCache, ABGRABufferReadsBackThroughItsCacheTextureInChannelOrder)
{
    CVOpenGLESTextureCacheRef cache = CreateVideoTextureCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->Context(), nullptr);
    EXPECT_EQ(cache->Context(), GetVideoTextureCacheContextGLES()) << "the caches' own context";
    EXPECT_NE(cache->Context(), GetMainDisplayContextGLES()) << "not the one the device draws with";
    CVPixelBufferRef buffer = CreatePixelBufferForTextureCache(kWidth, kHeight);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->PixelFormatType(), kCVPixelFormatType_32BGRA);
    EXPECT_TRUE(buffer->Attributes().openGLESCompatibility);
    EXPECT_FALSE(buffer->Attributes().metalCompatibility);
    EXPECT_TRUE(buffer->Attributes().ioSurfaceBacked);
    uint8_t* bytes = buffer->MutableBaseAddress();
    // The channels use separate ranges, blue 0 to 60, green 100 to 106, red 200 to 212 and alpha
    // 253 to 255, so no swap can go unnoticed. Rows differ as well: pixel 64, the first of row 1,
    // gets 64 % 61 = 3 as blue where pixel 0 has 0.
    for (uint32_t i = 0; i < static_cast<uint32_t>(kWidth * kHeight); ++i)
    {
        bytes[i * 4 + 0] = static_cast<uint8_t>(i % 61);       // blue
        bytes[i * 4 + 1] = static_cast<uint8_t>(100 + i % 7);  // green
        bytes[i * 4 + 2] = static_cast<uint8_t>(200 + i % 13); // red
        bytes[i * 4 + 3] = static_cast<uint8_t>(255 - i % 3);  // alpha
    }
    CVOpenGLESTextureRef texture = CreateTextureFromImage(cache, buffer, kWidth, kHeight);
    ASSERT_NE(texture, nullptr);
    const uint32_t name = GetGLTextureFromCVTextureCache(texture);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), name);
    const std::vector<uint8_t> rgba = ReadTexture(name, kWidth, kHeight);
    // The buffer holds blue first and glReadPixels returns red first, so bytes 0 and 2 trade
    // places while green and alpha stay. Pixel 0 is stored as 0, 100, 200, 255 and read as 200,
    // 100, 0, 255.
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        ASSERT_EQ(rgba[i + 0], bytes[i + 2]) << "red at pixel " << i / 4;
        ASSERT_EQ(rgba[i + 1], bytes[i + 1]) << "green at pixel " << i / 4;
        ASSERT_EQ(rgba[i + 2], bytes[i + 0]) << "blue at pixel " << i / 4;
        ASSERT_EQ(rgba[i + 3], bytes[i + 3]) << "alpha at pixel " << i / 4;
    }

    CVPixelBufferRef made;
    // This helper makes the buffer and its texture in one call, returning the buffer through the
    // last argument. The texture's Image must be that same buffer, not a copy of it.
    CVOpenGLESTextureRef madeTexture = CreatePixelBufferTexture(cache, 16, 8, &made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Width(), 16u);
    ASSERT_NE(madeTexture, nullptr);
    EXPECT_EQ(madeTexture->Image(), made);
}

TEST_F(ShellVideoTextureCache, AFailingCacheCreationPrintsItsTextAndAFailingUploadItsOwn)
{
    // The forced failure is used up by one creation: the next call returns null, and the creation
    // after it succeeds without any reset.
    CVOpenGLESTextureCacheFailNextCreation(kCVReturnAllocationFailed);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateVideoTextureCache(), nullptr);
    // The comparison is exact, and this text has no line break at its end, while the upload's
    // message below does have one. -6662 is the value of the kCVReturnAllocationFailed set above.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6662");

    CVOpenGLESTextureCacheRef cache = CreateVideoTextureCache();
    ASSERT_NE(cache, nullptr);
    // 4 x 4 pixels of four bytes make 64, so the size is right and the ARGB channel order is the
    // only thing that sets this buffer apart from an accepted one.
    const auto argb = std::make_shared<CVPixelBuffer>(4, 4, kCVPixelFormatType_32ARGB, std::vector<uint8_t>(64));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateTextureFromImage(cache, argb, 4, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6680\n");
}

TEST_F(ShellVideoTextureCache, TheTargetDrawsIntoTheCacheTextureWithTheTextureCacheAndAPlainOneWhenItFails)
{
    QuarnDisplaySurfaceGLES& cached = Build(true);
    ASSERT_NE(cached.textureCache, nullptr);
    ASSERT_NE(cached.textureCacheTexture, nullptr);
    ASSERT_NE(cached.pixelBuffer, nullptr);
    EXPECT_EQ(cached.pixelBuffer->Width(), static_cast<uint32_t>(kWidth));
    // The engine's colour target is the cache texture itself, so whatever is drawn into the target
    // lands in the pixel buffer's texture without a further copy.
    EXPECT_EQ(cached.targetColorTexture, cached.textureCacheTexture->Name());
    {
        // The block limits how long the surface's context is held: the scope object ends with it,
        // before the present step runs.
        ScopedContextGLES scope(cached);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, EngineFramebufferGLES(cached));
        EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The drawing went to the target, not to the system's framebuffer. PreparePresentGLES copies
    // it over, so reading the system colour before this call wouldn't show the green.
    PreparePresentGLES(cached);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadSystemColorGLES(cached, rgba));
    EXPECT_EQ(rgba[1], 255) << "the cache texture's frame is copied up at present";
    EXPECT_EQ(rgba[0], 0);

    CVOpenGLESTextureCacheFailNextCreation(kCVReturnAllocationFailed);
    testing::internal::CaptureStdout();
    // Building without the cache creates none, so the armed failure is still waiting when
    // Build(true) asks for one. Both calls return the same surface object, so fallback describes
    // the result of the second build.
    QuarnDisplaySurfaceGLES& fallback = Build(false);
    Build(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6662");
    EXPECT_EQ(fallback.textureCache, nullptr);
    EXPECT_NE(fallback.targetColorTexture, 0u) << "a plain target takes the failed cache's place";
    EXPECT_NE(fallback.targetFramebuffer, 0u);

    // The render size equals the window's here, so drawing can go straight to framebuffer 0. The
    // fallback above keeps a separate target at the same size because the cache was asked for.
    QuarnDisplaySurfaceGLES& plain = Build(false);
    EXPECT_EQ(plain.textureCache, nullptr);
    EXPECT_EQ(plain.textureCacheTexture, nullptr);
    EXPECT_EQ(plain.targetFramebuffer, 0u) << "the screen's size without the cache needs no target";
}

TEST_F(ShellVideoPlayer, FractionalSeeksLandOnWholeSeconds)
{
    VideoPlayer& player = ReadyOnFile();
    EXPECT_FLOAT_EQ(player.DurationSeconds(), 3.0f);
    EXPECT_EQ(player.VideoSize().width, 8.0);
    struct Case
    {
        float seconds;
        double landed;
    };
    // Seeking rounds to the nearest whole second, with a half going up: 1.4 lands on 1, 1.7 on 2
    // and 2.5 on 3, which is also the movie's full length. Playback hasn't started, so CurrentTime
    // shows the landing point undisturbed.
    for (const Case& c : {Case{1.7f, 2.0}, Case{1.4f, 1.0}, Case{0.2f, 0.0}, Case{2.5f, 3.0}})
    {
        player.SeekTo(c.seconds);
        EXPECT_DOUBLE_EQ(CMTimeGetSeconds(player.Player()->CurrentTime()), c.landed) << c.seconds;
    }
}

TEST_F(ShellVideoPlayer, TheVolumeReachesEveryAudioTrackOnceReadyAndRewindGoesBackToTheStart)
{
    TestVideo withAudio = m_Video;
    // Two tracks with different channel counts show that the volume is applied per track. The
    // first carries two values for each of its 4800 sample times, the second only one.
    withAudio.audio.resize(2);
    withAudio.audio[0].samples.assign(2 * 4800, 0.5f);
    withAudio.audio[1].channels = 1;
    withAudio.audio[1].samples.assign(4800, 0.25f);
    TempMediaFile file(testing::TempDir() + "shell-video-audio.qvc", WriteMediaContainer(withAudio));
    ASSERT_TRUE(file.IsWritten());
    m_Player = VideoPlayer::Create(&m_Delegate);
    // Before a movie is ready there are no tracks to apply a volume to, so the call reports false.
    // The value isn't checked for later use; the test sets another one once the player is ready.
    EXPECT_FALSE(m_Player->SetAudioVolume(0.5f)) << "not ready";
    ASSERT_TRUE(m_Player->LoadVideo(MediaURL::FileURLWithPath(file.Path())));
    Settle();
    ASSERT_TRUE(m_Player->ReadyToPlay());
    ASSERT_TRUE(m_Player->SetAudioVolume(0.25f));
    // The volume isn't a property of the player here but an audio mix on its current item, with
    // one entry of input parameters per track, so two tracks must give two entries, each at 0.25
    // from time zero.
    const std::shared_ptr<AVAudioMix> mix = m_Player->Player()->CurrentItem()->AudioMix();
    ASSERT_NE(mix, nullptr);
    ASSERT_EQ(mix->InputParameters().size(), 2u);
    for (const auto& input : mix->InputParameters())
        EXPECT_FLOAT_EQ(input->VolumeAt(kCMTimeZero), 0.25f) << input->TrackID();

    // Moves away from the start first; otherwise the time would be 0 whether or not Rewind did
    // anything.
    m_Player->SeekTo(2.0f);
    m_Player->Rewind();
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(m_Player->Player()->CurrentTime()), 0.0);
}

TEST_F(ShellVideoPlayer, ARemoteURLPlaysToAViewButRefusesTextures)
{
    const std::string url = "https://media.example/remote.qvc";
    // The content has to be registered under the URL before the player loads it. TearDown clears
    // the registration, so it doesn't reach other tests.
    MediaHostNetwork::Serve(url, WriteMediaContainer(m_Video));
    VideoPlayer& player = Ready(MediaURL::FromString(url));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(MediaURL::FromString(url).get()));
    VideoPlayerView view(CGRect{{0, 0}, {8, 4}});
    ASSERT_TRUE(player.PlayToView(&view));
    EXPECT_EQ(view.Player(), player.Player());
    EXPECT_TRUE(player.IsPlaying());

    testing::internal::CaptureStdout();
    // Playing to a texture needs a reader on a local file. For a remote URL the call prints its
    // text, tells the delegate with a null error and returns false, and since no reader was made,
    // CurFrameTexture keeps answering 0.
    EXPECT_FALSE(player.PlayToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_EQ(m_Delegate.textErrors, 1);
    EXPECT_EQ(player.CurFrameTexture(), 0u) << "no reader, no texture";
}

TEST_F(ShellVideoPlayer, FramesFollowThePlayersClockAndTheSameTimeTwiceReadsNothing)
{
    // CurFrameTexture compares the player's time with the one it last served. At an unchanged time
    // it returns the texture it has; at a later one it pulls samples from the reader until one
    // lies beyond the player's time, so the read count shows how far it went.
    VideoPlayer& player = ReadyOnFile();
    ASSERT_TRUE(player.PlayToTexture());
    ASSERT_NE(player.ReaderOutput(), nullptr);
    EXPECT_EQ(player.CurFrameTexture(), 0u) << "time 0 is the time already taken";

    // At 30 a second the frames start at 0, 0.033 and 0.067 s. The first two aren't later than
    // 0.05 s, so they are read and passed over, and the third, frame 2, is kept: three samples in
    // all.
    MediaHostClock::Advance(0.05);
    const uintptr_t first = player.CurFrameTexture();
    ASSERT_NE(first, 0u);
    const uint64_t read = player.ReaderOutput()->GetSamplesRead();
    // The first frame later than 0.05 s at 30 a second is frame 2.
    EXPECT_EQ(read, 3u);
    // FrameByte takes the frame and the byte's place in the BGRA pixel, so red, first in the RGBA
    // read back, is compared with place 2 and blue with place 0.
    std::vector<uint8_t> rgba = ReadTexture(static_cast<uint32_t>(first), 8, 4);
    EXPECT_EQ(rgba[0], FrameByte(2, 2));
    EXPECT_EQ(rgba[1], FrameByte(2, 1));
    EXPECT_EQ(rgba[2], FrameByte(2, 0));

    EXPECT_EQ(player.CurFrameTexture(), first);
    EXPECT_EQ(player.ReaderOutput()->GetSamplesRead(), read) << "the same player time reads no sample";

    // The clock now stands at 0.55 s. Frame 16 starts at 0.533 s and is passed over; frame 17
    // starts at 0.567 s and is the one shown.
    MediaHostClock::Advance(0.5);
    const uintptr_t later = player.CurFrameTexture();
    ASSERT_NE(later, 0u);
    EXPECT_GT(player.ReaderOutput()->GetSamplesRead(), read);
    rgba = ReadTexture(static_cast<uint32_t>(later), 8, 4);
    EXPECT_EQ(rgba[0], FrameByte(17, 2)) << "0.55 s: frame 17 is the first one later";

    // At 3.55 s the 3-second movie has run out, so the reader finds no later frame. The texture
    // handle turns to 0, and the delegate must have heard of the end exactly once.
    MediaHostClock::Advance(3.0);
    EXPECT_EQ(player.CurFrameTexture(), 0u) << "out of samples: the texture state goes";
    EXPECT_EQ(m_Delegate.finished, 1);
}

TEST_F(ShellVideoPlayer, APausedTexturePlayerStartsAgainAfterARouteChange)
{
    VideoPlayer& player = ReadyOnFile();
    ASSERT_TRUE(player.PlayToTexture());
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    // The route-change flag is static, so it belongs to the process and not to this player, and an
    // earlier test may already have set it. The check that a pause holds makes sense only while it
    // is clear.
    if (!VideoPlayer::HasAudioRouteChanged())
    {
        player.CurFrameTexture();
        EXPECT_FALSE(player.IsPlaying()) << "no route change yet: the pause holds";
    }
    AVAudioSessionPostRouteChange(AVAudioSessionRouteChangeReason::kOldDeviceUnavailable);
    EXPECT_TRUE(VideoPlayer::HasAudioRouteChanged());
    // Called for its effect, not its result: asking for the current frame is the step at which a
    // paused player notices the route change and starts again.
    player.CurFrameTexture();
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(ShellVideoTextureCache, AResolutionRequestKeepsTheTargetInTheTextureCache)
{
    QuarnDisplaySurfaceGLES& cached = Build(true);
    ASSERT_NE(cached.textureCache, nullptr);
    m_Display->RequestRenderingResolution(CGSize{kWidth / 2, kHeight / 2});
    // The request alone isn't checked; the new size is expected after Present, where it is applied
    // to the same surface object. The request names only a size, so the texture cache setting must
    // be carried over from the surface, now at 32 x 16.
    m_Display->Present();
    EXPECT_EQ(cached.targetWidth, static_cast<uint32_t>(kWidth / 2));
    EXPECT_EQ(cached.useTextureCache, 1);
    ASSERT_NE(cached.textureCacheTexture, nullptr);
    EXPECT_EQ(cached.pixelBuffer->Width(), static_cast<uint32_t>(kWidth / 2)) << "a cache texture of the new size";
    EXPECT_EQ(cached.targetColorTexture, cached.textureCacheTexture->Name());
}

TEST_F(ShellVideoTextureCache, SamplingAnotherPixelFormatPrintsItsFourCharactersAndYieldsNoTexture)
{
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    size_t width = 0, height = 0;
    const auto bgra = std::make_shared<CVPixelBuffer>(4, 2, kCVPixelFormatType_32BGRA, std::vector<uint8_t>(32, 7));
    // The handle is the GL texture name widened to an integer, which is why it can be bound below
    // after a cast. The sampling object remembers it as the last sampled texture until the next
    // call replaces it.
    const uintptr_t handle = CMVideoSampling_SampleBuffer(&sampling, bgra, &width, &height);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), handle);
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(handle));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    const auto depth = std::make_shared<CVPixelBuffer>(2, 2, kCVPixelFormatType_DepthFloat16, std::vector<uint8_t>(8));
    const uintptr_t depthHandle = CMVideoSampling_SampleBuffer(&sampling, depth, &width, &height);
    EXPECT_NE(depthHandle, 0u) << "half-float depth makes a one-channel texture";
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), depthHandle);

    // The message spells the format from its highest byte down: 0x79 is 'y', 0x34 is '4', 0x32 is
    // '2' and 0x30 is '0'.
    constexpr uint32_t kY420 = 0x79343230; // 'y420'
    const auto planar = std::make_shared<CVPixelBuffer>(4, 2, kY420, std::vector<uint8_t>(32));
    testing::internal::CaptureStdout();
    // A refused format still replaces the state: the earlier texture is released and the cache
    // flushed, and the new buffer is held although no texture was made from it. The caller gets 0
    // and must not go on using the depth texture's handle.
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, planar, &width, &height), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMVideoSampling_SampleBuffer: unexpected pixel format 'y420'\n");
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0u) << "the earlier texture was let go";
    EXPECT_EQ(sampling.cvImageBuffer, planar);
    EXPECT_EQ(sampling.cvTextureCache->GetPendingDeletionCount(), 0u) << "the cache was flushed";
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(sampling.cvImageBuffer, nullptr);
}

TEST(ShellVideoAspect, AspectFillHoldsExactlyWhenTheAspectRatiosAgree)
{
    struct Case
    {
        CGSize video, screen;
        bool fill;
    };
    // Sizes needn't match, only width over height: 8 x 4 and 16 x 8 are both 2, while 640 x 480 is
    // 1.33 against 1.78 for 1280 x 720. An empty video has no ratio and must answer false.
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, true},
        {{640, 360}, {1280, 720}, true},
        {{8, 4}, {16, 8}, true},
        {{640, 480}, {1280, 720}, false},
        {{1280, 720}, {1024, 768}, false},
        {{0, 0}, {1280, 720}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill)
            << c.video.width << "x" << c.video.height << " on " << c.screen.width << "x" << c.screen.height;
}

namespace ShellVideoTestsLocal
{
// The engine's pause as the movie sees it, the game's touches and frames, and a stepped frame driver
// whose frames run the main queue and the touch script before the pause check.
bool g_Paused = false;
// RouteTouches and DeliverShellEvents are plain functions with no argument for a fixture, so what
// they share with the tests lives in globals, which SetUp resets for each test.
int g_Frames = 0;
int g_GameTouches = 0;
// Not owned: it points at a script on the test body's stack, so the driver mustn't be stepped once
// the body has returned. SetUp clears it before the next test, and null means no touches are
// delivered.
TouchScriptPlayer* g_Script = nullptr;
// The script's own time in seconds, set by hand before a Repaint. It is independent of the media
// clock, so touches can be delivered without the movie moving on.
double g_ScriptTime = 0.0;

// Offers the batch to the movie first, telling it only how many touches began. If the movie takes
// the batch, the game sees none of it; otherwise each touch counts for the game, whatever its
// phase.
void RouteTouches(const PlatformTouch* touches, uint32_t count, const PlatformTouch*, uint32_t)
{
    uint32_t began = 0;
    for (uint32_t i = 0; i < count; ++i)
        began += touches[i].phase == TouchPhase::Began ? 1 : 0;
    if (!RouteTouchesToVideoPlayback(began))
        g_GameTouches += static_cast<int>(count);
}

// Runs at the start of a driver frame. The main queue goes first, so a movie whose load or end is
// waiting there changes state before the touches are routed to it.
void DeliverShellEvents()
{
    RunMainQueue();
    if (g_Script == nullptr)
        return;
    TouchScriptDeliveries deliveries;
    deliveries.touches = &RouteTouches;
    g_Script->DeliverUntil(g_ScriptTime, deliveries);
}

class ShellMovie : public testing::Test
{
protected:
    void SetUp() override
    {
        MediaHostClock::SetManual(true);
        g_Paused = false;
        g_Frames = 0;
        g_GameTouches = 0;
        g_Script = nullptr;
        g_ScriptTime = 0.0;
        m_Root.view = &m_RootView;
        m_RootView.SetBounds(CGRect{{0, 0}, {16, 8}});
        VideoPlaybackShell shell;
        // These callbacks stand in for the application around the movie. Some capture the fixture,
        // so TearDown has to put an empty shell in their place before the fixture is destroyed.
        shell.createVideoPlayer = [](VideoPlayerDelegate* delegate) -> std::shared_ptr<VideoPlayerControl> {
            return VideoPlayer::Create(delegate);
        };
        shell.pause = [](bool paused) { g_Paused = paused; };
        shell.isPaused = [] { return g_Paused; };
        shell.rootViewController = [this] { return &m_Root; };
        shell.rootView = [this] { return &m_RootView; };
        SetVideoPlaybackShell(shell);
        m_Video.frameCount = 30; // one second
        m_File = std::make_unique<TempMediaFile>(testing::TempDir() + "shell-movie.qvc", WriteMediaContainer(m_Video));
        ASSERT_TRUE(m_File->IsWritten());
        FrameDriverHooks hooks;
        hooks.deliverShellEvents = &DeliverShellEvents;
        hooks.isPlayerPaused = [] { return g_Paused; };
        hooks.playerFrame = [] { ++g_Frames; };
        // A stepped driver runs a frame only when a test calls Repaint, whose result tells whether
        // the game's frame ran or the pause held it back.
        m_Driver = std::make_unique<FrameDriver>(FrameDriverMode::Stepped, hooks);
    }
    void TearDown() override
    {
        // Several tests end with their movie still showing. It is finished while the shell's
        // callbacks and the root controller still work, and Settle then drains what that set off
        // before the driver and the shell go.
        if (AVKitVideoPlayback* current = GetCurrentVideoPlayback())
            current->Finish();
        Settle();
        m_Driver.reset();
        SetVideoPlaybackShell(VideoPlaybackShell());
        MediaHostClock::SetManual(false);
    }

    // Frames until the movie is shown (its load settles between them).
    AVKitPlayerViewController* Start(FullScreenMovieControls controls, FullScreenMovieScaling scaling)
    {
        const float black[4] = {0, 0, 0, 1};
        // Only one movie may be current, so a test that calls this helper twice has to finish the
        // first movie in between.
        EXPECT_TRUE(PlayFullScreenMovie(m_File->Path().c_str(), black, controls, scaling));
        EXPECT_TRUE(g_Paused) << "the engine pauses at once";
        EXPECT_TRUE(HasCurrentVideoPlayback());
        // The load needs both the media threads and the main queue, so frames and Settle
        // alternate, at most four times, until the controller is presented. The result is null if
        // the movie is already gone, which callers check first.
        for (int tick = 0; tick < 4 && m_Root.presentedViewController == nullptr; ++tick)
        {
            EXPECT_FALSE(m_Driver->Repaint());
            Settle();
        }
        AVKitVideoPlayback* current = GetCurrentVideoPlayback();
        return current != nullptr ? current->VideoViewController() : nullptr;
    }

    UIViewController m_Root;
    UIView m_RootView;
    TestVideo m_Video;
    std::unique_ptr<TempMediaFile> m_File;
    std::unique_ptr<FrameDriver> m_Driver;
};
} // namespace ShellVideoTestsLocal

TEST_F(ShellMovie, WithCancelOnTouchTheFirstTouchEndsItAndTheGameRunsOnTheNextFrame)
{
    AVKitPlayerViewController* controller = Start(FullScreenMovieControls::kCancelOnTouch, FullScreenMovieScaling::kAspectFit);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(m_Root.presentedViewController, controller);
    EXPECT_TRUE(controller->Player().Player() != nullptr);
    EXPECT_EQ(controller->Player().Player()->Rate(), 1.0f);
    EXPECT_FALSE(controller->Player().showsPlaybackControls);
    EXPECT_FALSE(controller->Player().allowsPictureInPicturePlayback);
    EXPECT_EQ(g_Frames, 0);

    TouchScriptPlayer script;
    const char* text = "0.10 1 0 100 400\n0.20 1 3 100 400\n0.30 2 0 50 50\n";
    ASSERT_TRUE(script.LoadText(text, strlen(text), "movie.touches"));
    g_Script = &script;
    g_ScriptTime = 0.05;
    // At 0.05 the script has nothing due yet, so this frame only shows that the pause holds.
    EXPECT_FALSE(m_Driver->Repaint());
    EXPECT_EQ(g_Frames, 0) << "no game frame while the movie plays";
    // An event at exactly the given time is due, so the touch at 0.10 is delivered. It ends the
    // movie and lifts the pause within the same Repaint.
    g_ScriptTime = 0.1;
    // Shell events come before the pause check: the frame that delivers the touch runs the game.
    EXPECT_TRUE(m_Driver->Repaint());
    EXPECT_EQ(g_Frames, 1);
    EXPECT_FALSE(g_Paused);
    EXPECT_FALSE(HasCurrentVideoPlayback());
    EXPECT_EQ(m_Root.presentedViewController, nullptr);
    EXPECT_EQ(g_GameTouches, 0) << "the cancelling touch is the movie's";
    // The events at 0.20 and 0.30 are both due by now and reach the game, which makes two. The one
    // at 0.10 isn't delivered again, or the count would be 3.
    g_ScriptTime = 0.3;
    EXPECT_TRUE(m_Driver->Repaint());
    EXPECT_EQ(g_Frames, 2);
    EXPECT_EQ(g_GameTouches, 2) << "later events are the game's";
}

TEST_F(ShellMovie, WithoutCancelOnTouchTouchesGoToTheControlsAndTheMovieEndsByItself)
{
    AVKitPlayerViewController* controller = Start(FullScreenMovieControls::kFull, FullScreenMovieScaling::kAspectFit);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->Player().showsPlaybackControls);
    TouchScriptPlayer script;
    const char* text = "0.10 1 0 100 400\n";
    ASSERT_TRUE(script.LoadText(text, strlen(text), "controls.touches"));
    g_Script = &script;
    g_ScriptTime = 0.2;
    EXPECT_FALSE(m_Driver->Repaint());
    EXPECT_EQ(controller->Player().GetControlTouchCount(), 1u);
    EXPECT_EQ(g_GameTouches, 0);
    EXPECT_TRUE(HasCurrentVideoPlayback());
    EXPECT_TRUE(g_Paused);

    // The movie lasts one second, so 1.5 takes it past its end. The end is handled inside Advance:
    // the checks below pass without a Settle or a frame in between.
    MediaHostClock::Advance(1.5);
    EXPECT_FALSE(HasCurrentVideoPlayback()) << "its end finishes it";
    EXPECT_FALSE(g_Paused);
    EXPECT_TRUE(m_Driver->Repaint());
    EXPECT_EQ(g_Frames, 1);
}

TEST_F(ShellMovie, AVideoOfTheScreensAspectIsShownWithAspectFill)
{
    AVKitPlayerViewController* controller = Start(FullScreenMovieControls::kHidden, FullScreenMovieScaling::kAspectFit);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Player().VideoGravity(), AVLayerVideoGravity::kResizeAspectFill) << "8 x 4 on 16 x 8";
    GetCurrentVideoPlayback()->Finish();

    // The screen is now 12 / 9 = 1.33 against the video's 2, so the fit that was asked for stays.
    // The root view's size counts when a movie starts, which is why it is changed between two
    // movies.
    m_RootView.SetBounds(CGRect{{0, 0}, {12, 9}});
    controller = Start(FullScreenMovieControls::kHidden, FullScreenMovieScaling::kAspectFit);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Player().VideoGravity(), AVLayerVideoGravity::kResizeAspect) << "8 x 4 on 12 x 9";
    GetCurrentVideoPlayback()->Finish();

    m_RootView.SetBounds(CGRect{{0, 0}, {16, 8}});
    // The screen is back at the video's ratio, yet a request to stretch is left as it is, so
    // matching ratios alone don't select aspect fill.
    controller = Start(FullScreenMovieControls::kHidden, FullScreenMovieScaling::kFill);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Player().VideoGravity(), AVLayerVideoGravity::kResize) << "only resize-aspect turns into fill";
}

TEST_F(ShellMovie, TheStatusBarShowsWithControlsOnly)
{
    // A controller made outside any playback has no settings of its own to go by and passes the
    // questions on to the root controller.
    AVKitPlayerViewController standalone;
    EXPECT_EQ(standalone.PrefersStatusBarHidden(), m_Root.PrefersStatusBarHidden()) << "no playback: the root's answer";
    EXPECT_EQ(standalone.SupportedInterfaceOrientations(), m_Root.SupportedInterfaceOrientations());

    AVKitPlayerViewController* controller = Start(FullScreenMovieControls::kMinimal, FullScreenMovieScaling::kNone);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->PrefersStatusBarHidden());
    GetCurrentVideoPlayback()->Finish();
    controller = Start(FullScreenMovieControls::kCancelOnTouch, FullScreenMovieScaling::kNone);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->PrefersStatusBarHidden());
}

TEST_F(ShellMovie, TheApplicationControllerSeesTheMovieAndAsksItToGoOn)
{
    EXPECT_FALSE(HasActiveVideoPlayback());
    EXPECT_FALSE(TryResumeVideoPlayback());
    AVKitPlayerViewController* controller = Start(FullScreenMovieControls::kFull, FullScreenMovieScaling::kNone);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(HasActiveVideoPlayback());
    const std::shared_ptr<AVPlayer> player = controller->Player().Player();
    // Stops the underlying player behind the playback's back. The movie still counts as active, so
    // TryResumeVideoPlayback has something to restart and sets the rate back to 1.
    player->Pause();
    EXPECT_TRUE(TryResumeVideoPlayback());
    EXPECT_EQ(player->Rate(), 1.0f);
    EXPECT_TRUE(g_Paused) << "the engine stays paused while the movie goes on";
}

TEST_F(ShellMovie, AMovieThatFailsToLoadResumesTheEngineAndADismissalEndsIt)
{
    const std::string junk = testing::TempDir() + "shell-movie-junk.qvc";
    TempMediaFile file(junk, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
    const float black[4] = {0, 0, 0, 1};
    testing::internal::CaptureStdout();
    // The call succeeds even for eleven bytes that are no movie, because loading happens later.
    // Until the failure arrives this movie is the current one, so a second request is refused.
    ASSERT_TRUE(PlayFullScreenMovie(junk.c_str(), black, FullScreenMovieControls::kFull, FullScreenMovieScaling::kNone));
    EXPECT_FALSE(PlayFullScreenMovie(junk.c_str(), black, FullScreenMovieControls::kFull, FullScreenMovieScaling::kNone))
        << "one movie at a time";
    // The result is left unchecked, since whether the failure has already reached the main queue
    // and lifted the pause depends on the loading thread's timing. Output is captured until after
    // Settle for the same reason.
    m_Driver->Repaint();
    Settle();
    const std::string printed = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(printed.rfind("[prepareAsset]Error: ", 0), 0u) << printed;
    EXPECT_FALSE(HasCurrentVideoPlayback());
    EXPECT_FALSE(g_Paused);
    EXPECT_EQ(m_Root.presentedViewController, nullptr);

    AVKitPlayerViewController* controller = Start(FullScreenMovieControls::kFull, FullScreenMovieScaling::kNone);
    ASSERT_NE(controller, nullptr);
    controller->DismissViewController(false);
    EXPECT_FALSE(HasCurrentVideoPlayback()) << "the dismissal's transition finishes it";
    EXPECT_FALSE(g_Paused);
}

TEST_F(ShellVideoTextureCache, AThreadWithoutAContextUploadsWhileAnotherThreadHoldsTheMainDisplaysContext)
{
    // As with threaded rendering: the main display's context is current on a worker thread for the
    // whole test, the main thread has none and makes the cache's texture.
    GLESContext* const device = GetMainDisplayContextGLES();
    // A context can be current on only one thread at a time, so this thread has to let go of it
    // before the worker can take it.
    GLESContext::SetCurrentContext(nullptr);
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0; // 1: the worker holds the context; 2: the texture is made; 3: read back
    uint32_t name = 0;
    std::vector<uint8_t> seen;
    bool workerCurrent = false;
    // The worker captures everything by reference, so all these locals have to outlive it. Steps 1
    // to 3 are a strict handover under the mutex, and the waits test the step itself, so a
    // notification sent early isn't lost.
    std::thread worker([&] {
        workerCurrent = GLESContext::SetCurrentContext(device);
        std::unique_lock<std::mutex> lock(mutex);
        step = 1;
        changed.notify_all();
        // Waiting releases the mutex but not the context, so the main display's context stays
        // taken for as long as the main thread makes the texture.
        changed.wait(lock, [&] { return step == 2; });
        if (name != 0)
            seen = ReadTexture(name, kWidth, kHeight);
        // Released before step 3 is announced, so the main thread can make this context current
        // again at the end.
        GLESContext::SetCurrentContext(nullptr);
        step = 3;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
    }
    CVOpenGLESTextureCacheRef cache = CreateVideoTextureCache();
    CVPixelBufferRef buffer = CreatePixelBufferForTextureCache(kWidth, kHeight);
    ASSERT_NE(buffer, nullptr);
    uint8_t* bytes = buffer->MutableBaseAddress();
    // 251 shares no factor with the row length of 64, so neighbouring rows differ in blue. Pixel
    // 300 gets 300 % 251 = 49 and must be read back as 200, 40, 49.
    for (uint32_t i = 0; i < static_cast<uint32_t>(kWidth * kHeight); ++i)
    {
        bytes[i * 4 + 0] = static_cast<uint8_t>(i % 251); // blue
        bytes[i * 4 + 1] = 40;                            // green
        bytes[i * 4 + 2] = 200;                           // red
        bytes[i * 4 + 3] = 255;
    }
    // A failed cache gives a null texture here rather than an early return, so the worker still
    // gets its step 2 and can finish. The cache is checked after the join.
    CVOpenGLESTextureRef texture = cache != nullptr ? CreateTextureFromImage(cache, buffer, kWidth, kHeight) : nullptr;
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr) << "the main thread is left as it was";
    {
        std::lock_guard<std::mutex> lock(mutex);
        name = GetGLTextureFromCVTextureCache(texture);
        step = 2;
    }
    changed.notify_all();
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 3; });
    }
    // After the join the worker's results, workerCurrent and seen, can be read without the mutex.
    worker.join();
    ASSERT_TRUE(workerCurrent);
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(name, 0u) << "made in the caches' own context";
    ASSERT_EQ(seen.size(), static_cast<size_t>(kWidth * kHeight * 4));
    for (size_t i = 0; i < seen.size(); i += 4)
    {
        ASSERT_EQ(seen[i + 0], 200) << "red, in the device's context, at pixel " << i / 4;
        ASSERT_EQ(seen[i + 1], 40) << "green at pixel " << i / 4;
        ASSERT_EQ(seen[i + 2], bytes[i]) << "blue at pixel " << i / 4;
    }
    // The released texture's name goes at the flush, again on the main thread without a context.
    texture.reset();
    FlushVideoTextureCache(cache);
    EXPECT_EQ(cache->GetPendingDeletionCount(), 0u);
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr);
    GLESContext::SetCurrentContext(GetMainDisplayContextGLES());
}
