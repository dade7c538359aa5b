#pragma once
// Fixtures of the serialized-file, persistent-manager and transfer-utility tests: a small asset
// class with a value, a text and a reference (it records its wake-ups), a class that replaced an
// older class ID, a temporary folder for the files the tests write, and builders of file
// descriptions for the test-side writer (Tools/SerializedFileWriter).
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <memory>
#include <string>
#include <vector>

class SerializedFile;
class TypeTree;

class FileTestAsset : public Object
{
    QUARN_DECLARE_OBJECT(FileTestAsset, Object)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    FileTestAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareLoadedData() override { ++m_PrepareCount; }
    void Reset() override { m_WasReset = true; }

    int32_t m_Value = 0;
    core::string m_Text;
    PPtr<Object> m_Reference;
    int m_PrepareCount = 0;
    bool m_WasReset = false;

protected:
    ~FileTestAsset() override = default;
};

// A component that records its wake-ups (bucket of components).
class FileTestComponent : public Behaviour
{
    QUARN_DECLARE_OBJECT(FileTestComponent, Behaviour)
public:
    FileTestComponent(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~FileTestComponent() override = default;
};

// Replaced the class ID kFormerAssetClassID: files that store the old ID read as this class.
class FileTestRenamedAsset : public FileTestAsset
{
    QUARN_DECLARE_OBJECT(FileTestRenamedAsset, FileTestAsset)
public:
    FileTestRenamedAsset(MemLabelId label, ObjectCreationMode mode) : FileTestAsset(label, mode) {}

protected:
    ~FileTestRenamedAsset() override = default;
};

// Dereferences its reference while its data is read (as a constructor of script classes might):
// the manager refuses that nested load.
class FileTestEagerAsset : public FileTestAsset
{
    QUARN_DECLARE_OBJECT(FileTestEagerAsset, FileTestAsset)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    FileTestEagerAsset(MemLabelId label, ObjectCreationMode mode) : FileTestAsset(label, mode) {}
    Object* m_Dereferenced = nullptr;
    bool m_Dereferencing = false;

protected:
    ~FileTestEagerAsset() override = default;
};

// Below 32768: files before version 16 store an object's class in 16 bits.
constexpr int32_t kFileTestAssetClassID = 31201;
constexpr int32_t kFileTestComponentClassID = 31202;
constexpr int32_t kFileTestRenamedAssetClassID = 31203;
constexpr int32_t kFileTestEagerAssetClassID = 31204;
constexpr int32_t kFormerAssetClassID = 31299;

void RegisterSerializedFileTestClasses();

// Instance IDs in the order AwakeFromLoad reached the recording classes.
std::vector<int32_t>& AwakeLog();

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    std::string Path(const std::string& name) const { return m_Path + "/" + name; }
    // Writes the bytes as name; the full path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_Path;
};

// A file opened for reading without the persistent manager, released with the handle.
struct OpenedFile
{
    SerializedFile* file = nullptr;
    int32_t result = 0;
    explicit OpenedFile(const std::string& path, uint32_t options = 0);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
};

// The asset's data as a file stores it.
std::vector<uint8_t> AssetData(int32_t value, const std::string& text, int32_t fileIndex, int64_t pathID,
                               bool bigEndian = false);
// The asset class's current type tree (shared with the caller).
const TypeTree& AssetTree();

// A file of the given version holding assets at the given path IDs (values 100 + path ID, texts
// "asset<path ID>", each referencing the next path ID of the list in the same file, the last one null).
SerializedFileDescription AssetFile(uint32_t version, bool bigEndian, const std::vector<int64_t>& pathIDs);
