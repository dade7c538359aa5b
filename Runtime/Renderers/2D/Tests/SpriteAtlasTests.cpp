// Sprite atlases: the entry of a sprite's render-data key, a sprite's late binding to the atlas it is
// bound to (the entry replaces its render data; without an entry it keeps its own), and the stored form
// through both readers, where of two entries with one key the first is kept.
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace SpriteAtlasTestsLocal
{
// Follows a sprite's render data from an atlas entry into the sprite and through storage.
// AddRenderData files an entry under the key the sprite has at that time, FindRenderData looks it
// up by the key of the sprite it is given, and BindToAtlas brings the entry into the sprite's own
// render data. The key must therefore be set before a sprite is added or looked up. Later tests
// write an atlas to bytes, read it back with a direct reader and with one guided by a type tree,
// and check the tree's fields.
class SpriteAtlasTest : public SpriteTest
{
protected:
    void TearDown() override
    {
        // The atlas manager is global, so it is emptied before the base fixture takes the test's
        // objects down; nothing of one test reaches the next.
        GetSpriteAtlasManager().Clear();
        SpriteTest::TearDown();
    }

    // Spreads one word over the first and last of the key's four words and leaves the two between
    // at their default. Key(7, 70) has 7 in word 0, 0xFFFFFFF8 in word 3 and 70 as its second
    // part.
    static SpriteRenderDataKey Key(uint32_t word, int64_t id)
    {
        SpriteRenderDataKey key;
        key.first.data[0] = word;
        key.first.data[3] = ~word;
        key.second = id;
        return key;
    }
    // Puts x into the rectangle, the atlas offset and the UV transform, so entries made with
    // different x can be told apart. With x = 16 the rectangle is (16, 8, 16, 24), the atlas
    // offset (16, 3) and the transform (32, 16, 32, 12).
    static SpriteAtlasData Entry(Texture2D& texture, float x)
    {
        SpriteAtlasData data;
        data.texture = &texture;
        data.alphaTexture = &texture;
        data.textureRect = Rectf(x, 8, 16, 24);
        data.textureRectOffset = Vector2f(1, 2);
        data.atlasRectOffset = Vector2f(x, 3);
        data.uvTransform = Vector4f(32, x, 32, 12);
        data.downscaleMultiplier = 0.5f;
        data.settingsRaw = SpriteSettings::kPacked | SpriteSettings::kPackingModeRectangle;
        return data;
    }
    // Sets the key straight after creation, so the sprite can go to AddRenderData or
    // FindRenderData as it is.
    Sprite& KeyedSprite(Texture2D& texture, const SpriteRenderDataKey& key, const char* name)
    {
        Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f));
        sprite.SetRenderDataKey(key);
        sprite.SetName(name);
        return sprite;
    }
    // The converting reader stops after the last field, before the padding that follows it.
    static void ExpectSafeReadEnd(size_t end, size_t written)
    {
        // Accepts an end up to three bytes short of the written size: of 100 written bytes, 97 to
        // 100 pass and 96 fails.
        EXPECT_LE(end, written);
        EXPECT_GT(end + 4, written);
    }
    static void ExpectEntry(const SpriteAtlasData* data, const SpriteAtlasData& expected)
    {
        // A null entry ends this helper before the reads below, but the calling test goes on.
        ASSERT_NE(data, nullptr);
        // The references are compared by instance ID, which is what identifies the texture after a
        // round trip.
        EXPECT_EQ(data->texture.GetInstanceID(), expected.texture.GetInstanceID());
        EXPECT_EQ(data->alphaTexture.GetInstanceID(), expected.alphaTexture.GetInstanceID());
        EXPECT_EQ(data->textureRect, expected.textureRect);
        EXPECT_EQ(data->textureRectOffset, expected.textureRectOffset);
        EXPECT_EQ(data->atlasRectOffset, expected.atlasRectOffset);
        EXPECT_EQ(data->uvTransform, expected.uvTransform);
        EXPECT_EQ(data->downscaleMultiplier, expected.downscaleMultiplier);
        EXPECT_EQ(data->settingsRaw, expected.settingsRaw);
    }
};

TEST_F(SpriteAtlasTest, AnAtlasAnswersTheEntryOfASpritesKeyAndOnlyOfThatKey)
{
    Texture2D& sheet = MakeSheet();
    Sprite& packed = KeyedSprite(sheet, Key(7, 70), "Packed");
    struct Case
    {
        SpriteRenderDataKey key;
        bool found;
    };
    // The misses differ from the stored key in one part each, first the id and then the word, and
    // the last is a default key. A lookup that compared just one part would fail here.
    const Case cases[] = {{Key(7, 70), true}, {Key(7, 71), false}, {Key(8, 70), false}, {SpriteRenderDataKey{}, false}};
    SpriteAtlas& atlas = MakeLoose<SpriteAtlas>();
    atlas.AddRenderData(packed, Entry(sheet, 4));
    for (const Case& c : cases)
    {
        // The probe is another sprite than the one added, so a hit shows that the key decides and
        // not the sprite's identity.
        Sprite& probe = KeyedSprite(sheet, c.key, "Probe");
        EXPECT_EQ(atlas.CanBindTo(probe), c.found) << c.key.first.data[0] << "/" << c.key.second;
        EXPECT_EQ(atlas.FindRenderData(probe) != nullptr, c.found);
    }
    EXPECT_EQ(SpriteRenderDataKeyHash()(Key(7, 70)), SpriteRenderDataKeyHash()(Key(7, 70)));
    // Unequal keys may share a hash in general; for this pair the test demands different ones, so
    // the id has to take part in the hash.
    EXPECT_NE(SpriteRenderDataKeyHash()(Key(7, 70)), SpriteRenderDataKeyHash()(Key(7, 71)));
}

TEST_F(SpriteAtlasTest, ABoundSpriteTakesItsAtlasEntryAndASpriteWithoutOneKeepsItsOwnData)
{
    Texture2D& sheet = MakeSheet();
    Texture2D& atlasTexture = MakeSheet();
    Sprite& inAtlas = KeyedSprite(sheet, Key(1, 10), "InAtlas");
    Sprite& notInAtlas = KeyedSprite(sheet, Key(2, 20), "NotInAtlas");
    SpriteAtlas& atlas = MakeLoose<SpriteAtlas>();
    // Uses a second texture, so data taken from the entry cannot be mistaken for the sprite's own.
    const SpriteAtlasData entry = Entry(atlasTexture, 16);
    atlas.AddRenderData(inAtlas, entry);

    // Brings the UVs and buffers up to date first, so that the dirty flags checked after the
    // binding can only come from the binding.
    inAtlas.GetRenderData().UpdateUVs(true, inAtlas.GetPivot(), inAtlas.GetRect());
    inAtlas.GetRenderData().UploadBuffers();
    inAtlas.BindToAtlas(atlas.GetInstanceID());
    EXPECT_EQ(inAtlas.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
    const SpriteRenderData& data = inAtlas.GetRenderData();
    EXPECT_EQ(data.texture.GetInstanceID(), atlasTexture.GetInstanceID());
    EXPECT_EQ(data.alphaTexture.GetInstanceID(), atlasTexture.GetInstanceID());
    EXPECT_EQ(data.textureRect, entry.textureRect);
    EXPECT_EQ(data.textureRectOffset, entry.textureRectOffset);
    EXPECT_EQ(data.atlasRectOffset, entry.atlasRectOffset);
    EXPECT_EQ(data.uvTransform, entry.uvTransform);
    EXPECT_EQ(data.downscaleMultiplier, entry.downscaleMultiplier);
    EXPECT_EQ(data.settingsRaw, entry.settingsRaw);
    EXPECT_TRUE(data.AreUVsDirty());
    EXPECT_TRUE(data.AreBuffersDirty());

    // Copied by value before the binding; a reference would change along with the render data and
    // the comparison would prove nothing.
    const Rectf ownRect = notInAtlas.GetRenderData().textureRect;
    notInAtlas.BindToAtlas(atlas.GetInstanceID());
    // The sprite is bound to the atlas even without an entry there; just its render data stays as
    // it was.
    EXPECT_EQ(notInAtlas.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
    EXPECT_EQ(notInAtlas.GetRenderData().texture.GetInstanceID(), sheet.GetInstanceID());
    EXPECT_EQ(notInAtlas.GetRenderData().textureRect, ownRect);
}

TEST_F(SpriteAtlasTest, StoredAtlasReadsBackThroughBothReadersAndTheFirstOfTwoEqualKeysWins)
{
    Texture2D& sheet = MakeSheet();
    Texture2D& alpha = MakeSheet();
    Sprite& first = KeyedSprite(sheet, Key(3, 30), "First");
    Sprite& second = KeyedSprite(sheet, Key(4, 40), "Second");
    SpriteAtlas& source = MakeLoose<SpriteAtlas>();
    source.SetName("Atlas");
    source.SetTag("ui");
    SpriteAtlasData firstEntry = Entry(sheet, 1);
    // Gives the alpha texture an identity of its own, so a reader that mixed up the two references
    // would be caught.
    firstEntry.alphaTexture = &alpha;
    const SpriteAtlasData secondEntry = Entry(sheet, 2);
    source.AddRenderData(first, firstEntry);
    source.AddRenderData(second, secondEntry);

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    // The tree describes the stored layout and is what the converting reader follows through the
    // same bytes.
    GenerateObjectTree(source, tree);
    SpriteAtlas& streamed = MakeLoose<SpriteAtlas>();
    // The direct reader must use up all the bytes, the padding at the end included.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    SpriteAtlas& converted = MakeLoose<SpriteAtlas>();
    ExpectSafeReadEnd(SafeReadObject(converted, tree, bytes), bytes.size());
    for (SpriteAtlas* read : {&streamed, &converted})
    {
        EXPECT_STREQ(read->GetName(), "Atlas");
        EXPECT_EQ(read->GetTag(), "ui");
        EXPECT_FALSE(read->IsVariant());
        // Stops the test on a wrong count, before the elements are indexed.
        ASSERT_EQ(read->GetPackedSprites().size(), 2u);
        EXPECT_EQ(read->GetPackedSprites()[0].GetInstanceID(), first.GetInstanceID());
        EXPECT_EQ(read->GetPackedSprites()[1].GetInstanceID(), second.GetInstanceID());
        ASSERT_EQ(read->GetPackedSpriteNames().size(), 2u);
        EXPECT_EQ(read->GetPackedSpriteNames()[1], "Second");
        EXPECT_EQ(read->GetRenderDataMap().size(), 2u);
        // The original sprites serve for the lookup, as they still carry the keys under which the
        // entries were stored.
        ExpectEntry(read->FindRenderData(first), firstEntry);
        ExpectEntry(read->FindRenderData(second), secondEntry);
    }

    // Each entry is its 24 key bytes and 80 data bytes, unpadded: giving the later entry the earlier
    // one's key leaves one entry, the one stored first.
    const SpriteRenderDataKey firstKey = Key(3, 30);
    const SpriteRenderDataKey secondKey = Key(4, 40);
    uint8_t firstBytes[24];
    uint8_t secondBytes[24];
    // Rebuilds a key as it is stored: 16 bytes of the four words, then 8 bytes of the id.
    std::memcpy(firstBytes, firstKey.first.data, 16);
    std::memcpy(firstBytes + 16, &firstKey.second, 8);
    std::memcpy(secondBytes, secondKey.first.data, 16);
    std::memcpy(secondBytes + 16, &secondKey.second, 8);
    uint8_t* begin = bytes.data();
    uint8_t* end = begin + bytes.size();
    // The map's order is not assumed, so both keys are searched for and their positions compared.
    uint8_t* at1 = std::search(begin, end, firstBytes, firstBytes + 24);
    uint8_t* at2 = std::search(begin, end, secondBytes, secondBytes + 24);
    ASSERT_NE(at1, end);
    ASSERT_NE(at2, end);
    // The two entries are neighbours, 24 + 80 = 104 bytes apart. The 80 are two references of 12
    // bytes each, then 16 + 8 + 8 + 16 for the rectangle and vectors and 4 + 4 for the multiplier
    // and settings.
    EXPECT_EQ(std::abs(at2 - at1), 104);
    uint8_t* later = std::max(at1, at2);
    const bool firstIsStoredFirst = at1 < at2;
    // Overwrites just the later key, with one of equal length, so the size of the buffer and the
    // tree remain valid for both readers.
    std::memcpy(later, firstIsStoredFirst ? firstBytes : secondBytes, 24);
    SpriteAtlas& duplicated = MakeLoose<SpriteAtlas>();
    EXPECT_EQ(ReadObject(duplicated, bytes), bytes.size());
    SpriteAtlas& duplicatedSafe = MakeLoose<SpriteAtlas>();
    ExpectSafeReadEnd(SafeReadObject(duplicatedSafe, tree, bytes), bytes.size());
    for (SpriteAtlas* read : {&duplicated, &duplicatedSafe})
    {
        EXPECT_EQ(read->GetRenderDataMap().size(), 1u);
        // Whichever sprite was stored first must keep its own entry; the later data must not
        // replace it.
        ExpectEntry(read->FindRenderData(firstIsStoredFirst ? first : second),
                    firstIsStoredFirst ? firstEntry : secondEntry);
    }
}

TEST_F(SpriteAtlasTest, StoredFieldsComeInTheirOrderWithTheirTypesAndEntriesWithTheirs)
{
    SpriteAtlas& atlas = MakeLoose<SpriteAtlas>();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(atlas, tree);
    struct Field
    {
        const char* name;
        const char* type;
        bool alignsAfter;
    };
    const Field kFields[] = {{"m_Name", "string", false},          {"m_PackedSprites", "vector", false},
                             {"m_PackedSpriteNamesToIndex", "vector", true}, {"m_RenderDataMap", "map", false},
                             {"m_Tag", "string", false},          {"m_IsVariant", "bool", true}};
    size_t index = 0;
    TypeTreeIterator map;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next(), ++index)
    {
        // Checked before the table is indexed, so a surplus field ends the test instead of reading
        // past the table.
        ASSERT_LT(index, std::size(kFields)) << "extra field " << child.Name();
        EXPECT_STREQ(child.Name(), kFields[index].name);
        EXPECT_STREQ(child.Type(), kFields[index].type) << kFields[index].name;
        EXPECT_EQ((child.GetNode().m_MetaFlag & kMetaAlignAfter) != 0, kFields[index].alignsAfter) << child.Name();
        // Keeps the map's position for the checks on the entry layout after the loop.
        if (std::string_view(child.Name()) == "m_RenderDataMap")
            map = child;
    }
    // The loop catches surplus fields; this count catches missing ones.
    EXPECT_EQ(index, std::size(kFields));
    ASSERT_FALSE(map.IsNull());
    const TypeTreeIterator pair = map.Children().Children().Next(); // "Array": "size", then "data"
    ASSERT_FALSE(pair.IsNull());
    EXPECT_STREQ(pair.Type(), "pair");
    // The pair's first child is the key and the next one the value. The key itself has two
    // children, the GUID and then the 64-bit id.
    const TypeTreeIterator key = pair.Children();
    EXPECT_STREQ(key.Children().Type(), "GUID");
    EXPECT_STREQ(key.Children().Next().Type(), "SInt64");
    const TypeTreeIterator value = key.Next();
    EXPECT_STREQ(value.Type(), "SpriteAtlasData");
    const char* const kEntry[][2] = {{"texture", "PPtr<Texture2D>"},    {"alphaTexture", "PPtr<Texture2D>"},
                                     {"textureRect", "Rectf"},          {"textureRectOffset", "Vector2f"},
                                     {"atlasRectOffset", "Vector2f"},   {"uvTransform", "Vector4f"},
                                     {"downscaleMultiplier", "float"}, {"settingsRaw", "unsigned int"}};
    size_t at = 0;
    for (TypeTreeIterator field = value.Children(); !field.IsNull(); field = field.Next(), ++at)
    {
        // The same guard as for the outer fields, for the parts of an entry.
        ASSERT_LT(at, std::size(kEntry)) << "extra entry field " << field.Name();
        EXPECT_STREQ(field.Name(), kEntry[at][0]);
        EXPECT_STREQ(field.Type(), kEntry[at][1]);
        if (std::string_view(field.Type()) == "Vector2f")
            EXPECT_EQ(field.GetNode().m_MetaFlag & 0x200000, 0x200000u) << field.Name();
        if (std::string_view(field.Type()) == "Rectf")
            EXPECT_EQ(field.GetNode().m_Version, 2) << field.Name();
    }
    EXPECT_EQ(at, std::size(kEntry));
}
} // namespace SpriteAtlasTestsLocal
