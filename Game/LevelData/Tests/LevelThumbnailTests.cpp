// Level thumbnails: the level's extent over the counted renderers (particle systems, excluded names
// anywhere above, inactive objects and flat extents left out), the picture's pixel sizes with the
// margin and the largest side, textures whose pixels the test sets encoded as PNG and decoded by
// libpng (RGB, or RGB with alpha), PNG bytes loaded back into textures, the file written into new
// nested folders and replaced, the temporaries released, and the failures: no extent (a warning, no file) and a folder the process may not write (one error).
#include "Game/LevelData/LevelThumbnail.h"

#include "Game/Tests/LogCounting.h"
#include "Game/Tests/ThumbnailSceneFixture.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/ImageConversion.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace GameTests
{
namespace LevelThumbnailTests
{
using Brenvik::LevelThumbnail;
using QuarnEngine::GameObject;

class LevelThumbnailTest : public ThumbnailSceneFixture
{
public:
    // The result of one TryGetLevelBounds call. The default of found = false lets the table below
    // write a level without extent as {false}.
    struct Extent
    {
        bool found = false;
        float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    };
    static Extent Measure(const Ref<GameObject>& root)
    {
        // The four edges are passed as out arguments and are kept whatever the return value is, so
        // a test can also look at them after a refusal.
        Extent e;
        e.found = LevelThumbnail::TryGetLevelBounds(root, ScriptRuntime::Out(e.minX), ScriptRuntime::Out(e.maxX),
                                                    ScriptRuntime::Out(e.minY), ScriptRuntime::Out(e.maxY));
        return e;
    }
    // The thumbnail of a level of one box, decoded.
    DecodedPNG Render(const std::string& path, float width, float height)
    {
        // Makes a new level on each call and does not destroy it, so levels of earlier calls are
        // still in the scene when a later one is rendered.
        Ref<GameObject> root = Make("level");
        MakeBox("deck", root, 0.0f, 0.0f, width, height);
        LevelThumbnail::RenderThumbnail(System::String::FromUtf8(path), root);
        return DecodePNG(ReadBytes(path));
    }

    FileSystemTestSupport::TemporaryFolder m_Folder;
};

TEST_F(LevelThumbnailTest, TheExtentCountsOnlyTheRenderersOfTheLevelItself)
{
    struct Case
    {
        const char* name;
        // Changes the base level that the loop has built, before it is measured. It receives the
        // fixture because it needs Make and MakeBox.
        std::function<void(LevelThumbnailTest&, Ref<GameObject>)> add;
        Extent expected;
    };
    // Boxes that must not count reach from -50 to 50 on both axes, far outside the base level, so
    // counting one by mistake changes all four edges.
    const Case cases[] = {
        {"two boxes", [](LevelThumbnailTest&, Ref<GameObject>) {}, {true, -2.0f, 10.0f, 0.0f, 4.0f}},
        {"a particle system's renderer",
         [](LevelThumbnailTest& t, Ref<GameObject> root) {
             t.MakeBox("sparks", root, -50.0f, -50.0f, 50.0f, 50.0f)->get_gameObject()->AddComponent<QuarnEngine::ParticleSystem>();
         },
         {true, -2.0f, 10.0f, 0.0f, 4.0f}},
        {"an excluded name above the root",
         [](LevelThumbnailTest& t, Ref<GameObject> root) {
             // Here the whole level hangs under an excluded name, so its ordinary boxes are left
             // out along with the grid and no extent remains.
             Ref<GameObject> editor = t.Make("Level Editor");
             root->get_transform()->SetParent(editor->get_transform());
             t.MakeBox("grid", t.Make("Editor Grid", root), -50.0f, -50.0f, 50.0f, 50.0f);
         },
         {false}},
        {"an excluded name inside the level",
         [](LevelThumbnailTest& t, Ref<GameObject> root) {
             // The excluded name is on the box's parent, not on the box, so the check has to walk
             // up the ancestors.
             t.MakeBox("grid", t.Make("Editor Grid", root), -50.0f, -50.0f, 50.0f, 50.0f);
         },
         {true, -2.0f, 10.0f, 0.0f, 4.0f}},
        {"an inactive object",
         [](LevelThumbnailTest& t, Ref<GameObject> root) {
             t.MakeBox("hidden", root, -50.0f, -50.0f, 50.0f, 50.0f)->get_gameObject()->SetActive(false);
         },
         {true, -2.0f, 10.0f, 0.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> root = Make("level");
        // The deck spans -2 to 10 across and 0 to 1 up, the pier 3 to 4 across and 0 to 4 up.
        // Their union is -2 to 10 by 0 to 4: the width comes from one box and the height from the
        // other. The pier sits in a subfolder, so renderers below the first level must be found
        // too.
        MakeBox("deck", root, -2.0f, 0.0f, 10.0f, 1.0f);
        MakeBox("pier", Make("folder", root), 3.0f, -0.0f, 4.0f, 4.0f);
        c.add(*this, root);
        const Extent e = Measure(root);
        EXPECT_EQ(e.found, c.expected.found);
        // The edges carry no expectation when no extent is found.
        if (!c.expected.found)
            continue;
        EXPECT_FLOAT_EQ(e.minX, c.expected.minX);
        EXPECT_FLOAT_EQ(e.maxX, c.expected.maxX);
        EXPECT_FLOAT_EQ(e.minY, c.expected.minY);
        EXPECT_FLOAT_EQ(e.maxY, c.expected.maxY);
        QuarnEngine::Object::DestroyImmediate(root->get_transform()->get_root()->get_gameObject());
    }
}

TEST_F(LevelThumbnailTest, AFlatOrEmptyLevelHasNoExtent)
{
    Ref<GameObject> empty = Make("empty level");
    EXPECT_FALSE(Measure(empty).found);
    Ref<GameObject> flat = Make("flat level");
    // The line is 30 wide but has no height and the point has neither, so the union runs from 0 to
    // 30 across and from 2 to 2 up. One flat side is enough for a refusal.
    MakeBox("line", flat, 0.0f, 2.0f, 30.0f, 2.0f);
    MakeBox("point", flat, 5.0f, 2.0f, 5.0f, 2.0f);
    const Extent e = Measure(flat);
    EXPECT_FALSE(e.found);
    // The out values are filled in even when the answer is false, so a caller must go by the
    // return value and not by the edges.
    EXPECT_FLOAT_EQ(e.maxX, 30.0f) << "the union is still reported";
}

TEST_F(LevelThumbnailTest, ThePictureHasFivePixelsAUnitWithAMarginAndAtMost4096OnASide)
{
    // Against what was alive before: an earlier test's objects are not this render's.
    const int32_t cameras = CountObjects<QuarnEngine::Camera>();
    const int32_t targets = CountObjects<QuarnEngine::RenderTexture>();
    const int32_t textures = CountObjects<QuarnEngine::Texture2D>();
    struct Case
    {
        float width, height;
        int32_t pixelWidth, pixelHeight;
    };
    // A margin of one unit on each side, then five pixels a unit: (20 + 2) * 5 = 110 and (10 + 2)
    // * 5 = 60. For 1000 x 200 the sides would be 5010 and 1010; the larger is brought down to
    // 4096 and the other follows in proportion, 1010 * 4096 / 5010 = 825.7, cut to 825. The third
    // case swaps the axes, so the limit is checked on the height as well.
    const Case cases[] = {{20.0f, 10.0f, 110, 60}, {1000.0f, 200.0f, 4096, 825}, {200.0f, 1000.0f, 825, 4096}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixelWidth);
        // A file name for each case, so a picture left by an earlier case cannot pass for this
        // one.
        const std::string path = m_Folder / (std::to_string(index++) + ".png").c_str();
        // The boxes of earlier cases still exist at this point, so the sizes also show that the
        // extent is taken from the given root and not from the whole scene.
        const DecodedPNG png = Render(path, c.width, c.height);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.pixelWidth);
        EXPECT_EQ(png.height, c.pixelHeight);
        EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(png.rgb[0] + png.rgb[1] + png.rgb[2], 0) << "the null device reads black";
    }
    // The level objects made by Render are still alive, but they add no camera, render texture or
    // texture, so equal counts mean the renders left none of their own behind.
    EXPECT_EQ(CountObjects<QuarnEngine::Camera>(), cameras) << "the camera object is released";
    EXPECT_EQ(CountObjects<QuarnEngine::RenderTexture>(), targets);
    EXPECT_EQ(CountObjects<QuarnEngine::Texture2D>(), textures);
    // Looks the camera object up by name too, since an object whose camera component is gone would
    // not show in the count above.
    EXPECT_TRUE(GameObject::Find(System::String::FromUtf8(LevelThumbnail::kCameraName)).IsNull());
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

TEST_F(LevelThumbnailTest, TheFileGoesIntoNewNestedFoldersAndReplacesAnEarlierOne)
{
    // None of the folders user, levels and bridge exists yet; the render has to create the whole
    // chain.
    const std::string path = m_Folder / "user/levels/bridge/thumbnail.png";
    Ref<GameObject> root = Make("level");
    Ref<QuarnEngine::MeshRenderer> box = MakeBox("deck", root, 0.0f, 0.0f, 20.0f, 10.0f);
    LevelThumbnail::RenderThumbnail(System::String::FromUtf8(path), root);
    EXPECT_EQ(DecodePNG(ReadBytes(path)).width, 110);
    // Widens the level from 20 to 40 units, so the second picture is (40 + 2) * 5 = 210 pixels
    // wide instead of 110. The new width proves that the old file was replaced and not kept.
    MakeBox("pier", root, 0.0f, 0.0f, 40.0f, 10.0f);
    LevelThumbnail::RenderThumbnail(System::String::FromUtf8(path), root);
    const DecodedPNG replaced = DecodePNG(ReadBytes(path));
    EXPECT_EQ(replaced.width, 210);
    EXPECT_EQ(replaced.height, 60);
    size_t files = 0;
    // Counts every regular file in the folder, whatever its name, so a temporary left by either
    // render is noticed.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.is_regular_file() ? 1u : 0u;
    EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
}

TEST_F(LevelThumbnailTest, ThePathForALevelIsAbsolute)
{
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the file is read; later tests would otherwise run from inside the temporary folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder.Path());
    Ref<GameObject> root = Make("level");
    MakeBox("deck", root, 0.0f, 0.0f, 20.0f, 10.0f);
    // Only the level's name is given. The method adds the LevelThumbnails folder and the extension
    // itself, and the file is expected under the directory that was current during the call.
    LevelThumbnail::RenderThumbnailForLevel(System::String::FromUtf8("harbour"), root);
    std::filesystem::current_path(previous);
    EXPECT_EQ(DecodePNG(ReadBytes(m_Folder / "LevelThumbnails/harbour.png")).width, 110);
}

TEST_F(LevelThumbnailTest, ALevelWithoutRenderersWarnsAndWritesNothing)
{
    const std::string path = m_Folder / "none.png";
    LevelThumbnail::RenderThumbnail(System::String::FromUtf8(path), Make("level"));
    // The two counts together say that the missing extent is the only warning: one entry with this
    // text, and one warning in all.
    EXPECT_EQ(CountLogged(LevelThumbnail::kNoExtent), 1);
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(CountObjects<QuarnEngine::Camera>(), 0);
}

TEST_F(LevelThumbnailTest, AFolderTheProcessMayNotWriteLogsOneErrorWithThePathAndLeavesNoTemporaries)
{
    // Permission bits do not stop root, so the render has to run under another user, and only root
    // may switch to one.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder its child may not write";
    const std::string folder = m_Folder / "locked";
    std::filesystem::create_directory(folder);
    // Only the owner may write; others may enter and list the folder. chmod sets the mode exactly,
    // whereas the mode of a newly created folder is subject to the umask.
    chmod(folder.c_str(), 0755);
    Ref<GameObject> root = Make("level");
    MakeBox("deck", root, 0.0f, 0.0f, 20.0f, 10.0f);
    // Against what was alive before: an earlier test's objects are not this render's.
    const int32_t cameras = CountObjects<QuarnEngine::Camera>();
    const int32_t targets = CountObjects<QuarnEngine::RenderTexture>();
    const int32_t textures = CountObjects<QuarnEngine::Texture2D>();
    // The first name fails when the file is created in the locked folder, the second already when
    // the folder "inner" has to be made. Both must end in the same single error.
    for (const char* name : {"thumbnail.png", "inner/thumbnail.png"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        // User ids change for a whole process, so the switch is made in a child. It starts with a
        // copy of the scene, the log and the counts taken above, and nothing it logs or creates
        // reaches the parent.
        const pid_t child = fork();
        if (child == 0)
        {
            // The group goes first: once the user is no longer root, setgid would be refused.
            // Status 100 stays apart from the count of failed checks below, which is at most 6.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(100);
            // The copied log may hold entries from before the fork; clearing it makes the counts
            // below those of this render alone.
            m_Log.Clear();
            LevelThumbnail::RenderThumbnail(System::String::FromUtf8(path), root);
            // A failed expectation in the child would not be seen by the parent's test runner, so
            // the checks are counted and the sum is handed over as the exit status.
            int failed = 0;
            failed += CountOf(m_Log, LogType::Error) == 1 ? 0 : 1;
            failed += CountLogged(("\"" + path + "\"").c_str()) == 1 ? 0 : 1;
            failed += CountLogged("is denied") == 1 ? 0 : 1;
            failed += CountObjects<QuarnEngine::Camera>() == cameras ? 0 : 1;
            failed += CountObjects<QuarnEngine::RenderTexture>() == targets ? 0 : 1;
            failed += CountObjects<QuarnEngine::Texture2D>() == textures ? 0 : 1;
            // Leaves at once, without exit handlers and without returning into the test runner,
            // which would otherwise go on running tests in the child.
            _exit(failed);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The exit status has a meaning only when the child ended normally; a crash by signal must
        // stop the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

class TextureEncodingTest : public ThumbnailSceneFixture
{
public:
    // A 3 x 2 texture of the format whose pixel (x, y), y counted from the bottom, is (10x + 1, 10y + 2, 7).
    Ref<QuarnEngine::Texture2D> MakeTexture(QuarnEngine::TextureFormat format)
    {
        Ref<QuarnEngine::Texture2D> texture = ScriptRuntime::New<QuarnEngine::Texture2D>(3, 2, format, false);
        ::Texture2D& native = GetNativeOfScriptObject<::Texture2D>(texture.Get());
        Keep(&native);
        ImageReference image;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(native.GetImageReference(0, 0, image));
        // Anything but RGB24 is taken to have four bytes a pixel in the order red, green, blue,
        // alpha, so the helper suits RGB24 and RGBA32 only.
        const int32_t channels = format == QuarnEngine::TextureFormat::RGB24 ? 3 : 4;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
            {
                // Rows are reached through rowPitch, which may be larger than the width times the
                // channels.
                uint8_t* p = image.data + y * image.rowPitch + x * channels;
                p[0] = static_cast<uint8_t>(10 * x + 1);
                p[1] = static_cast<uint8_t>(10 * y + 2);
                p[2] = 7;
                // An alpha other than 0 or 255 shows whether the encoder stores the real value or
                // a default.
                if (channels == 4)
                    p[3] = 99;
            }
        return texture;
    }
};

TEST_F(TextureEncodingTest, RGBAndRGBATexturesEncodeTheirPixelsTopRowFirst)
{
    for (QuarnEngine::TextureFormat format : {QuarnEngine::TextureFormat::RGB24, QuarnEngine::TextureFormat::RGBA32})
    {
        SCOPED_TRACE(static_cast<int>(format));
        Ref<QuarnEngine::Texture2D> texture = MakeTexture(format);
        EXPECT_EQ(texture->get_format(), format);
        Ref<System::Array<uint8_t>> bytes = QuarnEngine::ImageConversion::EncodeToPNG(texture);
        ASSERT_FALSE(bytes.IsNull());
        const DecodedPNG png = DecodePNG(std::vector<uint8_t>(bytes->begin(), bytes->end()));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, 3);
        EXPECT_EQ(png.height, 2);
        const bool alpha = format == QuarnEngine::TextureFormat::RGBA32;
        EXPECT_EQ(png.colorType, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
        // The upper row, y = 1, has green 10 * 1 + 2 = 12 and comes first in the file; the lower
        // row, with green 2, follows. Red runs 1, 11, 21 from left to right in both.
        std::vector<uint8_t> expected;
        for (const uint8_t x : {1, 11, 21})
            expected.insert(expected.end(), {x, 12, 7});
        for (const uint8_t x : {1, 11, 21})
            expected.insert(expected.end(), {x, 2, 7});
        // Puts the alpha after each three colour bytes. The size is read again on every pass as
        // the list grows from 18 to 24 bytes: the insertions fall at 3, 7, 11, 15, 19 and 23, the
        // last one at the very end.
        if (alpha)
            for (size_t i = 3; i <= expected.size(); i += 4)
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(i), 99);
        EXPECT_EQ(png.rgb, expected) << "the texture's top row is its last";
    }
}

TEST_F(TextureEncodingTest, CompressedAndNullTexturesAreRefused)
{
    Ref<QuarnEngine::Texture2D> compressed = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGB24, false);
    ::Texture2D& native = GetNativeOfScriptObject<::Texture2D>(compressed.Get());
    Keep(&native);
    // Turns the texture into a compressed one through its native object, after the script
    // constructor has made it as RGB24.
    ASSERT_TRUE(native.InitTexture(4, 4, kTexFormatDXT5, 0, 1, -1));
    // Two ways of refusing: a compressed texture gives a null array and one logged error, a null
    // texture raises an exception.
    EXPECT_TRUE(QuarnEngine::ImageConversion::EncodeToPNG(compressed).IsNull());
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    const ScriptAPIFixtures::Raised raised =
        ScriptAPIFixtures::RaisedBy([] { QuarnEngine::ImageConversion::EncodeToPNG(Ref<QuarnEngine::Texture2D>()); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    const ScriptAPIFixtures::Raised refused = ScriptAPIFixtures::RaisedBy(
        [] { ScriptRuntime::New<QuarnEngine::Texture2D>(20000, 4, QuarnEngine::TextureFormat::RGB24, false); });
    EXPECT_EQ(refused.className, "ArgumentException") << "a side above the engine's largest";
}

TEST_F(TextureEncodingTest, LoadImageTakesThePNGAndKeepsTheTextureReadableUnlessMarked)
{
    Ref<QuarnEngine::Texture2D> source = MakeTexture(QuarnEngine::TextureFormat::RGBA32);
    Ref<System::Array<uint8_t>> png = QuarnEngine::ImageConversion::EncodeToPNG(source);
    ASSERT_FALSE(png.IsNull());
    for (const bool marked : {false, true})
    {
        SCOPED_TRACE(marked);
        // Starts with another size and format than the PNG will give, so the checks below can hold
        // only if the load replaces both.
        Ref<QuarnEngine::Texture2D> texture = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGB24, false);
        Keep(&GetNativeOfScriptObject<::Texture2D>(texture.Get()));
        // The overload without the flag is used for the unmarked case, so its default, which keeps
        // the texture readable, is what gets tested.
        EXPECT_TRUE(marked ? QuarnEngine::ImageConversion::LoadImage(texture, png, true)
                           : QuarnEngine::ImageConversion::LoadImage(texture, png));
        EXPECT_EQ(texture->get_width(), 3);
        EXPECT_EQ(texture->get_format(), QuarnEngine::TextureFormat::ARGB32);
        if (!marked)
        {
            Ref<System::Array<uint8_t>> again = QuarnEngine::ImageConversion::EncodeToPNG(texture);
            ASSERT_FALSE(again.IsNull());
            // Equal bytes show that pixels and alpha survive the trip through ARGB32, a different
            // channel order from the source's RGBA32.
            EXPECT_EQ(std::vector<uint8_t>(again->begin(), again->end()), std::vector<uint8_t>(png->begin(), png->end()));
            continue;
        }
        const ScriptAPIFixtures::Raised raised =
            ScriptAPIFixtures::RaisedBy([&] { QuarnEngine::ImageConversion::EncodeToPNG(texture); });
        // The marked load itself succeeds and still reports size and format; only later access to
        // the pixels is refused.
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_NE(raised.message.find("is not readable, the texture memory can not be accessed from scripts"),
                  std::string::npos)
            << raised.message;
    }
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy(
        [&] { QuarnEngine::ImageConversion::LoadImage(Ref<QuarnEngine::Texture2D>(), png); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "tex");
    // No bytes: the placeholder.
    Ref<QuarnEngine::Texture2D> empty = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
    Keep(&GetNativeOfScriptObject<::Texture2D>(empty.Get()));
    // A null array still returns true. The texture becomes the RGB24 placeholder, 8 pixels wide,
    // so the return value alone does not tell that an image was read.
    EXPECT_TRUE(QuarnEngine::ImageConversion::LoadImage(empty, Ref<System::Array<uint8_t>>()));
    EXPECT_EQ(empty->get_width(), 8);
    EXPECT_EQ(empty->get_format(), QuarnEngine::TextureFormat::RGB24);
}
} // namespace LevelThumbnailTests
} // namespace GameTests
