/*
 * Plans which object goes into which file, then writes each file with its references turned into
 * file indices and path IDs. Adding objects to a planned file also records their places in the
 * shared catalog, and writing only reads that catalog. All files that refer to one another must
 * therefore be planned before the first is written, or references to objects placed later are left
 * out.
 */
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <cstring>

const char kCorruptionMarker[] = "corrupt-me";

MadeObjects::~MadeObjects()
{
    // The game objects with their trees first (their components use the scripts and assets made
    // before them), then the rest newest first, so the script manager made first goes last.
    std::vector<Object*> rest;
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    {
        // A game object takes its components along when destroyed, so a component must not be
        // listed here itself: the second loop would reach a dangling pointer.
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(*it))
            DestroyObjectHighLevel(gameObject);
        else
            rest.push_back(*it);
    }
    for (Object* object : rest)
        DestroySingleObject(object);
}

void MadeObjects::Adopt(Object& object)
{
    m_Objects.push_back(&object);
}

void DataCatalog::Place(const Object& object, const std::string& file, int64_t pathID)
{
    // Placing an object again replaces its earlier place, so references then lead to the last one.
    m_Places[object.GetInstanceID()] = {file, pathID};
}

bool DataCatalog::Find(const Object& object, std::string& file, int64_t& pathID) const
{
    const auto found = m_Places.find(object.GetInstanceID());
    if (found == m_Places.end())
        return false;
    file = found->second.first;
    pathID = found->second.second;
    return true;
}

ReferenceTable DataCatalog::TableFor(const std::string& file, const std::vector<std::string>& externals) const
{
    ReferenceTable table;
    for (const auto& [instanceID, place] : m_Places)
    {
        if (place.first == file)
        {
            table[instanceID] = {0, place.second};
            continue;
        }
        // With externals {"a", "b"}, an object at path ID 7 of "b" has position 1 in the list and
        // is stored as {2, 7}.
        const auto listed = std::find(externals.begin(), externals.end(), place.first);
        if (listed != externals.end())
            table[instanceID] = {static_cast<int32_t>(listed - externals.begin()) + 1, place.second};
    }
    return table;
}

std::vector<Object*> CollectHierarchies(const std::vector<GameObject*>& roots)
{
    std::vector<Object*> collected;
    std::vector<GameObject*> pending(roots.begin(), roots.end());
    while (!pending.empty())
    {
        GameObject* gameObject = pending.front();
        pending.erase(pending.begin());
        collected.push_back(gameObject);
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            collected.push_back(gameObject->GetComponentPtrAtIndex(i));
        // Each game object of the trees needs a Transform, since the result is dereferenced
        // unchecked.
        Transform& transform = *gameObject->QueryTransform();
        // The front of the list works as a stack. Children go in last to first, so the first child
        // ends up in front: for roots A and D, where A has children B and C, the list becomes B,
        // C, D, and B's own children later come before C.
        for (size_t i = transform.GetChildrenCount(); i-- > 0;)
            pending.insert(pending.begin(), &transform.GetChild(i).GetGameObject());
    }
    return collected;
}

std::vector<uint8_t> CorruptMarkedString(std::vector<uint8_t> data)
{
    const size_t length = strlen(kCorruptionMarker);
    // The search starts at 4 because the string's length sits in the four bytes before its text.
    // Only the first marker is damaged, and data without one comes back unchanged.
    for (size_t at = 4; at + length <= data.size(); ++at)
    {
        if (memcmp(&data[at], kCorruptionMarker, length) == 0)
        {
            const uint32_t huge = 0x7ffffff0u;
            memcpy(&data[at - 4], &huge, sizeof(huge));
            break;
        }
    }
    return data;
}

void PlannedFile::Add(Object& object, DataCatalog& catalog)
{
    // Counts on from the last entry only, so an object added after one placed at 100 gets 101.
    const int64_t pathID = objects.empty() ? 1 : objects.back().second + 1;
    objects.emplace_back(&object, pathID);
    catalog.Place(object, name, pathID);
}

void PlannedFile::Add(const std::vector<Object*>& added, DataCatalog& catalog)
{
    for (Object* object : added)
        Add(*object, catalog);
}

// The order is not checked here: the caller must pass a path ID above the last one to keep the
// list ascending and later IDs unique.
void PlannedFile::AddAt(Object& object, int64_t pathID, DataCatalog& catalog)
{
    objects.emplace_back(&object, pathID);
    catalog.Place(object, name, pathID);
}

bool WritePlannedFile(const std::string& folder, const PlannedFile& planned, const DataCatalog& catalog,
                      std::string* error)
{
    // Renames on a copy that keeps the order, so the indices from the catalog, which knows files
    // by their planned names, still fit the stored list.
    std::vector<std::string> storedExternals = planned.externals;
    for (std::string& external : storedExternals)
        if (external == kBuiltinResourcesFile)
            external = kBuiltinResourcesStoredPath;
    FileBuilder file(storedExternals);
    const ReferenceTable references = catalog.TableFor(planned.name, planned.externals);
    for (const auto& [object, pathID] : planned.objects)
    {
        int16_t scriptType = -1;
        if (const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object))
        {
            const MonoScript* script = behaviour->GetScript();
            // The table holds just the objects of this file and its externals, so a script placed
            // in some other file fails here like a missing one.
            const auto place = script != nullptr ? references.find(script->GetInstanceID()) : references.end();
            if (place == references.end())
            {
                if (error != nullptr)
                    *error = std::string("the script of a component in ") + planned.name + " is in no file it lists";
                return false;
            }
            scriptType = file.AddScriptType(place->second.first, place->second.second);
        }
        const auto given = planned.writtenData.find(object);
        // The bytes are copied, so damaging them below leaves the planned file's own data as it
        // was.
        std::vector<uint8_t> data =
            given != planned.writtenData.end() ? given->second : WriteObjectData(*object, references);
        if (object == planned.corrupted)
            data = CorruptMarkedString(std::move(data));
        file.Add(*object, pathID, std::move(data), scriptType);
    }
    return file.WriteTo(folder + "/" + planned.name, error);
}
