#pragma once
// Builds one serialized file of live objects with type trees generated from their own transfers, for
// tests and sample data: each class (and each script of a script component, whose fields make its
// layout) gets a type record, a script component's record points at the file's script-type entry, and
// the files it lists are its externals (index n + 1). Target platform 9, type trees on. The objects stay
// the caller's. Main thread.
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Object;
class TypeTree;

// The object's layout as its class's type-tree transfer describes it (a script component's includes
// its script's fields).
std::unique_ptr<TypeTree> GenerateObjectTypeTree(Object& object);

class TypedFileBuilder
{
public:
    explicit TypedFileBuilder(std::vector<std::string> externals = {});
    ~TypedFileBuilder();

    // A script component's type is its class and its script: each script has a type record of its
    // own (its fields make its layout), pointing at the file's script-type entry.
    void Add(Object& object, int64_t pathID, std::vector<uint8_t> data, int16_t scriptTypeIndex = -1);
    void Add(Object& object, int64_t pathID, const ReferenceTable& references = ReferenceTable(),
             int16_t scriptTypeIndex = -1);
    // A script-type entry: the script asset at (file index, path ID). Returns its index.
    int16_t AddScriptType(int32_t fileIndex, int64_t pathID);
    const std::vector<std::string>& GetExternals() const { return m_Externals; }

    // The whole file (target platform 9, type trees on).
    std::vector<uint8_t> Build();
    bool WriteTo(const std::string& path, std::string* error);

private:
    std::vector<std::string> m_Externals;
    SerializedFileDescription m_File;
    std::vector<std::unique_ptr<TypeTree>> m_Trees;
};
