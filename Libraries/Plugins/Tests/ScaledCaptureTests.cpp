// The render scaler's high-resolution capture over the null device: the camera renders at the capture
// size times the factor for one frame, then at the screen scale again; the file, named with the height
// as a float text, decodes (libpng) to the requested size; a folder that cannot be written gives one
// error naming the file, and the run goes on with the request dropped.
#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"
#include "Libraries/Plugins/Rendering/ScaledCameraBlit.h"
#include "Libraries/Plugins/Tests/RenderScalingFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::CameraRenderScaler;
using ScriptRuntime::Ref;

// The files in the folder, by name (none when it cannot be read).
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Handing an error_code to the iterator makes a folder that cannot be opened yield the end
    // iterator, so the loop makes no pass and no exception leaves the test.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// Each test gets a temporary folder of its own and one object carrying both a camera and a scaler.
// A test asks for a capture with RequestInto, drives it with RenderFrame, then looks at the
// camera's target texture and at the files on disk.
class ScaledCaptureTest : public RenderScalingFixture
{
protected:
    void SetUp() override
    {
        RenderScalingFixture::SetUp();
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/scaled-capture-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("game camera"));
        m_Camera = m_Owner->AddComponent<QuarnEngine::Camera>();
        m_Scaler = m_Owner->AddComponent<CameraRenderScaler>();
        // One frame runs before any request, so a later change of the target's size comes from the
        // request and not from the scaler's first frame.
        RenderFrame();
    }
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Owner);
        // Removing an entry needs write permission on its parent, so opening m_Folder is enough:
        // the sealed folder inside it keeps 0555 and, being empty, can still be removed.
        std::filesystem::permissions(m_Folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(m_Folder);
        RenderScalingFixture::TearDown();
    }
    // One frame by hand, since no player loop runs here: the scaler's LateUpdate comes first, so
    // that the two camera passes after it render with what it has set up.
    void RenderFrame()
    {
        m_Scaler->LateUpdate();
        GetRenderManagerPtr()->RenderOffscreenCameras();
        GetRenderManagerPtr()->RenderCameras(0);
    }
    // Asks for 1920 by 1080 at factor 2, which makes the camera's target 3840 by 2160 for the
    // captured frame. The slash is added here, so callers pass the folder without one.
    void RequestInto(const std::string& folder)
    {
        m_Scaler->RequestCapture(System::String::FromUtf8(folder + "/"), 2, 1920, 1080);
    }

    std::string m_Folder;
    Ref<QuarnEngine::GameObject> m_Owner;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<CameraRenderScaler> m_Scaler;
};

TEST_F(ScaledCaptureTest, ACaptureRendersAtSizeTimesFactorForOneFrameAndWritesAPngOfTheRequestedSize)
{
    // Not created here: finding a file in it afterwards also shows that the capture makes a
    // missing folder.
    const std::string folder = m_Folder + "/shots";
    RequestInto(folder);
    RenderFrame();
    EXPECT_EQ(m_Camera->get_targetTexture()->get_width(), 3840);
    EXPECT_EQ(m_Camera->get_targetTexture()->get_height(), 2160);
    // The request is used up within its own frame; left standing, it would make the next frame a
    // capture too.
    EXPECT_FALSE(m_Scaler->capture->requested);
    // The aspect is that of the requested size; the factor cancels out, as 3840 / 2160 is the same
    // ratio.
    EXPECT_FLOAT_EQ(m_Camera->get_aspect(), 1920.0f / 1080.0f);
    RenderFrame();
    EXPECT_EQ(m_Camera->get_targetTexture()->get_width(), kScreenWidth) << "back to the screen scale";
    EXPECT_EQ(m_Camera->get_targetTexture()->get_height(), kScreenHeight);

    const std::vector<std::string> files = FilesIn(folder);
    // An assertion and not an expectation, because files[0] below does not exist in an empty list.
    ASSERT_EQ(files.size(), 1u) << "the folder is made and one file written";
    const std::string name = files[0];
    const std::string suffix = std::string(OstrevanPlugins::ScaledCameraBlit::kCaptureSeparator) + "1080" +
                               OstrevanPlugins::ScaledCameraBlit::kCaptureExtension;
    // Without this a shorter name would wrap the unsigned subtraction below and make substr throw.
    ASSERT_GE(name.size(), suffix.size());
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    // Searching backwards from position 0 can match at the start only, so this is a starts-with
    // check.
    EXPECT_EQ(name.rfind(OstrevanPlugins::ScreenCaptureSettings::kDefaultPrefix, 0), 0u);

    std::ifstream in(folder + "/" + name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    png_image image{};
    // libpng's simplified reader wants a zeroed struct with the version set before the first call,
    // which then fills in width and height from the header.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(image.width, 1920u);
    EXPECT_EQ(image.height, 1080u);
    // The format is chosen between the two calls: PNG_IMAGE_SIZE depends on it, here 1920 x 1080 x
    // 3 = 6,220,800 bytes, and the second call converts to it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // Decodes the whole picture, so a file with a good header but cut-off data fails here. A
    // stride of 0 means rows packed without gaps.
    EXPECT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
}

TEST_F(ScaledCaptureTest, AFolderThatCannotBeWrittenGivesOneErrorNamingTheFileAndTheRunGoesOn)
{
    const std::string folder = m_Folder + "/sealed";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // mkdtemp creates the folder for its owner alone; the child, running as another user, must be
    // able to pass through it to reach the sealed one.
    ASSERT_EQ(::chmod(m_Folder.c_str(), 0755), 0);
    // Read and enter but not write: creating a file fails, while FilesIn can still list the folder
    // for the last check.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Root ignores permission bits, so the capture has to run as an ordinary user. A process
    // cannot take that change back, hence a child: the parent keeps its rights for the clean-up in
    // TearDown.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const uid_t nobody = 65534;
        // The group goes first, because after setuid the process may no longer change it. A run
        // that is not root skips both calls, and 0555 stops the folder's owner just as well.
        if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(77);
        int failures = 0;
        LogCapture log;
        RequestInto(folder);
        RenderFrame();
        int errors = 0;
        bool named = false;
        for (const CapturedLogEntry& entry : log.GetEntries())
        {
            if (entry.type != LogType::Error && entry.type != LogType::Exception)
                continue;
            // The null device refuses the draws and reads themselves; only the capture's own errors count.
            if (entry.message.find(folder) == core::string::npos)
                continue;
            ++errors;
            named =
                named || entry.message.find(folder + "/" + OstrevanPlugins::ScreenCaptureSettings::kDefaultPrefix) !=
                             core::string::npos;
        }
        // Each failed check sets its own bit, so one exit status reports them all: no error at all
        // gives 1 + 2 = 3. The highest sum is 31, which cannot be mistaken for the 77 that stands
        // for a skip.
        failures |= errors == 1 ? 0 : 1;
        failures |= named ? 0 : 2;
        failures |= m_Scaler->capture->requested ? 4 : 0;
        RenderFrame();
        failures |= m_Camera->get_targetTexture()->get_width() == kScreenWidth ? 0 : 8;
        failures |= FilesIn(folder).empty() ? 0 : 16;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself; a child killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "could not drop root privileges to the user nobody (uid 65534) in the child process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits: 1 one error, 2 naming the file, 4 request dropped, "
                                         "8 screen scale again, 16 no file";
}
} // namespace PluginsTests
