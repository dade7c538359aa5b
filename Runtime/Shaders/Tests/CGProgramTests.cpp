// The program-source text asset: stored exactly as a text asset, its own strings empty, and found in a
// data file by its class.
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CGProgramTest : public ::testing::Test
{
protected:
    // The object model has to be started before Make can produce objects.
    static void SetUpTestSuite() { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
    // Destroys what Make recorded; an object obtained in another way must be destroyed by its
    // test.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    // Resets the new object before use and records it. The fixture owns it, so a test must not
    // destroy it itself.
    template <class T> T& Make()
    {
        T* object = Object::Produce<T>();
        object->Reset();
        m_Objects.push_back(object);
        return *object;
    }

    std::vector<Object*> m_Objects;
};

// The reads and the persistent manager a data file loads through, for one test.
struct ScopedPersistentManager
{
    ScopedPersistentManager()
    {
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
    }
    // Taken down in the reverse order of the constructor: the persistent manager goes before the
    // read manager it loads through.
    ~ScopedPersistentManager()
    {
        CleanupPersistentManager();
        CleanupAsyncReadManager();
    }
};

// Lists the direct children of the type tree's root as "name:type", in stored order. Nested fields
// are not entered, so two classes compare equal by their top-level layout.
std::vector<std::string> StoredFields(Object& object)
{
    TypeTree tree;
    GenerateObjectTree(object, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.Name()) + ":" + field.Type());
    return fields;
}

TEST_F(CGProgramTest, IsStoredExactlyAsATextAssetWithItsOwnStringsEmpty)
{
    CGProgram& program = Make<CGProgram>();
    EXPECT_TRUE(program.GetExtraString().empty());
    EXPECT_EQ(StoredFields(program), StoredFields(Make<TextAsset>()));

    program.SetName("Lighting");
    // The zero byte and the byte above 127 show that the script is kept by length: read as a C
    // string it would end after 'v'.
    const char source[] = {'v', '\0', 'f', '\x80'};
    program.SetScript(core::string(source, sizeof(source)));
    ByteBuffer programBytes(kMemTempAlloc);
    WriteObject(program, programBytes);
    TextAsset& asset = Make<TextAsset>();
    asset.SetName("Lighting");
    asset.SetScript(core::string(source, sizeof(source)));
    ByteBuffer assetBytes(kMemTempAlloc);
    WriteObject(asset, assetBytes);
    EXPECT_EQ(std::vector<uint8_t>(programBytes.begin(), programBytes.end()),
              std::vector<uint8_t>(assetBytes.begin(), assetBytes.end()));

    CGProgram& read = Make<CGProgram>();
    // The returned count equals the buffer's size only if the read consumed everything that was
    // written.
    EXPECT_EQ(ReadObject(read, programBytes), programBytes.size());
    EXPECT_EQ(read.GetScript(), program.GetScript());
    EXPECT_STREQ(read.GetName(), "Lighting");
    EXPECT_TRUE(read.GetExtraString().empty());
}

TEST_F(CGProgramTest, ADataFileHoldingOneLoadsIt)
{
    CGProgram& source = Make<CGProgram>();
    source.SetName("Stored program");
    source.SetScript(core::string("uniform vec4 tint;"));
    ScopedPersistentManager manager;
    ObjectFileBuilder file;
    // The file ID 7 is the one the lookup below asks for.
    file.Add(source, 7);
    ScopedTestFolder folder("cgprogram");
    const std::string path = folder / "programs.assets";
    ASSERT_TRUE(file.WriteTo(path));

    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 7);
    Object* loaded = GetOrLoadObject(id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->Is<CGProgram>());
    // EXPECT_TRUE does not stop the test, so the cast needs its own guard.
    if (loaded->Is<CGProgram>())
        EXPECT_EQ(static_cast<CGProgram*>(loaded)->GetScript(), core::string("uniform vec4 tint;"));
    EXPECT_STREQ(loaded->GetName(), "Stored program");
    // Loaded through the manager and not by Make, so TearDown does not know it. It goes here while
    // the manager still exists.
    DestroySingleObject(loaded);
}
} // namespace
