/*
 * Checks how a family, a style and a character lead to a font face: through the font's own face
 * cache, the caches of its fallback fonts, and the registry filled from the system's font
 * catalogue. Small byte helpers turn installed DejaVu files into the fonts the machine lacks, such
 * as a collection, an italic face or a face without names. A test puts such files into its
 * catalogue folder, embeds them in a font or opens them directly, then looks at the face returned,
 * the registry entry and, where it matters, how many catalogue queries were made.
 */
#include "Modules/TextRendering/Tests/FontTestSupport.h"

#include "Modules/TextRendering/FontFaces.h"
#include "Modules/TextRendering/FreeTypeFont.h"
#include "StandIns/CoreText/CoreText.h"

#include <gtest/gtest-spi.h>

#include <cstring>
#include <fstream>

using namespace FontTests;
using namespace TextRendering;

namespace FontFacesTests
{
// Font files store numbers with the high byte first: 00 01 00 00 reads as 0x00010000. There is no
// range check, so the caller must know that four bytes follow.
uint32_t ReadBig32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The shifts run 24, 16, 8, 0, the reverse of ReadBig32.
void WriteBig32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The number of tables in a font's table directory; 0, failing the test, when the bytes are too short
// to hold the directory (an empty read of a missing file).
uint16_t TableCount(const std::vector<uint8_t>& font)
{
    // Bytes 4 and 5 hold the table count. The directory is a 12-byte header and 16 bytes for each
    // table, so 19 tables need 316 bytes.
    const uint16_t tables = font.size() >= 12 ? static_cast<uint16_t>(font[4] << 8 | font[5]) : 0;
    // An empty read fails the first test, 0 being less than 12. The second part catches a full
    // header that lists no tables.
    if (font.size() < 12 + 16 * size_t(tables) || (font.size() >= 12 && tables == 0))
    {
        ADD_FAILURE() << "a font of " << font.size() << " bytes is too short for its table directory";
        return 0;
    }
    return tables;
}

// The directory entry of the table with this tag, or npos.
size_t FindTable(const std::vector<uint8_t>& font, const char* tag)
{
    // The count is taken once, in the loop's start, so a font that is too short reports a single
    // failure and yields npos. Tags are four bytes without a terminator.
    for (uint16_t t = 0, tables = TableCount(font); t < tables; ++t)
        if (std::memcmp(font.data() + 12 + 16 * t, tag, 4) == 0)
            return 12 + 16 * size_t(t);
    return std::string::npos;
}

// A TrueType collection of the given font files: a "ttcf" header with each font's offset, each font
// copied after it with its table offsets moved by where it now starts. A font too short to be one is
// left out.
std::vector<uint8_t> JoinCollection(const std::vector<std::vector<uint8_t>>& given)
{
    // Filtered before the header is laid out, because the header's size and every offset after it
    // depend on how many fonts remain.
    std::vector<std::vector<uint8_t>> fonts;
    for (const std::vector<uint8_t>& font : given)
        if (TableCount(font) != 0)
            fonts.push_back(font);
    // Twelve bytes of header and one 4-byte offset for each font. The offsets stay 0 until the
    // loop knows where each font starts.
    std::vector<uint8_t> out(12 + 4 * fonts.size(), 0);
    std::memcpy(out.data(), "ttcf", 4);
    WriteBig32(out, 4, 0x00010000);
    WriteBig32(out, 8, static_cast<uint32_t>(fonts.size()));
    for (size_t f = 0; f < fonts.size(); ++f)
    {
        // Starts each font on a multiple of four, so that its tables keep the alignment they had:
        // a length of 1030 is padded to 1032.
        while (out.size() % 4 != 0)
            out.push_back(0);
        const uint32_t base = static_cast<uint32_t>(out.size());
        WriteBig32(out, 12 + 4 * f, base);
        std::vector<uint8_t> font = fonts[f];
        // Table offsets count from the start of the whole file, not of the font. With three fonts
        // the header takes 24 bytes, so a table at 300 in the first font moves to 324. The offset
        // is the third field of an entry, 8 bytes in.
        for (uint16_t t = 0, tables = TableCount(font); t < tables; ++t)
            WriteBig32(font, 12 + 16 * t + 8, ReadBig32(font, 12 + 16 * t + 8) + base);
        out.insert(out.end(), font.begin(), font.end());
    }
    return out;
}

// The font with its naming table hidden (its tag changed), so it names no family.
std::vector<uint8_t> WithoutNames(std::vector<uint8_t> font)
{
    const size_t entry = FindTable(font, "name");
    // Only the tag changes and the length stays the same, so no table moves and the rest of the
    // font still reads as before.
    if (entry != std::string::npos)
        std::memcpy(font.data() + entry, "nam_", 4);
    return font;
}

// The font marked italic (OS/2's fsSelection: italic on, regular off; head's macStyle: italic), as an
// italic face of its family reads to FreeType; the outlines stay upright.
std::vector<uint8_t> AsItalic(std::vector<uint8_t> font)
{
    const size_t os2 = FindTable(font, "OS/2");
    const size_t head = FindTable(font, "head");
    if (os2 == std::string::npos || head == std::string::npos)
    {
        ADD_FAILURE() << "the font has no OS/2 or head table";
        return font;
    }
    // The entry's third field gives where the table starts; fsSelection lies 62 bytes into OS/2
    // and macStyle 44 bytes into head.
    const size_t selection = ReadBig32(font, os2 + 8) + 62;
    const size_t macStyle = ReadBig32(font, head + 8) + 44;
    // Both fields are two bytes wide and are written below, so they must lie wholly inside the
    // font.
    if (selection + 2 > font.size() || macStyle + 2 > font.size())
    {
        ADD_FAILURE() << "the font's OS/2 or head table runs past its end";
        return font;
    }
    // The low byte comes second. Bit 0 is italic and bit 6 regular, which must not be set
    // together: 0x40 becomes 0x01. In macStyle italic is bit 1, as bit 0 means bold.
    font[selection + 1] = static_cast<uint8_t>((font[selection + 1] | 0x01) & ~0x40);
    font[macStyle + 1] = static_cast<uint8_t>(font[macStyle + 1] | 0x02);
    return font;
}

// Closes the cache's faces when the scope ends, also when a failed ASSERT leaves the test early.
// Whatever is put into this cache is therefore owned by it.
struct ClosedFaces
{
    FaceCache cache{LabelAllocator<std::pair<const FontRef, FontFace*>>(kMemFont)};
    ~ClosedFaces() { CloseFaceCache(cache); }
};

FontRef Ref(const char* family, int32_t style)
{
    return FontRef{core::string(family, kMemFont), style};
}
} // namespace FontFacesTests

using namespace FontFacesTests;

class FontFaces : public FontTest
{
protected:
    // Passed where a test wants the font's own cache and the catalogue to answer alone.
    const dynamic_array<PPtr<Font>> m_NoFallbacks{kMemFont};
};

TEST_F(FontFaces, SearchesFollowTheNameStyleAndCatalogueRules)
{
    AddToCatalogue("DejaVuSans.ttf");
    AddToCatalogue("DejaVuSans-Bold.ttf");
    struct Case
    {
        const char* name;
        const char* family;
        int32_t style;
        bool found;
        int32_t faceStyle;
    };
    // The catalogue has no italic file, so style 2 gets the regular face and reports 0. In the
    // fourth case the style comes from the name: "DejaVu Sans Bold" with style 0 ends at "DejaVu
    // Sans" with style 1.
    const Case cases[] = {
        {"a family in the catalogue", "DejaVu Sans", 0, true, 0},
        {"its bold face", "DejaVu Sans", 1, true, 1},
        {"italic falls back to the regular face", "DejaVu Sans", 2, true, 0},
        {"\" Bold\" in the name asks for style 1", "DejaVu Sans Bold", 0, true, 1},
        {"letter case must match", "dejavu sans", 0, false, 0},
        {"an unknown family", "Not Installed", 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new cache for each case, so a face opened earlier cannot answer for it. The registry
        // behind it lives on, and the check after the loop relies on that.
        ClosedFaces faces;
        dynamic_array<core::string> names(kMemFont);
        names.push_back(core::string(c.family, kMemFont));
        FontFace* face = GetFaceForCharacter(faces.cache, names, m_NoFallbacks, c.style, 'A');
        EXPECT_EQ(face != nullptr, c.found);
        if (face != nullptr)
            EXPECT_EQ(GetFontFaceStyle(*face), c.faceStyle);
    }
    // The name with " Bold" was tried as it is first, and is remembered as absent.
    const OSFontEntry* entry = FindOSFontEntry(Ref("DejaVu Sans Bold", 0));
    ASSERT_NE(entry, nullptr);
    // An entry with an empty path is how the registry remembers that a family is absent; no entry
    // at all would mean it was never asked for.
    EXPECT_TRUE(entry->path.empty());
}

TEST_F(FontFaces, AbsentFamiliesAreAskedOfTheCatalogueOnce)
{
    ClosedFaces faces;
    // The counter is shared by the whole process, so the test compares with its value from before.
    const uint32_t before = CoreText::GetFindOSFontQueryCount();
    EXPECT_EQ(FindFace(faces.cache, Ref("Not Installed", 0), m_NoFallbacks), nullptr);
    EXPECT_EQ(CoreText::GetFindOSFontQueryCount(), before + 1);
    EXPECT_EQ(FindFace(faces.cache, Ref("Not Installed", 0), m_NoFallbacks), nullptr);
    // The second miss is answered by the remembered absence, without another query.
    EXPECT_EQ(CoreText::GetFindOSFontQueryCount(), before + 1);
}

TEST_F(FontFaces, OneScanOfACollectionRegistersEachFace)
{
    // Three faces of the installed fonts (fonts-dejavu-core), the third made italic here: that
    // package has no italic face.
    const std::vector<uint8_t> joined = JoinCollection({ReadBytes(DejaVuPath("DejaVuSans.ttf")),
                                                       ReadBytes(DejaVuPath("DejaVuSans-Bold.ttf")),
                                                       AsItalic(ReadBytes(DejaVuPath("DejaVuSerif.ttf")))});
    const std::string path = CatalogueFolder() + "/Joined.ttc";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the folder is handed over for scanning.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(joined.data()),
                                                static_cast<std::streamsize>(joined.size()));
    CoreText::SetFontFolders({CatalogueFolder()});
    ClosedFaces faces;
    // Only the third face is asked for. The entries of the other two, checked below, must come
    // from the same scan.
    FontFace* face = FindFace(faces.cache, Ref("DejaVu Serif", 2), m_NoFallbacks);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetFontFaceStyle(*face), 2);
    struct Expected
    {
        const char* family;
        int32_t style;
        int32_t index;
    };
    for (const Expected& e : {Expected{"DejaVu Sans", 0, 0}, Expected{"DejaVu Sans", 1, 1},
                              Expected{"DejaVu Serif", 2, 2}})
    {
        const OSFontEntry* entry = FindOSFontEntry(Ref(e.family, e.style));
        ASSERT_NE(entry, nullptr) << e.family << " " << e.style;
        // The index is the face's place in the collection, in the order the fonts were joined.
        EXPECT_EQ(entry->faceIndex, e.index);
        EXPECT_EQ(entry->path, core::string(path.c_str()));
    }
}

TEST_F(FontFaces, AMissingFontFileFailsTheTestNamingItAndBuildsNothingFromTheEmptyRead)
{
    // A font of a package the machine lacks: the test that reads it fails by the file's name, and
    // the collection built from the empty read skips it rather than reading past it.
    std::vector<uint8_t> read;
    // The macro takes the expected failure out of this test's result, and itself fails if none
    // occurs or the text does not match.
    EXPECT_NONFATAL_FAILURE(read = ReadBytes(DejaVuPath("DejaVuNoSuchFace.ttf")), "DejaVuNoSuchFace.ttf");
    EXPECT_TRUE(read.empty());
    std::vector<uint8_t> joined;
    EXPECT_NONFATAL_FAILURE(joined = JoinCollection({read}), "too short");
    // Nothing but the header is left: twelve bytes that announce no fonts.
    EXPECT_EQ(joined.size(), 12u);
}

TEST_F(FontFaces, PlaceholdersGiveWayToRealFaceNumbersOnly)
{
    // Two files of one family and style: the later one's placeholder replaces the earlier.
    AddToCatalogue("DejaVuSans.ttf", "DejaVuSans-Copy.ttf");
    AddToCatalogue("DejaVuSans.ttf");
    // Seeding records the path alone, with -1 in place of a face number.
    BuildOSFontRegistry();
    const OSFontEntry* seeded = FindOSFontEntry(Ref("DejaVu Sans", 0));
    ASSERT_NE(seeded, nullptr);
    EXPECT_EQ(seeded->faceIndex, -1);
    EXPECT_EQ(seeded->path, core::string((CatalogueFolder() + "/DejaVuSans.ttf").c_str()));

    const FontRef ref = Ref("Family", 0);
    const core::string a("a"), b("b"), c("c");
    // Traced: a with -1 is replaced by b with -1, and b with 0 then brings a real number. After
    // that neither c with 1 nor c with -1 is taken, so b with 0 stays.
    RegisterOSFont(ref, a, -1);
    RegisterOSFont(ref, b, -1);
    EXPECT_EQ(FindOSFontEntry(ref)->path, b);
    RegisterOSFont(ref, b, 0);
    EXPECT_EQ(FindOSFontEntry(ref)->faceIndex, 0);
    RegisterOSFont(ref, c, 1);
    RegisterOSFont(ref, c, -1);
    EXPECT_EQ(FindOSFontEntry(ref)->path, b);
    EXPECT_EQ(FindOSFontEntry(ref)->faceIndex, 0);
}

TEST_F(FontFaces, FallbackFontsLendTheirCachedFaces)
{
    Font& lender = MakeDynamicFont(16, {"DejaVu Sans"}, ReadBytes(DejaVuPath("DejaVuSans.ttf")));
    dynamic_array<PPtr<Font>> fallbacks(kMemFont);
    fallbacks.push_back(PPtr<Font>(&lender));
    ClosedFaces faces;
    const uint32_t before = CoreText::GetFindOSFontQueryCount();
    FontFace* face = FindFace(faces.cache, Ref("DejaVu Sans", 0), fallbacks);
    ASSERT_NE(face, nullptr);
    // The very same face, not a second one opened from the file.
    EXPECT_EQ(face, lender.GetImpl().m_FaceCache.at(Ref("DejaVu Sans", 0)));
    // The fallback's cache is looked at before the catalogue, so no query is made.
    EXPECT_EQ(CoreText::GetFindOSFontQueryCount(), before);
    // A borrowed face stays out of the borrower's cache; otherwise both caches would close it.
    EXPECT_TRUE(faces.cache.empty());
}

TEST_F(FontFaces, MissingGlyphOfAStyledFaceFallsBackToTheRegularFace)
{
    ClosedFaces faces;
    FontFace* styled = OpenFontFaceFromFile(DejaVuPath("DejaVuSerif-Bold.ttf").c_str(), 0);
    FontFace* regular = OpenFontFaceFromFile(DejaVuPath("DejaVuSans.ttf").c_str(), 0);
    ASSERT_NE(styled, nullptr);
    ASSERT_NE(regular, nullptr);
    // Entered by hand under a made-up family, so the lookup is answered from the cache. From here
    // on the cache owns both faces.
    faces.cache[Ref("X", 1)] = styled;
    faces.cache[Ref("X", 0)] = regular;
    uint32_t code = 0;
    // Which characters a face covers depends on the installed fonts, so the test searches for one
    // that only the regular face has instead of relying on a fixed one.
    for (uint32_t candidate : {0x05D0u, 0x0627u, 0x10A0u, 0x2800u, 0x0E01u})
        if (FontFaceHasGlyph(*regular, candidate) && !FontFaceHasGlyph(*styled, candidate))
        {
            code = candidate;
            break;
        }
    ASSERT_NE(code, 0u) << "no character of the regular face is missing from the bold one";
    // A glyph the styled face has keeps the style; only a missing one leads to style 0 of the same
    // family.
    EXPECT_EQ(FindFaceWithGlyph(faces.cache, Ref("X", 1), m_NoFallbacks, 'A'), styled);
    EXPECT_EQ(FindFaceWithGlyph(faces.cache, Ref("X", 1), m_NoFallbacks, code), regular);
}

TEST_F(FontFaces, FallbackNamesEndWithThePlatformListAndLastResort)
{
    const dynamic_array<core::string>& names = GetFallbackFontNames();
    // Nine names come first, then the platform's eighteen, then one more: 28 in all. Index 8 ends
    // the first group, 26 the second, and 27 is the single last name.
    ASSERT_EQ(names.size(), 9u + 18u + 1u);
    EXPECT_EQ(names[0], core::string("Arial"));
    EXPECT_EQ(names[8], core::string("Nirmala UI"));
    EXPECT_EQ(names[names.size() - 2], core::string(".LastResort"));
    EXPECT_EQ(names[names.size() - 1], core::string("LastResort"));
}

TEST_F(FontFaces, EmbeddedFaceWithoutFamilyRegistersAPlaceholderName)
{
    Font& font = MakeDynamicFont(16, {"Given"}, WithoutNames(ReadBytes(DejaVuPath("DejaVuSans.ttf"))));
    const auto& names = font.GetImpl().m_FontNames;
    ASSERT_EQ(names.size(), 2u);
    // The stand-alone name goes in front of the given one. Its spelling is part of the expected
    // value, as it is also the key in the face cache.
    EXPECT_EQ(names[0], core::string("Unreadeable font name."));
    EXPECT_EQ(names[1], core::string("Given"));
    EXPECT_EQ(font.GetImpl().m_FaceCache.count(Ref("Unreadeable font name.", 0)), 1u);
    // The metrics are still read from the face, although it names no family.
    EXPECT_GT(font.GetImpl().m_Ascent, 0.0f);
}

TEST_F(FontFaces, EmbeddedStyledFaceIsRegisteredTwice)
{
    // No family names are given, so the one under which the face is found comes from the file
    // itself.
    Font& font = MakeDynamicFont(16, {}, ReadBytes(DejaVuPath("DejaVuSans-Bold.ttf")));
    EXPECT_EQ(font.GetImpl().m_FaceCache.count(Ref("DejaVu Sans", 1)), 1u);
    EXPECT_EQ(font.GetImpl().m_FaceCache.count(Ref("DejaVu Sans", 0)), 1u);
    // A bold file also answers for style 0, through a second face of its own, so each cache entry
    // can be closed separately.
    EXPECT_NE(font.GetImpl().m_FaceCache.at(Ref("DejaVu Sans", 0)), font.GetImpl().m_FaceCache.at(Ref("DejaVu Sans", 1)));
}
