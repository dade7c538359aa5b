#pragma once
// Builds a serialized file of the current format from live objects: each object added gets a path
// ID (1, 2, ... in order of addition unless given), references between the added objects are
// stored as file-relative references, references to anything else as null. The objects stay alive;
// the caller destroys them once the file is written. For tests, benchmarks and the sample data.
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class Object;

class ObjectFileBuilder
{
public:
    // pathID 0: the next free one. Returns the path ID used.
    int64_t Add(Object& object, int64_t pathID = 0);
    // Adds a game object with its components (and, recursively, its transform's children).
    void AddHierarchy(Object& gameObject);
    // Raw data for an object whose stored bytes a test wants to choose (damaged files).
    void AddData(int32_t classID, int64_t pathID, std::vector<uint8_t> data);
    size_t GetObjectCount() const { return m_Entries.size(); }

    // With type trees every type record holds its objects' layout, generated from the live objects;
    // raw data takes its class's layout from a live object of the class, and raw data of a class with
    // none fails the build: an error naming the class, and empty bytes (WriteTo: false, no file).
    std::vector<uint8_t> Build(bool typeTrees = false) const;
    bool WriteTo(const std::string& path, bool typeTrees = false) const;

private:
    struct Entry
    {
        Object* object = nullptr;
        int32_t classID = 0;
        int64_t pathID = 0;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> m_Entries;
    int64_t m_NextPathID = 1;
};
