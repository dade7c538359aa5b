// The document store in its two folders: the persistent data folder (the usual choice) and the cloud
// documents folder (chosen only when the cloud preference store ran first and found the store).
#include "Libraries/FileSystem/Cloud/CloudPrefs.h"
#include "Libraries/FileSystem/Cloud/DocumentStore.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace DocumentStoreTests
{
using namespace OstrevanFiles;
using FileSystemTests::Bytes;
using FileSystemTests::BytesText;
using FileSystemTests::ReadFileText;
using FileSystemTests::Text;

using DocumentStoreTest = FileSystemTests::FileSystemFixture;

TEST_F(DocumentStoreTest, LocalFolderReadsWritesAndListsOnlyItsOwnFiles)
{
    EXPECT_FALSE(ScriptRuntime::Is<CloudDocumentFolder>(DocumentStore::get_Folder()));
    EXPECT_TRUE(DocumentStore::ReadBytes(Text("missing.sav")).IsNull());
    EXPECT_TRUE(DocumentStore::ReadText(Text("missing.txt")).IsNull());
    EXPECT_FALSE(DocumentStore::Exists(Text("missing.sav")));
    EXPECT_TRUE(DocumentStore::Delete(Text("missing.sav")));

    EXPECT_TRUE(DocumentStore::WriteBytes(Text("b.sav"), Bytes("bytes")));
    EXPECT_TRUE(DocumentStore::WriteText(Text("a.txt"), Text("t\xC3\xA9xt")));
    m_Folder->Write("Library/Documents/sub/deeper.sav", "x");
    EXPECT_EQ(ReadFileText(DataFolder() + "/a.txt"), "t\xC3\xA9xt"); // UTF-8, no mark
    EXPECT_EQ(BytesText(DocumentStore::ReadBytes(Text("b.sav"))), "bytes");
    EXPECT_EQ(DocumentStore::ReadText(Text("a.txt"))->ToUtf8(), "t\xC3\xA9xt");
    Ref<System::Array<System::String>> files = DocumentStore::ListFiles();
    ASSERT_EQ(files->Length(), 2);
    EXPECT_EQ((*files)[0]->ToUtf8(), DataFolder() + "/a.txt");
    EXPECT_EQ((*files)[1]->ToUtf8(), DataFolder() + "/b.sav");
    EXPECT_TRUE(DocumentStore::Delete(Text("b.sav")));
    EXPECT_FALSE(DocumentStore::Exists(Text("b.sav")));
}

// A new cloud document goes through the local folder and the plugin's move; once in the cloud it is
// written in place.
TEST_F(DocumentStoreTest, CloudFolderWritesANewDocumentLocallyAndMovesItAndAnExistingOneInPlace)
{
    SetCloudPluginSettings(SignedIn());
    CloudPrefs::Init();
    ASSERT_TRUE(ScriptRuntime::Is<CloudDocumentFolder>(DocumentStore::get_Folder()));
    TakeCloudPluginCalls();
    EXPECT_TRUE(DocumentStore::WriteBytes(Text("slot.sav"), Bytes("first")));
    EXPECT_EQ(TakeCloudPluginCalls(), std::vector<std::string>{"AddFileToCloud"});
    EXPECT_EQ(ReadFileText(CloudFolder() + "/slot.sav"), "first");
    EXPECT_FALSE(DocumentStore::ReadBytes(Text("slot.sav")).IsNull());
    struct stat info;
    EXPECT_NE(::stat((DataFolder() + "/slot.sav").c_str(), &info), 0); // moved, not copied

    EXPECT_TRUE(DocumentStore::WriteText(Text("slot.sav"), Text("second")));
    EXPECT_EQ(TakeCloudPluginCalls(), std::vector<std::string>{});
    EXPECT_EQ(ReadFileText(CloudFolder() + "/slot.sav"), "second");

    // The plugin refuses (the account has gone): its result, and the document stays in the local folder.
    SetCloudPluginSettings(CloudPluginSettings{});
    EXPECT_FALSE(DocumentStore::WriteBytes(Text("other.sav"), Bytes("x")));
    EXPECT_EQ(ReadFileText(DataFolder() + "/other.sav"), "x");
}

// The choice is made once: a store found later does not move it.
TEST_F(DocumentStoreTest, FolderChoiceIsNotRevisitedWhenTheCloudAppearsLater)
{
    EXPECT_FALSE(ScriptRuntime::Is<CloudDocumentFolder>(DocumentStore::get_Folder()));
    SetCloudPluginSettings(SignedIn());
    CloudPrefs::Init();
    EXPECT_FALSE(ScriptRuntime::Is<CloudDocumentFolder>(DocumentStore::get_Folder()));
    DocumentStore::ResetForTests();
    EXPECT_TRUE(ScriptRuntime::Is<CloudDocumentFolder>(DocumentStore::get_Folder()));
}
} // namespace DocumentStoreTests
