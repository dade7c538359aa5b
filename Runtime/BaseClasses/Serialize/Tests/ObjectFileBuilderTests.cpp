// The test-side builder of object files read back by the serialized-file reader: with type trees on,
// each class's type record holds its layout, so the reader takes the stored values whether the file
// has layouts or not; raw data of a class with no live object in the file has no layout to write,
// and the build fails naming the class.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <string>

TEST(ObjectFileBuilder, WritesFilesWhoseObjectsReadBackTheirValuesWithAndWithoutTypeTrees)
{
    TemporaryFolder folder;
    LogCapture log; // files read without the persistent manager report its absence once
    FileTestAsset* first = Object::Produce<FileTestAsset>();
    first->m_Value = 77;
    first->m_Text = "typed";
    FileTestAsset* second = Object::Produce<FileTestAsset>();
    second->m_Value = -5;
    second->m_Text = "second";
    ObjectFileBuilder builder;
    builder.Add(*first);
    builder.Add(*second);
    // Raw data of a class that also has a live object in the file takes that object's layout.
    builder.AddData(kFileTestAssetClassID, 7, AssetData(31, "raw", 0, 0));

    for (const bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without");
        OpenedFile opened(folder.Write(typeTrees ? "typed" : "plain", builder.Build(typeTrees)));
        ASSERT_EQ(opened.result, kSerializedFileOK);
        ASSERT_EQ(opened.file->GetTypes().size(), 1u);
        if (typeTrees)
        {
            const TypeTree* tree = opened.file->GetTypes()[0].typeTree;
            ASSERT_NE(tree, nullptr);
            ASSERT_GT(tree->GetNodeCount(), 0u);
            EXPECT_STREQ(tree->Root().Type(), "FileTestAsset");
            std::string fields;
            for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next())
                fields += std::string(child.Name()) + " ";
            EXPECT_NE(fields.find("m_Value m_Text m_Reference"), std::string::npos) << fields;
        }
        const struct
        {
            int64_t pathID;
            int32_t value;
            const char* text;
        } expected[] = {{1, 77, "typed"}, {2, -5, "second"}, {7, 31, "raw"}};
        for (const auto& e : expected)
        {
            SCOPED_TRACE(e.pathID);
            FileTestAsset* read = Object::Produce<FileTestAsset>();
            read->m_Value = 1000;
            opened.file->ReadObject(e.pathID, 0, false, nullptr, nullptr, *read);
            EXPECT_EQ(read->m_Value, e.value);
            EXPECT_STREQ(read->m_Text.c_str(), e.text);
            DestroySingleObject(read);
        }
    }
    EXPECT_FALSE(log.HasEntryContaining("Mismatched serialization"));
    DestroySingleObject(first);
    DestroySingleObject(second);
}

TEST(ObjectFileBuilder, RefusesTypeTreesForRawDataOfAClassWithoutALiveObjectNamingTheClass)
{
    TemporaryFolder folder;
    ObjectFileBuilder builder;
    builder.AddData(kFileTestAssetClassID, 3, AssetData(1, "raw", 0, 0));
    LogCapture log;
    EXPECT_TRUE(builder.Build(true).empty());
    EXPECT_TRUE(log.HasEntryContaining("no type tree for class 31201 (FileTestAsset)")) << log.GetConsoleText().c_str();
    EXPECT_FALSE(builder.WriteTo(folder.Path("refused"), true));
    // Without type trees raw data needs no layout.
    EXPECT_FALSE(builder.Build(false).empty());
}
