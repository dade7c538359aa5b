// The serialized-file reader: files of every accepted format version in both byte orders read back
// what the test-side writer wrote; damaged and hostile files fail with the reader's errors (naming
// the file) without reading outside the file; single objects are read with the plain or the
// converting reader.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/BuildVersion.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace SerializedFileTestsLocal
{
// The header's words are big-endian whatever the byte order of the rest, so the header patches
// below use this for all versions. The vector must already hold four bytes from `at` on.
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value >> 24);
    bytes[at + 1] = static_cast<uint8_t>(value >> 16);
    bytes[at + 2] = static_cast<uint8_t>(value >> 8);
    bytes[at + 3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

// The caller owns the asset and ends it with DestroySingleObject, as the class's destructor is
// protected.
FileTestAsset* NewAsset()
{
    return Object::Produce<FileTestAsset>();
}

// Version 1 is absent because the reader refuses it, and 20 is the highest it takes; MakeBadFiles
// covers 1 and 21 as failures.
const uint32_t kAcceptedVersions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
} // namespace SerializedFileTestsLocal

using namespace SerializedFileTestsLocal;

// Each round writes a file, opens it, checks the tables and then reads one object. The ASSERT
// lines end the whole test, since later lines index into the tables whose sizes they check.
TEST(SerializedFile, ReadsTablesAndObjectsWhenWrittenInEveryVersionAndByteOrder)
{
    TemporaryFolder folder;
    LogCapture log; // files read without the persistent manager report its absence once
    for (const uint32_t version : kAcceptedVersions)
    {
        for (const bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big-endian" : " little-endian"));
            // The gap between 2 and 9 gives HasObject an ID that is missing inside the range, and
            // makes the highest path ID differ from the object count.
            SerializedFileDescription description = AssetFile(version, bigEndian, {1, 2, 9});
            WriterExternal external;
            external.assetPath = "Assets/other";
            external.guid[0] = 0x01020304;
            external.guid[3] = 7;
            external.type = 3;
            external.pathName = "other.assets";
            description.externals.push_back(external);
            // The script table belongs to the format from version 11 on, so older files are
            // described without one.
            if (version >= 11)
                description.scriptTypes.push_back(WriterScriptReference{1, 0x123456789ll});
            // Both byte orders of a version use the same file name. The handle of the first round
            // is released at the end of its scope, before the second round overwrites the file.
            const std::string path = folder.Write("file" + std::to_string(version), WriteSerializedFile(description));

            OpenedFile opened(path);
            ASSERT_EQ(opened.result, kSerializedFileOK);
            SerializedFile& file = *opened.file;
            EXPECT_EQ(file.IsSwappingEndianness(), bigEndian);
            ASSERT_EQ(file.GetObjects().size(), 3u);
            EXPECT_EQ(file.GetHighestPathID(), 9);
            EXPECT_TRUE(file.HasObject(2));
            EXPECT_FALSE(file.HasObject(3));
            EXPECT_EQ(file.GetTypeOfObject(9), FileTestAsset::GetTypeStatic());
            ASSERT_EQ(file.GetExternalCount(), 1u);
            EXPECT_STREQ(file.GetExternal(0).pathName.c_str(), "other.assets");
            // Before version 5 only the path of an external is compared; its guid and type are
            // checked from 5 on.
            if (version >= 5)
            {
                EXPECT_EQ(file.GetExternal(0).guid[0], 0x01020304u);
                EXPECT_EQ(file.GetExternal(0).type, 3);
            }
            if (version >= 11)
            {
                ASSERT_EQ(file.GetScriptTypes().size(), 1u);
                // The local ID needs more than 32 bits on purpose. Versions 11 to 13 keep the low
                // 32 bits, so 0x123456789 comes back as 0x23456789, and from 14 on the full value
                // survives.
                EXPECT_EQ(file.GetScriptTypes()[0].localID, version >= 14 ? 0x123456789ll : 0x23456789ll);
            }

            FileTestAsset* asset = NewAsset();
            bool converted = false;
            file.ReadObject(9, 0, true, nullptr, &converted, *asset);
            // AssetFile stores 100 plus the path ID, so object 9 holds 109. The text carries the
            // ID as well, which exposes a read that starts at another object's data.
            EXPECT_EQ(asset->m_Value, 109);
            EXPECT_STREQ(asset->m_Text.c_str(), "asset9");
            EXPECT_TRUE(asset->IsPersistent());
            // Big-endian data goes through the converting reader, and so do version-3 trees, which
            // store no align flags; matching layouts do not.
            EXPECT_EQ(converted, bigEndian || version == 3);
            // Passing true as the third argument of ReadObject marked the asset persistent; the
            // mark is taken back before the asset is destroyed.
            asset->SetIsPersistent(false);
            DestroySingleObject(asset);
        }
    }
    // Checked once for all rounds: no read, plain or converting, may have ended at a position
    // other than the end of its object's data.
    EXPECT_FALSE(log.HasEntryContaining("Mismatched serialization"));
}

TEST(SerializedFile, FindsEveryObjectWhenTheTableIsNotInPathIDOrder)
{
    TemporaryFolder folder;
    LogCapture log;
    // The writer keeps this order in the table, so the reader meets 9, 2, 5, 1 and has to arrange
    // the entries itself.
    const std::vector<int64_t> listed = {9, 2, 5, 1};
    for (const uint32_t version : kAcceptedVersions)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const std::string path =
            folder.Write("unordered" + std::to_string(version), WriteSerializedFile(AssetFile(version, false, listed)));
        OpenedFile opened(path);
        ASSERT_EQ(opened.result, kSerializedFileOK);
        SerializedFile& file = *opened.file;
        ASSERT_EQ(file.GetObjects().size(), listed.size());
        // Strictly rising neighbours prove two things at once: the table is sorted, and no path ID
        // occurs twice.
        for (size_t i = 1; i < file.GetObjects().size(); ++i)
            EXPECT_LT(file.GetObjects()[i - 1].pathID, file.GetObjects()[i].pathID);
        EXPECT_EQ(file.GetHighestPathID(), 9);
        // Looks the objects up in the order of the file, not of the sorted table. The value check
        // shows that sorting moved each entry as a whole: an ID separated from its start position
        // would find another asset's value.
        for (const int64_t pathID : listed)
        {
            SCOPED_TRACE(testing::Message() << "path ID " << pathID);
            ASSERT_TRUE(file.HasObject(pathID));
            FileTestAsset* asset = NewAsset();
            file.ReadObject(pathID, 0, false, nullptr, nullptr, *asset);
            EXPECT_EQ(asset->m_Value, 100 + pathID);
            DestroySingleObject(asset);
        }
    }
    EXPECT_FALSE(log.HasEntryContaining("Invalid serialized file"));
}

TEST(SerializedFile, ReadsObjectsByAbsolutePositionWhenFileLiesInsideALargerStream)
{
    TemporaryFolder folder;
    // The filler is non-zero, so a header read from the start of the stream instead of byte 1000
    // cannot pass for zeros. The 50 bytes behind the file make its end differ from the end of the
    // stream.
    std::vector<uint8_t> bytes(1000, 0xEE);
    const std::vector<uint8_t> inner = WriteSerializedFile(AssetFile(17, false, {4}));
    bytes.insert(bytes.end(), inner.begin(), inner.end());
    bytes.resize(bytes.size() + 50, 0xEE);
    const std::string path = folder.Write("container", bytes);

    SerializedFile* file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
    // The last two arguments are the start and the end of the file within the stream, both
    // absolute. OpenedFile cannot be used because it fixes them to the whole stream, so the reader
    // is released by hand below.
    ASSERT_EQ(file->InitializeRead(core::string(path.c_str()), 7168, false, 0, 1000, 1000 + inner.size()),
              kSerializedFileOK);
    FileTestAsset* asset = NewAsset();
    file->ReadObject(4, 0, false, nullptr, nullptr, *asset);
    EXPECT_EQ(asset->m_Value, 104);
    DestroySingleObject(asset);
    file->Release();
}

// --- golden files: hand-assembled, so that a fault shared by the writer and the reader shows ---

namespace SerializedFileTestsLocal
{
// Version 8: data from the file's start, then the endianness byte and the metadata at the end;
// a recursive type tree; 32-bit path IDs; the reserved word after the types.
const std::vector<uint8_t> kGoldenVersion8 = {
    0x00, 0x00, 0x00, 0x75, 0x00, 0x00, 0x00, 0x8D, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, // header
    0x00, 0x00, 0x00, 0x00,                                                                         // (reserved)
    0x2A, 0x00, 0x00, 0x00,                                                       // object data at 20
    0x00,                                                                         // endianness
    '1', '.', '0', 0x00, 0x09, 0x00, 0x00, 0x00,                                  // version text, platform
    0x01, 0x00, 0x00, 0x00,                                                       // one type
    0xE1, 0x79, 0x00, 0x00,                                                       // class 31201
    'X', 0x00, 'B', 'a', 's', 'e', 0x00,                                          // root: type, name
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,       // size 4, index 0, not array
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,       // version 1, flags, no child
    0x00, 0x00, 0x00, 0x00,                                                       // reserved word
    0x01, 0x00, 0x00, 0x00,                                                       // one object
    0x01, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,       // path 1, start 20, size 4
    0xE1, 0x79, 0x00, 0x00, 0xE1, 0x79, 0x00, 0x00,                               // type ID, class, reserved
    0x01, 0x00, 0x00, 0x00, 'a', 0x00,                                            // one external, asset path
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // guid
    0x03, 0x00, 0x00, 0x00, 'o', 't', 'h', 'e', 'r', '.', 'a', 's', 's', 'e', 't', 's', 0x00, // type, path
    'u', 0x00};                                                                   // user information

// Version 17, no type trees (the version text's second line "2" passes the version check): 64-bit
// path IDs, the type index in the object entry, a script reference, one external.
const std::vector<uint8_t> kGoldenVersion17 = {
    0x00, 0x00, 0x00, 0x6A, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x80, // header
    0x00, 0x00, 0x00, 0x00,                                                       // little-endian
    'g', '\n', '2', 0x00, 0x09, 0x00, 0x00, 0x00, 0x00,                           // text, platform, no trees
    0x01, 0x00, 0x00, 0x00,                                                       // one type
    0xE1, 0x79, 0x00, 0x00, 0x00, 0xFF, 0xFF,                                     // class, not stripped, no script
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, // hash
    0x01, 0x00, 0x00, 0x00,                                                       // one object
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                               // path 5
    0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,       // start 0, size 4, type 0
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                               // one script: file 1
    0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                               // local ID 11
    0x01, 0x00, 0x00, 0x00, 0x00,                                                 // one external, no asset path
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // guid
    0x00, 0x00, 0x00, 0x00, 'l', 'i', 'b', 0x00,                                  // type 0, path
    0x00,                                                                         // user information
    0x00, 0x00,                                                                   // padding to 128
    0x07, 0x00, 0x00, 0x00};                                                      // object data

// Version 20, big-endian: a blob tree of one 32-byte node naming common strings, a reference type.
const std::vector<uint8_t> kGoldenVersion20 = {
    0x00, 0x00, 0x00, 0x9C, 0x00, 0x00, 0x00, 0xB4, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0xB0, // header
    0x01, 0x00, 0x00, 0x00,                                                       // big-endian
    '1', '.', '0', 0x00, 0x00, 0x00, 0x00, 0x09, 0x01,                            // text, platform, trees
    0x00, 0x00, 0x00, 0x01,                                                       // one type
    0x00, 0x00, 0x79, 0xE1, 0x00, 0xFF, 0xFF,                                     // class, not stripped, no script
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, // hash
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,                               // one node, no strings
    0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0xDE, 0x80, 0x00, 0x00, 0x37,       // v1, "int", "Base"
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,       // size 4, index 0, flags
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                               // last word
    0x00, 0x00, 0x00, 0x01,                                                       // one object
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,                               // path 2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,       // start 0, size 4, type 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                               // no scripts, no externals
    0x00, 0x00, 0x00, 0x01,                                                       // one reference type
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,                                     // class -1, script index 0
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, // script ID
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // hash
    0x00, 0x00, 0x00, 0x00,                                                       // empty tree
    0x00,                                                                         // user information
    0x00, 0x00, 0x00, 0x2A};                                                      // object data at 176

// Makes the tree that the golden files spell out by hand: a single 4-byte node named "Base". A new
// tree already has its root as node 0, so no node is added.
TypeTree OneNodeTree(const char* type, uint32_t version)
{
    TypeTree tree(kMemTypeTree);
    TypeTreeData& data = tree.GetData();
    TypeTreeNode& root = data.m_Nodes[0];
    TypeTree_SetNodeTypeName(data, root, type);
    TypeTree_SetNodeName(data, root, "Base");
    root.m_ByteSize = 4;
    root.m_Index = 0;
    return tree;
}
} // namespace SerializedFileTestsLocal

// The expected numbers come from the byte tables above, not from the writer. Each block has its
// own scope, so a reader is released before the next file is opened.
TEST(SerializedFile, ReadsHandAssembledFilesOfEachHeaderAndMetadataLayout)
{
    TemporaryFolder folder;
    LogCapture log;
    {
        OpenedFile opened(folder.Write("golden8", kGoldenVersion8));
        ASSERT_EQ(opened.result, kSerializedFileOK);
        const SerializedFile& file = *opened.file;
        EXPECT_STREQ(file.GetEngineVersion().c_str(), "1.0");
        ASSERT_EQ(file.GetObjects().size(), 1u);
        EXPECT_EQ(file.GetObjects()[0].pathID, 1);
        // In this layout the data sits at the front and the stored start 0x14 counts from the
        // beginning of the file, so 20 comes back unchanged.
        EXPECT_EQ(file.GetObjects()[0].byteStart, 20u);
        EXPECT_EQ(file.GetObjects()[0].byteSize, 4u);
        ASSERT_NE(file.GetTypes()[0].typeTree, nullptr);
        EXPECT_STREQ(file.GetTypes()[0].typeTree->Root().Type(), "X");
        EXPECT_EQ(file.GetTypes()[0].typeTree->Root().GetNode().m_ByteSize, 4);
        EXPECT_STREQ(file.GetExternal(0).pathName.c_str(), "other.assets");
        EXPECT_EQ(file.GetExternal(0).guid[0], 1u);
        EXPECT_EQ(file.GetExternal(0).type, 3);
    }
    {
        OpenedFile opened(folder.Write("golden17", kGoldenVersion17));
        ASSERT_EQ(opened.result, kSerializedFileOK);
        const SerializedFile& file = *opened.file;
        EXPECT_FALSE(file.IsTypeTreeEnabled());
        // The type hash is stored as four 32-bit words in the file's byte order: 1, 2, 3 and 4
        // here.
        EXPECT_EQ(file.GetTypes()[0].typeHash[3], 4u);
        ASSERT_EQ(file.GetObjects().size(), 1u);
        EXPECT_EQ(file.GetObjects()[0].pathID, 5);
        // The entry stores start 0, relative to the data offset 0x80 in the header; the reader
        // reports the absolute position, 0 + 128.
        EXPECT_EQ(file.GetObjects()[0].byteStart, 128u);
        EXPECT_EQ(file.GetScriptTypes()[0].localID, 11);
        EXPECT_EQ(file.GetExternal(0).guid[2], 14u);
        EXPECT_STREQ(file.GetExternal(0).pathName.c_str(), "lib");
        FileTestAsset* asset = NewAsset();
        // A stored layout that is not the class's own: read by name, so the field keeps its value.
        asset->m_Value = -1;
        opened.file->ReadObject(5, 0, false, nullptr, nullptr, *asset);
        DestroySingleObject(asset);
    }
    {
        OpenedFile opened(folder.Write("golden20", kGoldenVersion20));
        ASSERT_EQ(opened.result, kSerializedFileOK);
        const SerializedFile& file = *opened.file;
        EXPECT_TRUE(file.IsSwappingEndianness());
        // The last hash word is stored as 00 00 00 09. Read without swapping it would be
        // 150994944, so this shows that the metadata is swapped and not just the object data.
        EXPECT_EQ(file.GetTypes()[0].typeHash[3], 9u);
        const TypeTreeNode& node = file.GetTypes()[0].typeTree->Root().GetNode();
        // The file brings no strings of its own for this tree, so the name has to come from the
        // common strings.
        EXPECT_STREQ(file.GetTypes()[0].typeTree->Root().Type(), "int");
        EXPECT_EQ(node.m_ByteSize, 4);
        ASSERT_EQ(file.GetRefTypes().size(), 1u);
        // Class -1 has no engine class behind it. The record is still kept, with a null type and
        // its script ID.
        EXPECT_EQ(file.GetRefTypes()[0].type, nullptr);
        EXPECT_EQ(file.GetRefTypes()[0].scriptID[1], 2u);
        // Stored start 0 plus the header's data offset 0xB0 gives 176.
        EXPECT_EQ(file.GetObjects()[0].byteStart, 176u);
    }
}

// Compares whole files byte for byte, so padding, reserved words and the sizes in the header have
// to match too. Together with the test above it checks reader and writer each against the
// hand-made bytes.
TEST(SerializedFile, WriterReproducesHandAssembledFiles)
{
    const TypeTree tree8 = OneNodeTree("X", 8);
    SerializedFileDescription v8;
    v8.version = 8;
    v8.engineVersion = "1.0";
    WriterTypeRecord type8;
    type8.classID = kFileTestAssetClassID;
    type8.tree = &tree8;
    v8.types.push_back(type8);
    WriterObject object8;
    object8.pathID = 1;
    // Version 8 identifies the type by class ID, so the ID goes into both fields; the entry for
    // version 17 below relies on type index 0 instead.
    object8.typeID = kFileTestAssetClassID;
    object8.classID = static_cast<int16_t>(kFileTestAssetClassID);
    object8.data = {0x2A, 0, 0, 0};
    v8.objects.push_back(object8);
    WriterExternal external8;
    external8.assetPath = "a";
    external8.guid[0] = 1;
    external8.type = 3;
    external8.pathName = "other.assets";
    v8.externals.push_back(external8);
    v8.userInformation = "u";
    EXPECT_EQ(WriteSerializedFile(v8), kGoldenVersion8);

    SerializedFileDescription v17;
    v17.version = 17;
    // The line break is part of the version text: its second line is what lets a file without type
    // trees open.
    v17.engineVersion = "g\n2";
    v17.typeTreeEnabled = false;
    WriterTypeRecord type17;
    type17.classID = kFileTestAssetClassID;
    const uint32_t hash[4] = {1, 2, 3, 4};
    std::memcpy(type17.typeHash, hash, sizeof(hash));
    v17.types.push_back(type17);
    WriterObject object17;
    object17.pathID = 5;
    object17.data = {0x07, 0, 0, 0};
    v17.objects.push_back(object17);
    v17.scriptTypes.push_back(WriterScriptReference{1, 11});
    WriterExternal external17;
    external17.guid[2] = 14;
    external17.pathName = "lib";
    v17.externals.push_back(external17);
    EXPECT_EQ(WriteSerializedFile(v17), kGoldenVersion17);

    const TypeTree tree20 = OneNodeTree("int", 20);
    SerializedFileDescription v20;
    v20.version = 20;
    v20.bigEndian = true;
    v20.engineVersion = "1.0";
    WriterTypeRecord type20;
    type20.classID = kFileTestAssetClassID;
    // Given as a number and written in the file's byte order, so it becomes 00 00 00 09 here.
    type20.typeHash[3] = 9;
    type20.tree = &tree20;
    v20.types.push_back(type20);
    WriterObject object20;
    object20.pathID = 2;
    // Object data is copied as it stands, so the test itself has to supply it in the file's byte
    // order. The same 42 is 2A 00 00 00 in the version 8 file above.
    object20.data = {0, 0, 0, 0x2A};
    v20.objects.push_back(object20);
    WriterTypeRecord refType;
    // Mirrors the reference type of the golden file: no engine class, script index 0, and a script
    // ID of four words that the file stores big-endian.
    refType.classID = -1;
    refType.scriptTypeIndex = 0;
    const uint32_t scriptID[4] = {1, 2, 3, 4};
    std::memcpy(refType.scriptID, scriptID, sizeof(scriptID));
    v20.refTypes.push_back(refType);
    EXPECT_EQ(WriteSerializedFile(v20), kGoldenVersion20);
}

// --- damaged and hostile files ---

namespace SerializedFileTestsLocal
{
// One row of the table of refused files: the bytes to open, the result code expected from the
// reader, and the extra log text, if there is one.
struct BadFileCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t result;
    std::string message; // besides the result's own message (empty: none; "%s" stands for the file's path)
};

// Works on its own copy, so the same golden file can serve many cases. Bytes that would fall past
// the end are dropped and the length never changes: four bytes at 29 replace 29 to 32 and nothing
// else.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with)
{
    for (size_t i = 0; i < with.size() && at + i < bytes.size(); ++i)
        bytes[at + i] = with[i];
    return bytes;
}

// The header words patched here lie at 0 (metadata size), 4 (file size), 8 (version) and 12 (data
// offset). The version 17 golden file has 106, 132, 17 and 128 there.
std::vector<uint8_t> WithHeaderWord(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    PutBigEndian32(bytes, at, value);
    return bytes;
}

// A recursive tree (version 9) nested `depth` levels below its root.
TypeTree NestedTree(int depth)
{
    TypeTree tree(kMemTypeTree);
    TypeTreeData& data = tree.GetData();
    TypeTree_SetNodeTypeName(data, data.m_Nodes[0], "Nest");
    TypeTree_SetNodeName(data, data.m_Nodes[0], "Base");
    // Each pass hangs a new node below the one just added, giving a chain. The parent is
    // remembered as an index and the node is looked up again after each addition, so growth of the
    // node array does not matter. Depth 0 leaves the root alone.
    size_t parent = 0;
    for (int level = 1; level <= depth; ++level)
    {
        parent = TypeTree_AddChildNode(data, parent);
        TypeTree_SetNodeTypeName(data, data.m_Nodes[parent], "Nest");
        TypeTree_SetNodeName(data, data.m_Nodes[parent], "child");
    }
    return tree;
}

// Most rows start from a file that opens and change one detail, so the failure can be traced to
// that detail. When adding a row, keep the rest of the file consistent, or an earlier check may
// refuse it for another reason.
std::vector<BadFileCase> MakeBadFiles()
{
    std::vector<BadFileCase> cases;
    // Holds two assets and a type tree, and its layout depends on the writer. Rows that patch a
    // field in the metadata use the golden file instead, because its positions are fixed.
    const std::vector<uint8_t> v17 = WriteSerializedFile(AssetFile(17, false, {1, 2}));
    const std::vector<uint8_t> v17Golden = kGoldenVersion17;
    cases.push_back({"version 1", WithHeaderWord(v17, 8, 1), kSerializedFileInvalid, ""});
    // Files that are too new have a result of their own, so the test below also expects a
    // different log text for this row.
    cases.push_back({"version 21", WithHeaderWord(v17, 8, 21), kSerializedFileNewerVersion, ""});
    // Byte 16 follows the four header words and takes 0 for little-endian or 1 for big-endian.
    cases.push_back({"endianness byte 2", Patched(v17, 16, {2}), kSerializedFileInvalid, ""});
    // A file cut short (as a full disk leaves one) says so, before the reader's own error.
    cases.push_back({"19 bytes", std::vector<uint8_t>(v17.begin(), v17.begin() + 19), kSerializedFileInvalid,
                     "'%s' is cut short: 19 bytes, fewer than the 20 of its header"});
    // Metadata as long as the whole file cannot fit, because it begins only after the 20-byte
    // header.
    cases.push_back({"metadata size past the file", WithHeaderWord(v17, 0, static_cast<uint32_t>(v17.size())),
                     kSerializedFileInvalid, ""});
    // The remaining words agree with each other: 36 bytes in the file, version 20, data offset 32.
    // That leaves the metadata size of 0 as the reason for the refusal.
    std::vector<uint8_t> emptyMetadata(36, 0);
    PutBigEndian32(emptyMetadata, 4, 36);
    PutBigEndian32(emptyMetadata, 8, 20);
    PutBigEndian32(emptyMetadata, 12, 32);
    cases.push_back({"empty metadata", emptyMetadata, kSerializedFileInvalid, ""});
    // In 32 bits, 0xFFFFFFFF plus the 20 bytes of the header wraps to 19, which would look like a
    // position inside the file.
    cases.push_back({"metadata size all ones", WithHeaderWord(v17, 0, 0xFFFFFFFFu), kSerializedFileInvalid, ""});
    // The header still states the full size while three bytes are missing, and the message has to
    // name both numbers.
    const std::string cut = "'%s' is cut short: its header gives " + std::to_string(v17.size()) + " bytes, it holds " +
                            std::to_string(v17.size() - 3);
    cases.push_back({"file shorter than its header says",
                     std::vector<uint8_t>(v17.begin(), v17.end() - 3), kSerializedFileInvalid, cut});
    // The true size is 0x6A. One byte less cuts off the end of the user information; one byte
    // more, in the next row, leaves a padding byte that no field claims.
    cases.push_back({"metadata shorter than declared", WithHeaderWord(v17Golden, 0, 0x69), kSerializedFileInvalid,
                     ""});
    cases.push_back({"bytes left after the metadata", WithHeaderWord(v17Golden, 0, 0x6B), kSerializedFileInvalid,
                     ""});
    // Golden 17: type count at 29, object count at 56, object start at 68, type index at 76, the
    // external path's NUL at 124.
    cases.push_back({"negative type count", Patched(v17Golden, 29, {0xFF, 0xFF, 0xFF, 0xFF}), kSerializedFileInvalid,
                     ""});
    // Little-endian for 2147483647, far more entries than a file of 132 bytes can hold. The next
    // row reads as -2.
    cases.push_back({"huge object count", Patched(v17Golden, 56, {0xFF, 0xFF, 0xFF, 0x7F}), kSerializedFileInvalid,
                     ""});
    cases.push_back({"negative object count", Patched(v17Golden, 56, {0xFE, 0xFF, 0xFF, 0xFF}),
                     kSerializedFileInvalid, ""});
    // The data begins at 128, so start 5 leads to 133, already behind the 132 bytes of the file.
    cases.push_back({"object past the file", Patched(v17Golden, 68, {0x05, 0x00, 0x00, 0x00}),
                     kSerializedFileInvalid, ""});
    // Added in 32 bits, 0xFFFFFFFF + 128 wraps to 127, and 127 + 4 still lies within the 132
    // bytes. A check with a wrapping sum would therefore accept this entry.
    cases.push_back({"object start overflowing 32 bits", Patched(v17Golden, 68, {0xFF, 0xFF, 0xFF, 0xFF}),
                     kSerializedFileInvalid, ""});
    // The file has one type, so 0 is the last valid index and 1 is the first one past it.
    cases.push_back({"type index past the types", Patched(v17Golden, 76, {0x01}), kSerializedFileInvalid, ""});
    // Two bytes are needed: 124 ends the path and 125 is the NUL of the empty user information.
    // With both replaced, no NUL is left before the metadata ends at 126.
    cases.push_back({"external path without its NUL",
                     Patched(v17Golden, 124, {'x', 'x'}), kSerializedFileInvalid, ""});
    // Byte 29 is the low byte of the platform in the version 8 file, after the header, 4 data
    // bytes, the endianness byte and the text "1.0" with its NUL.
    cases.push_back({"build target 13", Patched(kGoldenVersion8, 29, {0x0D}), kSerializedFileInvalid,
                     "File's Build target is: 13"});

    SerializedFileDescription v15 = AssetFile(15, false, {});
    v15.types.clear();
    cases.push_back({"no types in version 15", WriteSerializedFile(v15), kSerializedFileInvalid,
                     "Unable to load type information from this file."});

    // Without type trees the version text has to be accepted, and this one neither matches the
    // engine nor has a second line. The same kind of file opens when it is read as builtin
    // resources, in a later test.
    SerializedFileDescription otherEngine = AssetFile(17, false, {1});
    otherEngine.typeTreeEnabled = false;
    otherEngine.engineVersion = "9.9.9f9";
    cases.push_back({"other engine without type trees", WriteSerializedFile(otherEngine), kSerializedFileInvalid,
                     "Invalid serialized file version."});

    SerializedFileDescription strippedMismatch = AssetFile(16, false, {1, 2});
    // Both objects share the file's single type, and only the second one is marked.
    strippedMismatch.objects[1].stripped = true;
    cases.push_back({"stripped flag differing within a type", WriteSerializedFile(strippedMismatch),
                     kSerializedFileInvalid, "Invalid serialized file. File:"});

    // Out of order, so the two entries meet only once the table is sorted.
    cases.push_back({"one path ID listed twice", WriteSerializedFile(AssetFile(17, false, {3, 1, 3})),
                     kSerializedFileInvalid, "Invalid serialized file: path ID 3 is listed twice. File:"});

    // The description stores a pointer to this tree, so the tree has to live at least until the
    // file is written. Depth 50 is the first refused depth; the next test opens one with 49.
    static const TypeTree deepest = NestedTree(50);
    SerializedFileDescription deep = AssetFile(9, false, {1});
    deep.types[0].tree = &deepest;
    cases.push_back({"type tree nested 50 levels", WriteSerializedFile(deep), kSerializedFileInvalid,
                     "Fatal error while reading file. Header is invalid!"});
    return cases;
}
} // namespace SerializedFileTestsLocal

TEST(SerializedFile, RefusesDamagedFilesWithTheReaderErrorsNamingTheFile)
{
    TemporaryFolder folder;
    const std::vector<BadFileCase> cases = MakeBadFiles();
    // The index goes into the file name, so each row has its own path and a log entry can be
    // matched to the row that caused it.
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const BadFileCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("bad" + std::to_string(i), c.bytes);
        // Created anew for each row and before the file is opened: the reader logs while it opens,
        // and entries from an earlier row must not satisfy this one.
        LogCapture log;
        OpenedFile opened(path);
        EXPECT_EQ(opened.result, c.result);
        // Each failure has to log a general text with the path, and the result code decides which
        // of two it is. The row's own message is checked in addition.
        const std::string expected = c.result == kSerializedFileNewerVersion
                                         ? "Failed to load '" + path + "' because it was serialized with a newer"
                                         : "Unknown error occurred while loading '" + path + "'.";
        EXPECT_TRUE(log.HasEntryContaining(expected.c_str()));
        std::string message = c.message;
        // The path is known only after the file is written, so the table holds a placeholder. The
        // first "%s" is replaced; rows without one are compared as they are.
        if (const size_t at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, path);
        if (!message.empty())
        {
            EXPECT_TRUE(log.HasEntryContaining(message.c_str())) << message;
        }
    }
    // Files opened after the failures are unaffected.
    OpenedFile good(folder.Write("good", WriteSerializedFile(AssetFile(20, false, {1}))));
    EXPECT_EQ(good.result, kSerializedFileOK);
}

TEST(SerializedFile, AcceptsNestingJustBelowTheLimitAndVersionTextWithSecondLine)
{
    TemporaryFolder folder;
    // Has to outlive the writing below, since the description only points to it. One level more is
    // the refused depth in MakeBadFiles.
    const TypeTree nested = NestedTree(49);
    SerializedFileDescription deep = AssetFile(9, false, {1});
    deep.types[0].tree = &nested;
    OpenedFile deepFile(folder.Write("deep", WriteSerializedFile(deep)));
    EXPECT_EQ(deepFile.result, kSerializedFileOK);

    struct Case
    {
        const char* engineVersion;
        int32_t result;
    };
    // The first lines are equal and name no engine, so the different results come from the second
    // line alone: 2 is accepted, 3 is not.
    const Case cases[] = {{"anything\n2", kSerializedFileOK}, {"anything\n3", kSerializedFileInvalid}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.engineVersion);
        SerializedFileDescription description = AssetFile(17, false, {1});
        description.typeTreeEnabled = false;
        description.engineVersion = c.engineVersion;
        LogCapture log;
        OpenedFile opened(folder.Write("text", WriteSerializedFile(description)));
        EXPECT_EQ(opened.result, c.result);
    }
    SerializedFileDescription own = AssetFile(17, false, {1}); // the writer's default: this engine's text
    own.typeTreeEnabled = false;
    OpenedFile ownFile(folder.Write("own", WriteSerializedFile(own)));
    EXPECT_EQ(ownFile.result, kSerializedFileOK);
}

// Checks both sides of the size limit: 4294967295 bytes, the largest 32-bit number, is refused as
// too large, and one byte less goes on to the header check.
TEST(SerializedFile, ReportsTooLargeWhenStreamReachesFourGigabytes)
{
    TemporaryFolder folder;
    struct Case
    {
        off_t size;
        int32_t result;
    };
    // A sparse file: the size is all that is read before the refusal.
    const Case cases[] = {{4294967295ll, kSerializedFileTooLarge}, {4294967294ll, kSerializedFileInvalid}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string path = folder.Path("huge");
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Extends the empty file to the wanted size without writing data, so the content reads as
        // zeros and takes hardly any disk space.
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        close(fd);
        LogCapture log;
        OpenedFile opened(path);
        // The smaller file is all zeros and so not a valid serialized file. Its different result
        // shows that it got past the size check.
        EXPECT_EQ(opened.result, c.result);
        if (c.result == kSerializedFileTooLarge)
        {
            EXPECT_TRUE(log.HasEntryContaining("(4294967295 bytes) exceeds maximum. File name: '"));
        }
    }
}

TEST(SerializedFile, LoadsFileOfAnotherEngineAndHidesObjectsWhenOpenedAsBuiltinResources)
{
    TemporaryFolder folder;
    SerializedFileDescription description = AssetFile(17, false, {3});
    description.typeTreeEnabled = false;
    description.engineVersion = "9.9.9f9";
    // The version text is one that MakeBadFiles expects to be refused; the option passed here is
    // what lets the file open.
    OpenedFile opened(folder.Write("builtin", WriteSerializedFile(description)), kSerializedFileBuiltinResources);
    ASSERT_EQ(opened.result, kSerializedFileOK);
    LogCapture log;
    FileTestAsset* asset = NewAsset();
    opened.file->ReadObject(3, 0, false, nullptr, nullptr, *asset);
    EXPECT_EQ(asset->m_Value, 103);
    // The reader sets the six lowest hide flags itself; the test's file description asks for none.
    EXPECT_EQ(asset->GetHideFlags(), 0x3Fu);
    DestroySingleObject(asset);
}

// Covers object data that does not match its layout. The file opens in all these cases, because
// its table is consistent; the difference shows only when an object is read.
TEST(SerializedFile, ReadsObjectsOfEmptyMismatchedAndUnconvertibleData)
{
    TemporaryFolder folder;
    SerializedFileDescription description = AssetFile(17, false, {1, 2, 3});
    description.objects[0].data.clear();          // only Reset runs
    description.objects[1].data.resize(description.objects[1].data.size() + 4, 0); // 4 bytes unread
    description.objects[2].data.resize(description.objects[2].data.size() - 4);    // fields run past the end
    OpenedFile opened(folder.Write("odd", WriteSerializedFile(description)));
    ASSERT_EQ(opened.result, kSerializedFileOK);

    FileTestAsset* empty = NewAsset();
    opened.file->ReadObject(1, 0, false, nullptr, nullptr, *empty);
    EXPECT_TRUE(empty->m_WasReset);
    // With no data to read, the field still has the value from its declaration, whereas a normal
    // read would have given 101.
    EXPECT_EQ(empty->m_Value, 0);
    DestroySingleObject(empty);

    LogCapture log;
    FileTestAsset* longer = NewAsset();
    opened.file->ReadObject(2, 0, false, nullptr, nullptr, *longer);
    // Surplus bytes are reported, but the fields that were read are kept.
    EXPECT_EQ(longer->m_Value, 102);
    // The text "asset2" makes 28 bytes of real data, and the four added above bring the object to
    // 32.
    EXPECT_TRUE(log.HasEntryContaining("Mismatched serialization in the builtin class 'FileTestAsset'. (Read 28 bytes "
                                       "but expected 32 bytes)"));
    DestroySingleObject(longer);

    FileTestAsset* shorter = NewAsset();
    opened.file->ReadObject(3, 0, false, nullptr, nullptr, *shorter);
    // Cutting 4 of the 28 bytes leaves 24, which ends in the middle of the 8-byte path ID of the
    // reference.
    EXPECT_TRUE(log.HasEntryContaining("Mismatched serialization in the builtin class 'FileTestAsset'. (Tried to read "
                                       "past the end of its 24 bytes)"));
    DestroySingleObject(shorter);

    // Big-endian without stored layouts: nothing can be converted, so the object stays as created.
    SerializedFileDescription bigEndian = AssetFile(17, true, {4});
    bigEndian.typeTreeEnabled = false;
    // The second line "2" gets the file past the version check although it has no type trees, so
    // the test reaches the reading of the object.
    bigEndian.engineVersion = "x\n2";
    OpenedFile big(folder.Write("big", WriteSerializedFile(bigEndian)));
    ASSERT_EQ(big.result, kSerializedFileOK);
    FileTestAsset* untouched = NewAsset();
    // Differs from the default 0 and from the stored 104, so the final check would notice both a
    // reset and a read.
    untouched->m_Value = 55;
    big.file->ReadObject(4, 0, false, nullptr, nullptr, *untouched);
    EXPECT_EQ(untouched->m_Value, 55);
    DestroySingleObject(untouched);
}

TEST(SerializedFile, ReadsReplacedClassAsItsNewClassWithTheStoredLayout)
{
    TemporaryFolder folder;
    SerializedFileDescription description = AssetFile(17, false, {1});
    // Version 17 objects refer to their type by index, so changing the ID in this one record turns
    // the whole file into one written under the former class ID.
    description.types[0].classID = kFormerAssetClassID;
    description.types[0].typeHash[0] = 0x5EED; // a record with a hash hands its layout to the new one
    // The table has to be filled before the file is opened, because the types are resolved while
    // the metadata is read. It is shared state, hence the clearing at the end.
    FormerClassIDTable_Build();
    OpenedFile opened(folder.Write("former", WriteSerializedFile(description)));
    ASSERT_EQ(opened.result, kSerializedFileOK);
    EXPECT_EQ(opened.file->GetTypeOfObject(1), FileTestRenamedAsset::GetTypeStatic());
    // Goes through the object's own type index instead of assuming record 0, as the new class may
    // have a record of its own.
    const SerializedTypeRecord& record = opened.file->GetTypes()[opened.file->GetObjects()[0].typeIndex];
    ASSERT_NE(record.typeTree, nullptr);
    // The root still carries the old name, which proves that the layout came from the file and was
    // not generated from the new class.
    EXPECT_STREQ(record.typeTree->Root().Type(), "FileTestAsset");
    FormerClassIDTable_Clear();
}

namespace SerializedFileTestsLocal
{
// A behaviour tree of old files: the root's children with their byte sizes, "m_Script" among them.
TypeTree BehaviourTree(const std::vector<std::pair<const char*, int32_t>>& fields)
{
    TypeTree tree(kMemTypeTree);
    TypeTreeData& data = tree.GetData();
    TypeTree_SetNodeTypeName(data, data.m_Nodes[0], "MonoBehaviour");
    TypeTree_SetNodeName(data, data.m_Nodes[0], "Base");
    for (const auto& field : fields)
    {
        const size_t child = TypeTree_AddChildNode(data, 0);
        TypeTree_SetNodeTypeName(data, data.m_Nodes[child], field.second == -1 ? "string" : "int");
        TypeTree_SetNodeName(data, data.m_Nodes[child], field.first);
        data.m_Nodes[child].m_ByteSize = field.second;
        // A one-byte m_Flag is followed by padding, so the field behind it starts at 4 and not at
        // 1. This matches the Align call in OldBehaviourFile.
        data.m_Nodes[child].m_MetaFlag = std::strcmp(field.first, "m_Flag") == 0 ? kMetaAlignAfter : 0;
    }
    return tree;
}

// Writes one behaviour per pair of file index and local ID, with path IDs counting from 1. Version
// 10 has no script table, so the references exist only inside the objects' data.
SerializedFileDescription OldBehaviourFile(const TypeTree& tree, const std::vector<std::pair<int32_t, int32_t>>& scripts)
{
    SerializedFileDescription file;
    file.version = 10;
    file.engineVersion = "old";
    WriterTypeRecord type;
    type.classID = kScriptBackedClassID;
    type.tree = &tree;
    file.types.push_back(type);
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        WriterObject object;
        object.pathID = static_cast<int64_t>(i + 1);
        object.typeID = kScriptBackedClassID;
        object.classID = kScriptBackedClassID;
        ObjectDataWriter data;
        // Gives 12 bytes: the flag at 0, padding up to 4, the file index at 4 and the local ID,
        // still 32 bits wide in this version, at 8.
        data.Write<uint8_t>(1).Align().Write<int32_t>(scripts[i].first).Write<int32_t>(scripts[i].second);
        object.data = data.Take();
        file.objects.push_back(object);
    }
    return file;
}
} // namespace SerializedFileTestsLocal

TEST(SerializedFile, TakesScriptReferencesOfOldBehavioursFromTheirDataWhenFieldsBeforeHaveFixedSizes)
{
    TemporaryFolder folder;
    const TypeTree fixed = BehaviourTree({{"m_Flag", 1}, {"m_Script", 12}});
    // The first two behaviours share the reference 1/40, and the third has 0/7, so three objects
    // must lead to two entries. The reader finds each reference at byte 4, adding up the sizes and
    // alignment of the fields before m_Script.
    OpenedFile opened(folder.Write("old", WriteSerializedFile(OldBehaviourFile(fixed, {{1, 40}, {1, 40}, {0, 7}}))));
    ASSERT_EQ(opened.result, kSerializedFileOK);
    const dynamic_array<SerializedScriptReference>& scripts = opened.file->GetScriptTypes();
    ASSERT_EQ(scripts.size(), 2u) << "one entry per distinct reference";
    // Entries stand in the order in which the objects first use them, not sorted by file index.
    EXPECT_EQ(scripts[0], (SerializedScriptReference{1, 40}));
    EXPECT_EQ(scripts[1], (SerializedScriptReference{0, 7}));

    // A string before m_Script has no fixed size, so the script's position cannot be worked out
    // from the tree. The object bytes are built as before; the tree alone causes the refusal, and
    // it fails the whole file rather than one object.
    const TypeTree variable = BehaviourTree({{"m_Name", -1}, {"m_Script", 12}});
    LogCapture log;
    OpenedFile refused(folder.Write("variable", WriteSerializedFile(OldBehaviourFile(variable, {{1, 40}}))));
    EXPECT_EQ(refused.result, kSerializedFileInvalid);
    EXPECT_TRUE(log.HasEntryContaining("Script extraction failure"));
}
