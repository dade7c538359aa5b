/*
 * Collects live objects and raw byte blocks as entries, then turns them into a file description
 * that WriteSerializedFile encodes. Adding records only a pointer and a path ID; the objects are
 * read when Build runs, so they must still be alive then and are stored in the state they have at
 * that moment. References between entries therefore resolve whatever the order of adding. Build
 * leaves the entries as they are and can be run again.
 */
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <map>
#include <memory>

int64_t ObjectFileBuilder::Add(Object& object, int64_t pathID)
{
    if (pathID == 0)
        pathID = m_NextPathID;
    // Keeps the next automatic ID above the IDs used so far: after a given 10 the next one is 11.
    // Keeping given IDs distinct is up to the caller.
    m_NextPathID = std::max(m_NextPathID, pathID + 1);
    Entry entry;
    entry.object = &object;
    entry.classID = object.GetClassID();
    entry.pathID = pathID;
    m_Entries.push_back(std::move(entry));
    return pathID;
}

void ObjectFileBuilder::AddHierarchy(Object& object)
{
    // Anything but a game object is passed over without an error.
    GameObject* gameObject = DynamicObjectCast<GameObject>(&object);
    if (gameObject == nullptr)
        return;
    // The order of adding decides the automatic IDs: the game object, its components, then each
    // child's subtree, depth first.
    Add(*gameObject);
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (Quarn::Component* component = gameObject->GetComponentPtrAtIndex(i))
            Add(*component);
    }
    if (Transform* transform = gameObject->QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            AddHierarchy(transform->GetChild(i).GetGameObject());
    }
}

void ObjectFileBuilder::AddData(int32_t classID, int64_t pathID, std::vector<uint8_t> data)
{
    // The object pointer stays null, which is how Build tells raw data from live objects. Unlike
    // in Add, a path ID of 0 is kept as given.
    Entry entry;
    entry.classID = classID;
    entry.pathID = pathID;
    entry.data = std::move(data);
    m_NextPathID = std::max(m_NextPathID, pathID + 1);
    m_Entries.push_back(std::move(entry));
}

std::vector<uint8_t> ObjectFileBuilder::Build(bool typeTrees) const
{
    // Raw data has no instance ID and so cannot be the target of a translated reference. File
    // index 0 stands for this file itself. An object added twice is referred to by the path ID it
    // got last.
    ReferenceTable references;
    for (const Entry& entry : m_Entries)
    {
        if (entry.object != nullptr)
            references[entry.object->GetInstanceID()] = {0, entry.pathID};
    }
    std::vector<const Entry*> sorted;
    for (const Entry& entry : m_Entries)
        sorted.push_back(&entry);
    // A file lists its objects by ascending path ID.
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->pathID < b->pathID; });

    // With type trees each object's layout, generated from the object; raw data takes the layout of its
    // class's first live object, and without one there is no layout to write.
    std::vector<std::unique_ptr<TypeTree>> trees;
    // Runs parallel to sorted; without type trees the pointers stay null.
    std::vector<const TypeTree*> layouts(sorted.size(), nullptr);
    if (typeTrees)
    {
        // Two passes are needed, since raw data may sort before the live object whose layout it
        // borrows.
        std::map<int32_t, const TypeTree*> firstOfClass;
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            if (sorted[i]->object == nullptr)
                continue;
            trees.push_back(GenerateObjectTypeTree(*sorted[i]->object));
            layouts[i] = trees.back().get();
            // emplace keeps an existing entry, so the live object with the lowest path ID decides
            // for its class.
            firstOfClass.emplace(sorted[i]->classID, layouts[i]);
        }
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            if (sorted[i]->object != nullptr)
                continue;
            const auto found = firstOfClass.find(sorted[i]->classID);
            if (found == firstOfClass.end())
            {
                const TypeRecord* type = GetTypeManager().FindTypeByClassID(sorted[i]->classID);
                ErrorString(Format("ObjectFileBuilder: no type tree for class %d (%s) of the raw data at path ID %lld: "
                                   "the file holds no live object of that class to take its layout from",
                                   sorted[i]->classID, type != nullptr ? type->name : "unregistered",
                                   static_cast<long long>(sorted[i]->pathID))
                                .c_str());
                return {};
            }
            layouts[i] = found->second;
        }
    }

    SerializedFileDescription description;
    description.typeTreeEnabled = typeTrees;
    // One type record per class and layout: script components of different scripts differ.
    std::vector<std::vector<uint8_t>> recordLayouts;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const Entry& entry = *sorted[i];
        // The encoded tree serves as the comparison key. Without type trees it stays empty, and
        // the class ID alone tells records apart.
        std::vector<uint8_t> layout;
        if (layouts[i] != nullptr)
            WriteTypeTree(*layouts[i], description.version, description.bigEndian, layout);
        uint32_t typeIndex = 0;
        // Finds the record with the same class and layout. Two objects of one class with different
        // layouts get records 0 and 1; a third with the first one's layout gets 0 again.
        while (typeIndex < description.types.size() &&
               (description.types[typeIndex].classID != entry.classID || recordLayouts[typeIndex] != layout))
            ++typeIndex;
        if (typeIndex == description.types.size())
        {
            WriterTypeRecord type;
            type.classID = entry.classID;
            // Only borrowed: trees owns the layout until Build returns, which is after the file
            // has been encoded.
            type.tree = layouts[i];
            description.types.push_back(type);
            recordLayouts.push_back(std::move(layout));
        }
        WriterObject stored;
        stored.pathID = entry.pathID;
        // An index into description.types, not a class ID.
        stored.typeID = typeIndex;
        stored.data = entry.object != nullptr ? WriteObjectData(*entry.object, references) : entry.data;
        description.objects.push_back(std::move(stored));
    }
    return WriteSerializedFile(description);
}

bool ObjectFileBuilder::WriteTo(const std::string& path, bool typeTrees) const
{
    const std::vector<uint8_t> bytes = Build(typeTrees);
    return !bytes.empty() && WriteBytesToFile(path, bytes);
}
