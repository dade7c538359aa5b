/*
 * Supplies the test classes, files and file descriptions that the serialized-file tests share.
 * AssetFile describes a file whose objects carry the bytes from AssetData and whose type points to
 * the tree from AssetTree; once written into a TemporaryFolder, it is opened through OpenedFile.
 * Objects that wake up add their instance ID to the one list behind AwakeLog. The test classes
 * have to be registered before AssetTree first creates an asset.
 */
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"

#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"
#include "Tests/TestFolders.h"

#include <cstdlib>
#include <filesystem>

// AssetData writes the same fields in the same order by hand, so a change here needs the same
// change there.
template <class TransferFunction> void FileTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Reference, "m_Reference");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(FileTestAsset)
QUARN_IMPLEMENT_OBJECT(FileTestAsset, kFileTestAssetClassID, "", TypeFlags::None)
template <class TransferFunction> void FileTestEagerAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The base call has already read m_Reference at this point. m_Dereferencing is set before the
    // access, so a test can tell a refused load, which leaves null, from an access that did not
    // happen.
    if constexpr (TransferFunction::IsReadingAny())
    {
        m_Dereferencing = true;
        m_Dereferenced = m_Reference.operator->();
    }
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(FileTestEagerAsset)
QUARN_IMPLEMENT_OBJECT(FileTestEagerAsset, kFileTestEagerAssetClassID, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(FileTestComponent, kFileTestComponentClassID, "", TypeFlags::None)

namespace SerializedFileTestSupportCpp
{
const FormerClassIDAttribute kFormerAsset{kFormerAssetClassID};
const TypeAttributeEntry kRenamedAttributes[] = {MakeTypeAttribute(kFormerAsset)};
} // namespace SerializedFileTestSupportCpp
QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(FileTestRenamedAsset, kFileTestRenamedAssetClassID, "", TypeFlags::None,
                                       SerializedFileTestSupportCpp::kRenamedAttributes)

void FileTestAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    AwakeLog().push_back(GetInstanceID());
}

void FileTestComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AwakeLog().push_back(GetInstanceID());
}

void RegisterSerializedFileTestClasses()
{
    FileTestAsset::RegisterClass("Test");
    FileTestComponent::RegisterClass("Test");
    FileTestRenamedAsset::RegisterClass("Test");
    FileTestEagerAsset::RegisterClass("Test");
}

std::vector<int32_t>& AwakeLog()
{
    // One list serves the whole process and keeps its entries from test to test until a caller
    // clears it.
    static std::vector<int32_t> log;
    return log;
}

OpenedFile::OpenedFile(const std::string& path, uint32_t options)
{
    file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
    // A failed open does not throw: the caller has to check result before using file. Start 0 and
    // end -1 cover the whole file.
    result = file->InitializeRead(core::string(path.c_str()), 7168, false, options, 0, -1);
}

OpenedFile::~OpenedFile()
{
    file->Release();
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the pointer
    // it returns leads into that string. Assigning it to m_Path copies the text before pattern
    // goes away.
    std::string pattern = TestFolders::TemporaryFolder() + "/quarn-serialized-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    m_Path = made != nullptr ? made : "/tmp";
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    // When no folder could be made, m_Path is the shared /tmp, which must not be deleted. The
    // overload with an error code reports failure without throwing from the destructor.
    if (m_Path != "/tmp")
        std::filesystem::remove_all(m_Path, error);
}

std::string TemporaryFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    const std::string path = Path(name);
    WriteBytesToFile(path, bytes);
    return path;
}

std::vector<uint8_t> AssetData(int32_t value, const std::string& text, int32_t fileIndex, int64_t pathID,
                               bool bigEndian)
{
    ObjectDataWriter writer(bigEndian);
    // For "asset2" this gives 28 bytes: 4 for the value, 4 + 6 + 2 padding for the text, and 4 + 8
    // for the reference.
    writer.Write<int32_t>(value).String(text).Reference(fileIndex, pathID);
    return writer.Take();
}

// Generated from a live object on the first call and kept for the rest of the process, because
// file descriptions hold plain pointers to it.
const TypeTree& AssetTree()
{
    static TypeTree* tree = nullptr;
    if (tree == nullptr)
    {
        tree = new TypeTree(kMemTypeTree);
        FileTestAsset* asset = Object::Produce<FileTestAsset>();
        GenerateTypeTreeForObject(asset, 0, *tree);
        DestroySingleObject(asset);
    }
    return *tree;
}

SerializedFileDescription AssetFile(uint32_t version, bool bigEndian, const std::vector<int64_t>& pathIDs)
{
    SerializedFileDescription file;
    file.version = version;
    file.bigEndian = bigEndian;
    WriterTypeRecord type;
    type.classID = kFileTestAssetClassID;
    type.tree = &AssetTree();
    file.types.push_back(type);
    for (size_t i = 0; i < pathIDs.size(); ++i)
    {
        WriterObject object;
        object.pathID = pathIDs[i];
        // From version 16 on this is an index into the file's types, here the single entry 0;
        // older versions store the class ID itself.
        object.typeID = version >= 16 ? 0u : static_cast<uint32_t>(kFileTestAssetClassID);
        object.classID = static_cast<int16_t>(kFileTestAssetClassID);
        // For the list 1, 2, 9 the references are 2, 9 and 0, where 0 is the null reference.
        const int64_t next = i + 1 < pathIDs.size() ? pathIDs[i + 1] : 0;
        object.data = AssetData(static_cast<int32_t>(100 + pathIDs[i]), "asset" + std::to_string(pathIDs[i]), 0, next,
                                bigEndian);
        file.objects.push_back(object);
    }
    file.userInformation = "made by the tests";
    return file;
}
