/*
 * Checks how fonts are serialized: the byte layout, the type tree, loading from files in both byte
 * orders and the upgrade of data stored by older versions. MakeFilled builds a font with known
 * values, ExpectedStream spells out the same values as bytes by hand, and ExpectSameStoredFields
 * compares what was read back. The upgrade tests take the current type tree, change versions or
 * nodes in it, patch or extend the written bytes where needed, and read the two together through
 * SafeReadObject. The literals in MakeFilled, those in ExpectedStream and the byte offsets used
 * for patching depend on one another and must change together.
 */
#include "Modules/TextRendering/Tests/FontTestSupport.h"

#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"

#include <fstream>

#include <cstring>

using namespace FontTests;
using namespace TextRendering;

namespace FontTransferTests
{
ByteBuffer ToBuffer(const std::vector<uint8_t>& bytes)
{
    ByteBuffer out(kMemTempAlloc);
    out.assign(bytes.begin(), bytes.end());
    return out;
}

// The fields a version 3 character-grid font stored after its others.
struct StoredGridFields
{
    // The order in Transfer is the order in the stream. The grid test writes the same four values
    // by hand after the font's own bytes, so the two have to agree.
    bool m_GridFont = false;
    int32_t m_FontCountX = 0;
    int32_t m_FontCountY = 0;
    dynamic_array<std::pair<int32_t, float>> m_PerCharacterKerning{kMemTempAlloc};

    // AppendRootFields searches for this type name to find where the structure starts.
    static const char* GetTypeString() { return "GridFields"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GridFont, "m_GridFont");
        // Pads the one-byte flag so that the counts start on a multiple of 4.
        transfer.Align();
        transfer.Transfer(m_FontCountX, "m_FontCountX");
        transfer.Transfer(m_FontCountY, "m_FontCountY");
        transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
    }
};

// Appends the fields of the structure `from` describes to the root of `to`, as if stored after the
// others (the structure's own node is skipped and its fields move up a level).
void AppendRootFields(TypeTree& to, const TypeTree& from)
{
    const TypeTreeData& source = from.GetData();
    TypeTreeData& target = to.GetData();
    size_t first = 0;
    // Stops at the structure's own node. The tree passed as `from` must contain one, because that
    // node is read straight after the loop.
    while (first < source.m_Nodes.size() &&
           std::strcmp(TypeTree_GetString(source, source.m_Nodes[first].m_TypeStrOffset), "GridFields") != 0)
        ++first;
    const uint8_t level = source.m_Nodes[first].m_Level;
    // Nodes are stored depth first, so the structure's fields are the unbroken run of deeper nodes
    // behind it. The first node at its own level or above ends the run.
    for (size_t i = first + 1; i < source.m_Nodes.size() && source.m_Nodes[i].m_Level > level; ++i)
    {
        TypeTreeNode node = source.m_Nodes[i];
        // Direct fields end up at level 1, below the root of `to`, whatever level the structure
        // had; nested nodes keep their distance from them.
        node.m_Level = static_cast<uint8_t>(node.m_Level - level);
        // String offsets belong to the tree that holds them, so each string is looked up in the
        // source and interned again in the target. A copied offset would name some other text.
        node.m_TypeStrOffset = TypeTree_InternString(target, TypeTree_GetString(source, node.m_TypeStrOffset));
        node.m_NameStrOffset = TypeTree_InternString(target, TypeTree_GetString(source, node.m_NameStrOffset));
        node.m_Index = -1;
        // Adding at the end keeps the depth-first order: the new nodes follow the last field of
        // the root.
        target.m_Nodes.push_back(node);
    }
}

// Returns the first match in depth-first order, or null when there is none. The pointer leads into
// m_Nodes, so it may be edited through but not kept across the adding of nodes.
TypeTreeNode* FindNodeOfType(TypeTree& tree, const char* type)
{
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
        if (std::strcmp(TypeTree_GetString(data, node.m_TypeStrOffset), type) == 0)
            return &node;
    return nullptr;
}

CharacterInfo StoredGlyph(uint32_t index, float advance)
{
    CharacterInfo info;
    info.index = index;
    info.uv = Rectf(0.25f, 0.5f, 0.125f, -0.0625f);
    info.vert = Rectf(1.0f, 12.0f, 9.0f, -14.0f);
    info.advance = advance;
    // Index 65 gives false and 66 gives true, so the two glyphs of MakeFilled cover both states.
    info.flipped = index % 2 == 0;
    return info;
}
} // namespace FontTransferTests

using namespace FontTransferTests;

class FontTransfer : public FontTest
{
protected:
    // A fixed font with every stored field away from its default.
    Font& MakeFilled()
    {
        Font& font = MakeFont();
        font.SetName("Filled");
        font.m_LineSpacing = 17.5f;
        font.m_FontSize = 14;
        FontImpl& impl = font.GetImpl();
        impl.m_AsciiStartOffset = 3;
        impl.m_Tracking = 1.25f;
        impl.m_CharacterSpacing = 2;
        impl.m_CharacterPadding = 4;
        impl.m_ConvertCase = 1;
        impl.m_CharacterRects.push_back(StoredGlyph(65, 8.0f));
        impl.m_CharacterRects.push_back(StoredGlyph(66, 9.5f));
        impl.m_KerningValues.push_back({{65, 86}, -1.5f});
        impl.m_KerningValues.push_back({{84, 111}, -2.0f});
        impl.m_PixelScale = 0.05f;
        // Five bytes is not a multiple of 4, so the padding behind the array matters to the fields
        // that follow. The names below, 10 and 2 characters long, do the same for strings.
        for (char byte : {1, 2, 3, 4, 5})
            impl.m_FontData.push_back(byte);
        impl.m_Ascent = 13.0f;
        impl.m_Descent = -4.0f;
        impl.m_DefaultStyle = 2;
        impl.m_FontNames.push_back(core::string("Family One", kMemFont));
        impl.m_FontNames.push_back(core::string("F2", kMemFont));
        impl.m_FontRenderingMode = 3;
        impl.m_UseLegacyBoundsCalculation = true;
        impl.m_ShouldRoundAdvanceValue = false;
        return font;
    }

    // Compares floats exactly, since a round trip must not change a bit of them. The size checks
    // are fatal because the loops index both fonts by the first one's count; a fatal failure
    // leaves only this helper, not the calling test. The material, texture and fallback fonts are
    // not compared.
    static void ExpectSameStoredFields(Font& a, Font& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.m_LineSpacing, b.m_LineSpacing);
        EXPECT_EQ(a.m_FontSize, b.m_FontSize);
        const FontImpl &x = a.GetImpl(), &y = b.GetImpl();
        EXPECT_EQ(x.m_AsciiStartOffset, y.m_AsciiStartOffset);
        EXPECT_EQ(x.m_Tracking, y.m_Tracking);
        EXPECT_EQ(x.m_CharacterSpacing, y.m_CharacterSpacing);
        EXPECT_EQ(x.m_CharacterPadding, y.m_CharacterPadding);
        EXPECT_EQ(x.m_ConvertCase, y.m_ConvertCase);
        ASSERT_EQ(x.m_CharacterRects.size(), y.m_CharacterRects.size());
        for (size_t i = 0; i < x.m_CharacterRects.size(); ++i)
        {
            EXPECT_EQ(x.m_CharacterRects[i].index, y.m_CharacterRects[i].index);
            EXPECT_EQ(x.m_CharacterRects[i].uv, y.m_CharacterRects[i].uv);
            EXPECT_EQ(x.m_CharacterRects[i].vert, y.m_CharacterRects[i].vert);
            EXPECT_EQ(x.m_CharacterRects[i].advance, y.m_CharacterRects[i].advance);
            EXPECT_EQ(x.m_CharacterRects[i].flipped, y.m_CharacterRects[i].flipped);
        }
        ASSERT_EQ(x.m_KerningValues.size(), y.m_KerningValues.size());
        for (size_t i = 0; i < x.m_KerningValues.size(); ++i)
            EXPECT_EQ(x.m_KerningValues[i], y.m_KerningValues[i]);
        EXPECT_EQ(x.m_PixelScale, y.m_PixelScale);
        // Passing both end iterators makes a difference in length fail as well as a difference in
        // content.
        EXPECT_TRUE(std::equal(x.m_FontData.begin(), x.m_FontData.end(), y.m_FontData.begin(), y.m_FontData.end()));
        EXPECT_EQ(x.m_Ascent, y.m_Ascent);
        EXPECT_EQ(x.m_Descent, y.m_Descent);
        EXPECT_EQ(x.m_DefaultStyle, y.m_DefaultStyle);
        ASSERT_EQ(x.m_FontNames.size(), y.m_FontNames.size());
        for (size_t i = 0; i < x.m_FontNames.size(); ++i)
            EXPECT_EQ(x.m_FontNames[i], y.m_FontNames[i]);
        EXPECT_EQ(x.m_FontRenderingMode, y.m_FontRenderingMode);
        EXPECT_EQ(x.m_UseLegacyBoundsCalculation, y.m_UseLegacyBoundsCalculation);
        EXPECT_EQ(x.m_ShouldRoundAdvanceValue, y.m_ShouldRoundAdvanceValue);
    }
};

namespace FontTransferTests
{
// The stored form laid out, field by field, in either byte order.
std::vector<uint8_t> ExpectedStream(Font& font, bool bigEndian)
{
    // Only the character rects are taken from the font; the other values are literals, so the font
    // passed in has to come unchanged from MakeFilled.
    ObjectDataWriter expected(bigEndian);
    // The size is stored as a float although the font holds the integer 14. The two zero
    // references stand for the unset material and texture. This part takes 12 + 4 + 12 + 4 + 12 =
    // 44 bytes.
    expected.String("Filled").Write(17.5f).Reference(0, 0).Write(14.0f).Reference(0, 0).Align();
    expected.Write<int32_t>(3).Write(1.25f).Write<int32_t>(2).Write<int32_t>(4).Write<int32_t>(1);
    expected.Write<int32_t>(2);
    for (const CharacterInfo& info : font.GetImpl().m_CharacterRects)
    {
        // A glyph takes 41 bytes: 4 for the index, 32 for the two rects, 4 for the advance and 1
        // for the flag. Alignment brings that to 44.
        expected.Write(info.index);
        for (const Rectf& r : {info.uv, info.vert})
            expected.Write(r.x).Write(r.y).Write(r.width).Write(r.height);
        expected.Write(info.advance).Write<uint8_t>(info.flipped ? 1 : 0).Align();
    }
    expected.Align().Write<int32_t>(2);
    expected.Write<uint16_t>(65).Write<uint16_t>(86).Write(-1.5f).Write<uint16_t>(84).Write<uint16_t>(111).Write(-2.0f);
    expected.Write(0.05f).Align();
    // The count and five bytes make 9, so the alignment that follows adds 3 bytes before the
    // ascent.
    expected.Write<int32_t>(5).Write<uint8_t>(1).Write<uint8_t>(2).Write<uint8_t>(3).Write<uint8_t>(4).Write<uint8_t>(5);
    expected.Align().Write(13.0f).Write(-4.0f).Write<uint32_t>(2);
    expected.Write<int32_t>(2).String("Family One").String("F2").Align();
    // The fallback font list is empty and consists of its count alone.
    expected.Write<int32_t>(0).Align();
    // The stream ends on two one-byte flags with no padding, which leaves its length 2 past a
    // multiple of 4.
    expected.Write<int32_t>(3).Write<uint8_t>(1).Write<uint8_t>(0);
    return expected.Take();
}
} // namespace FontTransferTests

TEST_F(FontTransfer, StreamedFormHasItsStoredLayoutAndReadsBack)
{
    Font& font = MakeFilled();
    ByteBuffer written(kMemTempAlloc);
    WriteObject(font, written);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), ExpectedStream(font, false));
    Font& copy = MakeFont();
    // The returned count equalling the stream length shows that the reader consumed everything the
    // writer produced.
    EXPECT_EQ(ReadObject(copy, written), written.size());
    ExpectSameStoredFields(font, copy);
}

TEST_F(FontTransfer, RoundTripsThroughSerializedFilesInBothByteOrders)
{
    // The read manager is set up before the persistent manager, and the two are torn down in the
    // opposite order at the end.
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    Font& font = MakeFilled();
    TypeTree tree(kMemTypeTree);
    // One tree serves both passes, as it describes the fields and not their byte order.
    GenerateObjectTree(font, tree);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        SerializedFileDescription file;
        file.bigEndian = bigEndian;
        WriterTypeRecord type;
        type.classID = 128;
        type.tree = &tree;
        file.types.push_back(type);
        WriterObject object;
        object.pathID = 1;
        object.typeID = 0;
        object.classID = 128;
        // The hand-built bytes stand in for engine output, so the big-endian pass does not rely on
        // WriteObject.
        object.data = ExpectedStream(font, bigEndian);
        file.objects.push_back(object);
        const std::vector<uint8_t> bytes = WriteSerializedFile(file);
        // Each byte order gets its own path, so the second pass cannot be answered with what was
        // loaded from the first file.
        const std::string path = CatalogueFolder() + (bigEndian ? "/big.assets" : "/little.assets");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        // The 1 is the pathID given to the object above.
        const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 1);
        Font* loaded = DynamicObjectCast<Font>(GetOrLoadObject(id));
        ASSERT_NE(loaded, nullptr);
        ExpectSameStoredFields(font, *loaded);
        // A loaded font does not come from MakeFont, so the fixture does not track it and the test
        // has to destroy it.
        DestroySingleObject(loaded);
    }
    CleanupPersistentManager();
    CleanupAsyncReadManager();
}

TEST_F(FontTransfer, DynamicFontStoresNoGlyphsAndReadsNone)
{
    const std::vector<uint8_t> bytes = ReadBytes(DejaVuPath("DejaVuSans.ttf"));
    Font& font = MakeDynamicFont(16, {"DejaVu Sans"}, bytes);
    const uint16_t text[] = {'a', 'b'};
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text, 2, 0, 0, 1.0f));
    // Two glyphs must really be cached at this point; otherwise the empty list read back later
    // would show nothing.
    ASSERT_EQ(font.GetImpl().m_CharacterRects.size(), 2u);
    ByteBuffer written(kMemTempAlloc);
    WriteObject(font, written);
    Font& copy = MakeFont();
    EXPECT_EQ(ReadObject(copy, written), written.size());
    EXPECT_TRUE(copy.GetImpl().m_CharacterRects.empty());

    // Glyphs stored for a dynamic font (by another writer) are read and thrown away.
    Font& fixed = MakeFilled();
    ByteBuffer stored(kMemTempAlloc);
    WriteObject(fixed, stored);
    // Offset 60 is the sum of the name (4 + 6 + 2 padding), line spacing (4), material (12), font
    // size (4), texture (12) and the four 4-byte values before this one (16). A different name
    // length would move it.
    std::memcpy(stored.data() + 60, &kFontConvertCaseDynamic, 4); // m_ConvertCase of "Filled"
    Font& dynamicCopy = MakeFont();
    // The two stored glyphs must still be consumed even though they are dropped. The kerning count
    // of 2 below shows that the fields behind them were read from the right place.
    EXPECT_EQ(ReadObject(dynamicCopy, stored), stored.size());
    EXPECT_TRUE(dynamicCopy.GetImpl().m_CharacterRects.empty());
    EXPECT_EQ(dynamicCopy.GetImpl().m_KerningValues.size(), 2u);
}

TEST_F(FontTransfer, TypeTreeEqualsTheStoredLayoutNodeByNode)
{
    struct Node
    {
        int level;
        const char* name;
        const char* type;
        int32_t size;
        bool align;
        bool hidden;
        int16_t version;
    };
    // Nodes are listed depth first, with the level giving the nesting. Size -1 marks a node whose
    // contents vary in length. Fixed sizes add up their children without padding: CharacterInfo is
    // 4 + 16 + 16 + 4 + 1 = 41 although it is aligned afterwards, and a reference is 4 + 8 = 12.
    const Node expected[] = {
        {0, "Base", "Font", -1, false, false, 5},
        {1, "m_Name", "string", -1, false, true, 1},
        {2, "Array", "Array", -1, true, true, 1},
        {3, "size", "int", 4, false, true, 1},
        {3, "data", "char", 1, false, true, 1},
        {1, "m_LineSpacing", "float", 4, false, false, 1},
        {1, "m_DefaultMaterial", "PPtr<Material>", 12, false, false, 1},
        {2, "m_FileID", "int", 4, false, true, 1}, // a reference's fields are hidden
        {2, "m_PathID", "SInt64", 8, false, true, 1},
        {1, "m_FontSize", "float", 4, false, true, 1},
        {1, "m_Texture", "PPtr<Texture>", 12, true, true, 1},
        {2, "m_FileID", "int", 4, false, true, 1},
        {2, "m_PathID", "SInt64", 8, false, true, 1},
        {1, "m_AsciiStartOffset", "int", 4, false, false, 1},
        {1, "m_Tracking", "float", 4, false, false, 1},
        {1, "m_CharacterSpacing", "int", 4, false, false, 1},
        {1, "m_CharacterPadding", "int", 4, false, false, 1},
        {1, "m_ConvertCase", "int", 4, false, false, 1},
        {1, "m_CharacterRects", "vector", -1, false, false, 1},
        {2, "Array", "Array", -1, true, false, 1},
        {3, "size", "int", 4, false, false, 1},
        {3, "data", "CharacterInfo", 41, false, false, 2},
        {4, "index", "unsigned int", 4, false, false, 1},
        {4, "uv", "Rectf", 16, false, false, 2},
        {5, "x", "float", 4, false, false, 1},
        {5, "y", "float", 4, false, false, 1},
        {5, "width", "float", 4, false, false, 1},
        {5, "height", "float", 4, false, false, 1},
        {4, "vert", "Rectf", 16, false, false, 2},
        {5, "x", "float", 4, false, false, 1},
        {5, "y", "float", 4, false, false, 1},
        {5, "width", "float", 4, false, false, 1},
        {5, "height", "float", 4, false, false, 1},
        {4, "advance", "float", 4, false, false, 1},
        {4, "flipped", "bool", 1, true, false, 1},
        {1, "m_KerningValues", "map", -1, false, true, 1},
        {2, "Array", "Array", -1, true, true, 1},
        {3, "size", "int", 4, false, true, 1},
        {3, "data", "pair", 8, false, true, 1},
        {4, "first", "pair", 4, false, true, 1},
        {5, "first", "UInt16", 2, false, true, 1},
        {5, "second", "UInt16", 2, false, true, 1},
        {4, "second", "float", 4, false, true, 1},
        {1, "m_PixelScale", "float", 4, true, true, 1},
        {1, "m_FontData", "vector", -1, true, true, 1},
        {2, "Array", "Array", -1, true, true, 1},
        {3, "size", "int", 4, false, true, 1},
        {3, "data", "char", 1, false, true, 1},
        {1, "m_Ascent", "float", 4, false, true, 1},
        {1, "m_Descent", "float", 4, false, true, 1},
        {1, "m_DefaultStyle", "unsigned int", 4, false, true, 1},
        {1, "m_FontNames", "vector", -1, false, true, 1},
        {2, "Array", "Array", -1, true, true, 1},
        {3, "size", "int", 4, false, true, 1},
        {3, "data", "string", -1, false, true, 1},
        {4, "Array", "Array", -1, true, true, 1},
        {5, "size", "int", 4, false, true, 1},
        {5, "data", "char", 1, false, true, 1},
        {1, "m_FallbackFonts", "vector", -1, true, true, 1},
        {2, "Array", "Array", -1, true, true, 1},
        {3, "size", "int", 4, false, true, 1},
        {3, "data", "PPtr<Font>", 12, false, true, 1},
        {4, "m_FileID", "int", 4, false, true, 1},
        {4, "m_PathID", "SInt64", 8, false, true, 1},
        {1, "m_FontRenderingMode", "int", 4, false, false, 1},
        {1, "m_UseLegacyBoundsCalculation", "bool", 1, false, true, 1},
        {1, "m_ShouldRoundAdvanceValue", "bool", 1, false, true, 1},
    };
    Font& font = MakeFont();
    TypeTree tree(kMemTypeTree);
    GenerateObjectTree(font, tree);
    const TypeTreeData& data = tree.GetData();
    // Fatal, because the loop indexes the generated nodes by the length of the expected table.
    ASSERT_EQ(data.m_Nodes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const TypeTreeNode& node = data.m_Nodes[i];
        const Node& e = expected[i];
        SCOPED_TRACE(testing::Message() << "node " << i << " " << e.name);
        EXPECT_EQ(node.m_Level, e.level);
        EXPECT_STREQ(TypeTree_GetString(data, node.m_NameStrOffset), e.name);
        EXPECT_STREQ(TypeTree_GetString(data, node.m_TypeStrOffset), e.type);
        EXPECT_EQ(node.m_ByteSize, e.size);
        // Only the align and hidden bits are compared; a change in another meta flag does not fail
        // this test.
        EXPECT_EQ((node.m_MetaFlag & kMetaAlignAfter) != 0, e.align);
        EXPECT_EQ((node.m_MetaFlag & kMetaHidden) != 0, e.hidden);
        EXPECT_EQ(node.m_Version, e.version);
    }
}

TEST_F(FontTransfer, ConvertingReaderUpgradesOldVersions)
{
    struct Case
    {
        const char* name;
        int16_t version;
        float storedSize;
        float lineSpacing;
        float ascent;
        int32_t fontSize;
        float expectedLineSpacing;
        float expectedDescent;
    };
    // The stored float size is cut toward zero, so 12.7 gives 12 and -3.5 gives -3. The version 4
    // case replaces the descent with ascent minus line spacing, 14 - 16 = -2. In the version 1
    // case the line spacing first grows to 17, and the descent follows from the new value: 14 - 17
    // = -3.
    const Case cases[] = {
        {"version 5 keeps its descent", 5, 16.0f, 16.0f, 14.0f, 16, 16.0f, -4.0f},
        {"size 12.7 reads 12", 5, 12.7f, 16.0f, 14.0f, 12, 16.0f, -4.0f},
        {"size -3.5 reads -3", 5, -3.5f, 16.0f, 14.0f, -3, 16.0f, -4.0f},
        {"version 4 derives the descent", 4, 16.0f, 16.0f, 14.0f, 16, 16.0f, -2.0f},
        {"version 1 adds 1 to the line spacing", 1, 16.0f, 16.0f, 14.0f, 16, 17.0f, -3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font& source = MakeFilled();
        source.m_LineSpacing = c.lineSpacing;
        source.GetImpl().m_Ascent = c.ascent;
        // The stored -4 differs from the derived -2 and -3, so the result tells whether the
        // descent was kept or replaced.
        source.GetImpl().m_Descent = -4.0f;
        source.GetImpl().m_PixelScale = 1.0f;
        TypeTree tree(kMemTypeTree);
        GenerateObjectTree(source, tree);
        // Only the version on the root node changes; the bytes keep the current layout. The
        // version is what makes the reader upgrade the values.
        tree.GetData().m_Nodes[0].m_Version = c.version;
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        // m_FontSize is an integer, so a fractional size cannot be set on the source font and is
        // patched into the stream instead, at offset 28.
        const float size = c.storedSize;
        std::memcpy(bytes.data() + 4 + 8 + 4 + 12, &size, 4); // after the name, line spacing and material
        Font& read = MakeFont();
        EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
        EXPECT_EQ(read.m_FontSize, c.fontSize);
        EXPECT_EQ(read.m_LineSpacing, c.expectedLineSpacing);
        EXPECT_EQ(read.GetImpl().m_Descent, c.expectedDescent);
    }
}

TEST_F(FontTransfer, VersionOneCharacterInfoTakesItsAdvanceFromTheQuadWidth)
{
    Font& source = MakeFilled();
    source.GetImpl().m_CharacterRects.resize(1);
    // Advance 9 and quad width 7 differ on purpose, so the value read back tells which of the two
    // it came from.
    source.GetImpl().m_CharacterRects[0].advance = 9.0f;
    source.GetImpl().m_CharacterRects[0].vert.width = 7.0f;
    TypeTree tree(kMemTypeTree);
    GenerateObjectTree(source, tree);
    // In the tree the advance sits at level 4, while the width fields of the two rects sit at
    // level 5.
    ASSERT_TRUE(RenameStoredField(tree, 4, "advance", "width"));
    TypeTreeNode* info = FindNodeOfType(tree, "CharacterInfo");
    ASSERT_NE(info, nullptr);
    // Marks the stored glyph as version 1, for which the reader is expected to ignore the stored 9
    // and use the quad's 7.
    info->m_Version = 1;
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    Font& read = MakeFont();
    SafeReadObject(read, tree, bytes);
    ASSERT_EQ(read.GetImpl().m_CharacterRects.size(), 1u);
    EXPECT_EQ(read.GetImpl().m_CharacterRects[0].advance, 7.0f);

    // Version 2 data stored under the old name reads into advance through the rename.
    info->m_Version = 2;
    Font& renamed = MakeFont();
    // The same bytes serve again, because the version lives in the tree alone and `info` still
    // points at its node there.
    SafeReadObject(renamed, tree, bytes);
    ASSERT_EQ(renamed.GetImpl().m_CharacterRects.size(), 1u);
    EXPECT_EQ(renamed.GetImpl().m_CharacterRects[0].advance, 9.0f);
}

TEST_F(FontTransfer, VersionThreeGridFontGetsOneEntryPerCell)
{
    struct Case
    {
        const char* name;
        bool grid;
        int32_t columns, rows;
        size_t entries;
    };
    // A grid yields columns times rows entries, 16 x 16 = 256. The last case has the flag set but
    // zero columns, and must leave the list empty.
    const Case cases[] = {
        {"16 x 16 grid", true, 16, 16, 256},
        {"not a grid", false, 16, 16, 0},
        {"a grid of no cells is refused", true, 0, 16, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font& source = MakeFilled();
        // With no glyphs stored, the entries counted below can only come from the grid conversion.
        source.GetImpl().m_CharacterRects.clear();
        // With this offset, cell 17 belongs to character 32 + 17 = 49, the key of the kerning
        // entry written below.
        source.GetImpl().m_AsciiStartOffset = 32;
        TypeTree tree(kMemTypeTree);
        GenerateObjectTree(source, tree);
        tree.GetData().m_Nodes[0].m_Version = 3;
        StoredGridFields grid;
        TypeTree gridTree(kMemTypeTree);
        GenerateTypeTree generate(gridTree, 0, nullptr, 0);
        generate.Transfer(grid, "Base");
        // Describes the extra fields in the tree; the bytes appended below must follow in the same
        // order.
        AppendRootFields(tree, gridTree);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        ObjectDataWriter extra;
        extra.Write<uint8_t>(c.grid ? 1 : 0);
        // The font's bytes end 2 past a multiple of 4, the flag takes the next byte and one zero
        // fills up the word. Counting `extra` alone would add three zeros and shift the counts.
        while ((bytes.size() + extra.Bytes().size()) % 4 != 0) // aligned in the whole stream
            extra.Write<uint8_t>(0);
        extra.Write(c.columns).Write(c.rows);
        // One kerning entry: the count 1, then key 49 with the value 0.5.
        extra.Write<int32_t>(1).Write<int32_t>(49).Write(0.5f);
        bytes.insert(bytes.end(), extra.Bytes().begin(), extra.Bytes().end());
        Font& read = MakeFont();
        SafeReadObject(read, tree, bytes);
        const auto& rects = read.GetImpl().m_CharacterRects;
        ASSERT_EQ(rects.size(), c.entries);
        if (c.entries == 0)
            continue;
        // The upgrade replaces the 0.05 that MakeFilled stored.
        EXPECT_EQ(read.GetImpl().m_PixelScale, -16.0f);
        // Index 17 in a grid 16 wide is column 1 of row 1. Its u is 1/16 = 0.0625, and its v is 1
        // - 1/16 - 1/16 = 0.875, as rows count down from v = 1.
        EXPECT_EQ(rects[17].index, 17u);
        EXPECT_EQ(rects[17].uv.x, 1.0f / 16.0f);
        EXPECT_EQ(rects[17].uv.y, (1.0f - 1.0f / 16.0f) - 1.0f / 16.0f);
        EXPECT_EQ(rects[17].vert, Rectf(0, 0, 1, -1));
        // Key 49 less the start offset 32 is cell 17, which takes the stored 0.5. Cell 18 has no
        // entry and gets 1.
        EXPECT_EQ(rects[17].advance, 0.5f);
        EXPECT_EQ(rects[18].advance, 1.0f);
    }
}
