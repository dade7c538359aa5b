#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <map>

int64_t ObjectFileBuilder::Add(Object& object, int64_t pathID)
{
    if (pathID == 0)
        pathID = m_NextPathID;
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
    GameObject* gameObject = DynamicObjectCast<GameObject>(&object);
    if (gameObject == nullptr)
        return;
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
    Entry entry;
    entry.classID = classID;
    entry.pathID = pathID;
    entry.data = std::move(data);
    m_NextPathID = std::max(m_NextPathID, pathID + 1);
    m_Entries.push_back(std::move(entry));
}

std::vector<uint8_t> ObjectFileBuilder::Build(bool typeTrees) const
{
    ReferenceTable references;
    for (const Entry& entry : m_Entries)
    {
        if (entry.object != nullptr)
            references[entry.object->GetInstanceID()] = {0, entry.pathID};
    }
    SerializedFileDescription description;
    description.typeTreeEnabled = typeTrees;
    std::map<int32_t, uint32_t> typeIndex;
    std::vector<const Entry*> sorted;
    for (const Entry& entry : m_Entries)
        sorted.push_back(&entry);
    // A file lists its objects by ascending path ID.
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->pathID < b->pathID; });
    for (const Entry* entry : sorted)
    {
        auto [it, added] = typeIndex.emplace(entry->classID, static_cast<uint32_t>(description.types.size()));
        if (added)
        {
            WriterTypeRecord type;
            type.classID = entry->classID;
            description.types.push_back(type);
        }
        WriterObject stored;
        stored.pathID = entry->pathID;
        stored.typeID = it->second;
        stored.data = entry->object != nullptr ? WriteObjectData(*entry->object, references) : entry->data;
        description.objects.push_back(std::move(stored));
    }
    return WriteSerializedFile(description);
}

bool ObjectFileBuilder::WriteTo(const std::string& path, bool typeTrees) const
{
    return WriteBytesToFile(path, Build(typeTrees));
}
