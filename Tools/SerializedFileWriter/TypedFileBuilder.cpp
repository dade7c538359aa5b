/*
 * Gathers objects into one file description and serializes it on request. Each distinct pair of
 * class ID and script-type index gets one type record, whose tree is generated from the first
 * object added with that pair. The records point into trees the builder owns, so it must live
 * until the bytes are built. Script types are registered first, because adding a script component
 * needs the index that returns.
 */
#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"

std::unique_ptr<TypeTree> GenerateObjectTypeTree(Object& object)
{
    auto tree = std::make_unique<TypeTree>();
    GenerateTypeTree generate(*tree, 0, &object, static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
    object.TransferTypeTree(generate);
    return tree;
}

TypedFileBuilder::TypedFileBuilder(std::vector<std::string> externals) : m_Externals(std::move(externals))
{
    for (const std::string& name : m_Externals)
    {
        WriterExternal external;
        external.pathName = name;
        m_File.externals.push_back(external);
    }
}

// Defined here because destroying the owned trees needs the complete TypeTree, which the header
// only forward-declares.
TypedFileBuilder::~TypedFileBuilder() = default;

void TypedFileBuilder::Add(Object& object, int64_t pathID, std::vector<uint8_t> data, int16_t scriptTypeIndex)
{
    const int32_t classID = object.GetTypeRecord()->classID;
    uint32_t typeIndex = 0;
    // Class 114 with script indices 0 and 1 makes two records; a second object with index 0 reuses
    // the first.
    while (typeIndex < m_File.types.size() &&
           (m_File.types[typeIndex].classID != classID || m_File.types[typeIndex].scriptTypeIndex != scriptTypeIndex))
        ++typeIndex;
    if (typeIndex == m_File.types.size())
    {
        m_Trees.push_back(GenerateObjectTypeTree(object));
        WriterTypeRecord type;
        type.classID = classID;
        type.scriptTypeIndex = scriptTypeIndex;
        // Stays valid as m_Trees grows: only the owning pointers move, not the trees.
        type.tree = m_Trees.back().get();
        m_File.types.push_back(type);
    }
    WriterObject stored;
    stored.pathID = pathID;
    stored.typeID = typeIndex;
    stored.classID = static_cast<int16_t>(classID);
    stored.data = std::move(data);
    // Nothing sorts here, so callers add objects in ascending path ID order.
    m_File.objects.push_back(std::move(stored));
}

void TypedFileBuilder::Add(Object& object, int64_t pathID, const ReferenceTable& references, int16_t scriptTypeIndex)
{
    Add(object, pathID, WriteObjectData(object, references), scriptTypeIndex);
}

int16_t TypedFileBuilder::AddScriptType(int32_t fileIndex, int64_t pathID)
{
    // A repeated pair returns its existing index, keeping one entry per script.
    for (size_t i = 0; i < m_File.scriptTypes.size(); ++i)
        if (m_File.scriptTypes[i].fileIndex == fileIndex && m_File.scriptTypes[i].localID == pathID)
            return static_cast<int16_t>(i);
    m_File.scriptTypes.push_back(WriterScriptReference{fileIndex, pathID});
    return static_cast<int16_t>(m_File.scriptTypes.size() - 1);
}

std::vector<uint8_t> TypedFileBuilder::Build()
{
    m_File.targetPlatform = 9;
    m_File.typeTreeEnabled = true;
    return WriteSerializedFile(m_File);
}

bool TypedFileBuilder::WriteTo(const std::string& path, std::string* error)
{
    return WriteBytesToFile(path, Build(), error);
}

