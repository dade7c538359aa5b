#include "StandIns/CoreText/CoreText.h"

#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace CoreTextTests
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";
} // namespace CoreTextTests

using namespace CoreTextTests;

TEST(CoreText, BestMatchIsTheSameTraitsElseTheRegularFaceOfTheFamily)
{
    const std::string folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "catalogue");
    std::filesystem::create_directories(folder + "/nested");
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        std::filesystem::copy_file(std::string(kDejaVu) + file, folder + "/" + file);
    // The subfolder and the upper-case extension check that the search descends into folders and
    // ignores the extension's case.
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSerif.ttf", folder + "/nested/DejaVuSerif.TTF");
    // The bytes are a valid font, so the file's name is what must keep it out of the list.
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSerif.ttf", folder + "/nested/notes.txt");
    CoreText::SetFontFolders({folder});

    const std::vector<CoreText::OSFontInfo> all = CoreText::GetAllOSFonts();
    ASSERT_EQ(all.size(), 3u); // the text file is no font file
    // Bold comes first because '-' (0x2D) sorts before '.' (0x2E).
    EXPECT_EQ(all[0].path, folder + "/DejaVuSans-Bold.ttf");
    EXPECT_TRUE(all[0].bold);
    EXPECT_EQ(all[2].familyName, "DejaVu Serif");

    struct Case
    {
        const char* family;
        bool bold, italic;
        const char* file; // empty: no match
    };
    // Missing traits fall back to the regular face, but the family name must match in case too.
    const Case cases[] = {
        {"DejaVu Sans", false, false, "/DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, "/DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", false, true, "/DejaVuSans.ttf"},
        {"DejaVu Serif", true, true, "/nested/DejaVuSerif.TTF"},
        {"dejavu sans", false, false, ""},
        {"Missing", false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.bold << c.italic);
        // The query count is a running total, so each case checks its growth.
        const uint32_t before = CoreText::GetFindOSFontQueryCount();
        const CoreText::OSFontInfo info = CoreText::FindOSFont(c.family, c.bold, c.italic);
        EXPECT_EQ(CoreText::GetFindOSFontQueryCount(), before + 1);
        EXPECT_EQ(info.path, c.file[0] != '\0' ? folder + c.file : std::string());
        EXPECT_EQ(info.familyName.empty(), c.file[0] == '\0');
    }
    CoreText::SetFontFolders({});
    TestFolders::RemoveFolder(folder);
}
