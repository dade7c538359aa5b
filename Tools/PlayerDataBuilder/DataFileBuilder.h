#pragma once
// The pieces the data builder writes files with: one file's objects with their type trees (FileBuilder),
// the engine objects made for writing and destroyed afterwards (MadeObjects), where every written object
// lives (DataCatalog: its file and path ID, so that a file's references to objects of its own and of
// the files it lists are stored as files store them), game object trees in file order, and the damage
// the failure tests ask for. The object model must be started. Main thread.
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Object;
class TypeTree;

// The data builder's files are typed object files (Tools/SerializedFileWriter/TypedFileBuilder.h).
using FileBuilder = TypedFileBuilder;

// The built-in resources' file, as the player finds it in its data folder, and the path a file that
// lists it stores: the one the player's persistent manager maps to that file (and the built-in
// resource lookups use), so that both reach the same loaded objects.
constexpr const char* kBuiltinResourcesFile = "quarn default resources";
constexpr const char* kBuiltinResourcesStoredPath = "library/quarn default resources";

// Engine objects made for writing only, destroyed when the builder is done.
class MadeObjects
{
public:
    MadeObjects() = default;
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;
    ~MadeObjects();

    template <class T> T& Make();
    // An object made elsewhere that is destroyed with the rest (game objects with their trees).
    void Adopt(Object& object);

private:
    std::vector<Object*> m_Objects;
};

// Where each object of the data folder is written: file name and path ID.
class DataCatalog
{
public:
    void Place(const Object& object, const std::string& file, int64_t pathID);
    // The object's place, or false when it is not placed.
    bool Find(const Object& object, std::string& file, int64_t& pathID) const;
    // The objects' references as a file that lists these externals stores them (the file itself is
    // index 0, its n-th external n + 1); objects of files it does not list are left out (null).
    ReferenceTable TableFor(const std::string& file, const std::vector<std::string>& externals) const;

private:
    std::map<int32_t, std::pair<std::string, int64_t>> m_Places;
};

// The objects of game object trees in file order: each game object, its components, then its children
// the same way, depth first.
std::vector<Object*> CollectHierarchies(const std::vector<GameObject*>& roots);

// The object's data with the stored length of the marker string (which the caller put into one of its
// string fields) replaced by one that runs past the object's end.
extern const char kCorruptionMarker[];
std::vector<uint8_t> CorruptMarkedString(std::vector<uint8_t> data);

// One file of the folder before it is written: its name, the files it lists (its externals) and its
// objects with their path IDs, in ascending order.
struct PlannedFile
{
    explicit PlannedFile(std::string fileName, std::vector<std::string> listed = {})
        : name(std::move(fileName)), externals(std::move(listed))
    {
    }

    std::string name;
    std::vector<std::string> externals;
    std::vector<std::pair<Object*, int64_t>> objects;
    // An object whose data gets a string length that runs past its end (see CorruptMarkedString).
    Object* corrupted = nullptr;
    // Objects written from these bytes instead of by their own transfer.
    std::map<const Object*, std::vector<uint8_t>> writtenData;

    // Appends the object at the next path ID (1 for the first) and places it in the catalog.
    void Add(Object& object, DataCatalog& catalog);
    void Add(const std::vector<Object*>& objects, DataCatalog& catalog);
    // Appends the object at the given path ID.
    void AddAt(Object& object, int64_t pathID, DataCatalog& catalog);
};

// Writes the planned file into the folder: every object by its own transfer, references through the
// catalog, each script component pointing at its script asset's type entry (the script placed in the
// catalog, in this file or one it lists).
bool WritePlannedFile(const std::string& folder, const PlannedFile& planned, const DataCatalog& catalog,
                      std::string* error);

#include "Runtime/BaseClasses/Object.h"

template <class T> T& MadeObjects::Make()
{
    T* object = Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
    object->Reset();
    m_Objects.push_back(object);
    return *object;
}
