#pragma once
// Writes serialized files for tests and sample data: any format version the reader accepts (2 to
// 20, and 0), either byte order, type records with recursive or blob type trees (or none), objects,
// script references, external references and reference types, laid out field by field as each
// version stores them. It writes what it is given, valid or not, so tests can also build damaged
// files by changing a description or the bytes afterwards.
#include <cstdint>
#include <string>
#include <vector>

class TypeTree;

struct WriterTypeRecord
{
    int32_t classID = -1;
    bool stripped = false;          // versions 16+
    int16_t scriptTypeIndex = -1;   // versions 17+
    uint32_t scriptID[4] = {};      // written when classID is -1 or 114 or scriptTypeIndex >= 0 (13+)
    uint32_t typeHash[4] = {};      // 13+
    const TypeTree* tree = nullptr; // written when type trees are enabled; null writes an empty blob
};

struct WriterObject
{
    int64_t pathID = 0;
    uint32_t typeID = 0;            // 16+: the type index; before: the class ID of the type record
    int16_t classID = 0;            // versions 2 to 15
    int16_t scriptTypeIndex = -1;   // versions 11 to 16
    bool stripped = false;          // versions 15 and 16
    std::vector<uint8_t> data;
};

struct WriterScriptReference
{
    int32_t fileIndex = 0;
    int64_t localID = 0;
};

struct WriterExternal
{
    std::string assetPath;          // 6+
    uint32_t guid[4] = {};          // 5+
    int32_t type = 0;               // 5+
    std::string pathName;
};

struct SerializedFileDescription
{
    uint32_t version = 20;
    bool bigEndian = false;
    std::string engineVersion;      // 7+; empty writes the engine's own version text
    int32_t targetPlatform = 9;     // 8+
    bool typeTreeEnabled = true;    // 13+ (always written before)
    std::vector<WriterTypeRecord> types;
    std::vector<WriterObject> objects; // in ascending path ID order
    std::vector<WriterScriptReference> scriptTypes; // 11+
    std::vector<WriterExternal> externals;
    std::vector<WriterTypeRecord> refTypes; // 20
    std::string userInformation;    // 5+
    // Each object's data starts at a multiple of this from the data region's start.
    uint32_t objectAlignment = 8;
};

// The whole file.
std::vector<uint8_t> WriteSerializedFile(const SerializedFileDescription& description);

// A type tree in the layout of the version (recursive up to 9 and 11, blob otherwise), appended.
void WriteTypeTree(const TypeTree& tree, uint32_t version, bool bigEndian, std::vector<uint8_t>& out);

// Writes bytes to a local file (tests write their files into a temporary folder); true on success. Every
// write and the close are checked: a failure (a full disk) removes what was written, so no cut file keeps
// the name, and gives "cannot write <path>: <the system's reason>" in error when one is given.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);
