/*
 * Registration copies each class description into its static record and files it by class ID and,
 * unless stripped, by name. InitializeTypes then builds a forest from the base links, numbers it
 * in pre-order so that a subtree is one contiguous index range, and fills the runtime table and
 * attribute sets from those numbers. Derived-type queries walk that range, so they depend on the
 * numbering. Placeholder records sit in a separate map that the other look-ups do not consult.
 */
#include "Runtime/BaseClasses/TypeManager.h"

#include "Runtime/BaseClasses/TypeAttributeKind.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/WordCompare.h"


namespace TypeManagerCpp
{
// An error that stops the process: two classes claiming one persistent class ID would make data
// files load as the wrong class. 0x8000 marks an engine-internal report.
constexpr int32_t kClassIDConflictMode = 0x8011;

constexpr uint32_t kFnvOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

// One node of the class forest built by InitializeTypes; -1 means none.
struct ForestNode
{
    TypeRecord* record;
    // Links are positions in the node array rather than pointers, so they survive its growth.
    int32_t firstChild;
    int32_t nextSibling;
};

// Uses typeIndex as scratch: kUndefinedTypeIndex means "no node yet", so records must be reset
// before they are added.
class ForestBuilder
{
public:
    explicit ForestBuilder(dynamic_array<ForestNode>& nodes) : m_Nodes(nodes) {}

    // Adds the record (its base first when the base has no node). While the forest is built a
    // record's typeIndex holds its node position.
    void Add(TypeRecord* record)
    {
        TypeRecord* base = const_cast<TypeRecord*>(record->baseType);
        // A base gets a node even when it is stripped or was never registered, because its
        // children need a node to hang from.
        if (base != nullptr && base->typeIndex == kUndefinedTypeIndex)
            Add(base);

        const int32_t position = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(ForestNode{record, -1, -1});
        record->typeIndex = static_cast<uint32_t>(position);
        if (base == nullptr)
            return;

        // Children stay sorted by name, byte order, so the numbering does not depend on the
        // order in which classes registered.
        int32_t* link = &m_Nodes[base->typeIndex].firstChild;
        // link points into the node array, so the push_back has to come before this walk. Of two
        // equal names the later one goes in front.
        while (*link != -1 && std::strcmp(m_Nodes[*link].record->name, record->name) < 0)
            link = &m_Nodes[*link].nextSibling;
        // The new node must take over the old link first; in the reverse order it would become its
        // own sibling and NumberTree would never finish.
        m_Nodes[position].nextSibling = *link;
        *link = position;
    }

private:
    dynamic_array<ForestNode>& m_Nodes;
};

// Pre-order numbering from `next`; returns the subtree's span.
uint32_t NumberTree(dynamic_array<ForestNode>& nodes, int32_t position, uint32_t next)
{
    TypeRecord* record = nodes[position].record;
    record->typeIndex = next;
    uint32_t span = 1;
    // Example with next = 0 and children A (one child of its own) and B: A gets 0 + 1 = 1 and
    // returns 2, B gets 0 + 3 = 3, and the span ends at 4.
    for (int32_t child = nodes[position].firstChild; child != -1; child = nodes[child].nextSibling)
        span += NumberTree(nodes, child, next + span);
    record->typeSpan = span;
    return span;
}

// Copied field by field because a registration also carries the target and the callbacks. A field
// added to both structs must be added here too, or the record keeps its default.
void CopyRegistration(const TypeRegistration& from, TypeRecord& to)
{
    to.baseType = from.baseType;
    to.createFunction = from.createFunction;
    to.name = from.name;
    to.nameSpace = from.nameSpace;
    to.moduleName = from.moduleName;
    to.classID = from.classID;
    to.instanceSize = from.instanceSize;
    to.typeIndex = from.typeIndex;
    to.typeSpan = from.typeSpan;
    to.isAbstract = from.isAbstract;
    to.isSealed = from.isSealed;
    to.extraFlag = from.extraFlag;
    to.isStripped = from.isStripped;
    to.attributeList = from.attributeList;
    to.attributeCount = from.attributeCount;
}
} // namespace TypeManagerCpp

uint32_t TypeManager::NameHash::operator()(const char* name) const noexcept
{
    uint32_t hash = TypeManagerCpp::kFnvOffsetBasis;
    // Bytes are read as unsigned so that non-ASCII names hash alike whether or not char is signed.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = (hash ^ *p) * TypeManagerCpp::kFnvPrime;
    return hash;
}

TypeManager::TypeManager(MemLabelId label)
    : m_Label(label), m_ClassIDToType(label), m_NameToType(label), m_Placeholders(label)
{
}

TypeManager::~TypeManager()
{
    for (auto& entry : m_Placeholders)
        QUARN_DELETE(entry.second, m_Label);
}

void TypeManager::RegisterNativeType(const TypeRegistration& registration)
{
    // Written below without a null check, and the maps keep the pointer, so the record must
    // outlive the registry's use of it.
    TypeRecord* target = registration.target;
    auto existing = m_ClassIDToType.find(registration.classID);
    // Only the ID is compared, so registering the same class twice is a conflict as well.
    if (existing != m_ClassIDToType.end())
    {
        char message[512];
        FormatToBuffer(message, sizeof(message),
                       "ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                       registration.classID, registration.name, existing->second->name);
        LogWithMode(TypeManagerCpp::kClassIDConflictMode, message, __FILE__, __LINE__);
    }

    TypeManagerCpp::CopyRegistration(registration, *target);
    m_ClassIDToType[registration.classID] = target;

    if (registration.initializeCallback != nullptr || registration.postInitializeCallback != nullptr ||
        registration.cleanupCallback != nullptr)
    {
        Callbacks& callbacks = m_Callbacks[registration.classID];
        callbacks.initialize = registration.initializeCallback;
        callbacks.postInitialize = registration.postInitializeCallback;
        callbacks.cleanup = registration.cleanupCallback;
    }

    // The map keeps the name pointer, not a copy, so the string must stay alive. The namespace
    // takes no part: of two classes with one name, the later registration is found.
    if (!registration.isStripped)
        m_NameToType[target->name] = target;
}

void TypeManager::RegisterMessageParameterType(int32_t classID, TypeRecord* record, const char* name,
                                               const char* nameSpace)
{
    TypeRegistration registration;
    registration.name = name;
    registration.nameSpace = nameSpace;
    registration.moduleName = "undefined";
    registration.classID = classID;
    // The defaults left alone matter too: a null base makes the record a tree root, and isStripped
    // = false gives it an index and a name entry.
    registration.instanceSize = 0;
    registration.target = record;
    RegisterNativeType(registration);
}

void TypeManager::InitializeTypes()
{
    using TypeManagerCpp::ForestNode;

    // Start from unnumbered records, so the forest below sees every class.
    for (auto& entry : m_ClassIDToType)
    {
        entry.second->typeIndex = kUndefinedTypeIndex;
        entry.second->typeSpan = 0;
    }

    dynamic_array<ForestNode> nodes(kMemTempAlloc);
    // Only an estimate, since unregistered bases add nodes beyond it.
    nodes.reserve(m_ClassIDToType.size());
    TypeManagerCpp::ForestBuilder builder(nodes);

    // Object first, so that its tree is numbered first and the classes occupy 0 .. classes-1.
    auto objectEntry = m_ClassIDToType.find(0);
    if (objectEntry != m_ClassIDToType.end() && !objectEntry->second->isStripped)
        builder.Add(objectEntry->second);
    for (auto& entry : m_ClassIDToType)
    {
        TypeRecord* record = entry.second;
        // A class that already got its node as the base of another is passed over.
        if (!record->isStripped && record->typeIndex == kUndefinedTypeIndex)
            builder.Add(record);
    }

    // Every record that got a node (unregistered bases included) is numbered below.
    for (ForestNode& node : nodes)
        node.record->typeIndex = kUndefinedTypeIndex;

    uint32_t total = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        TypeRecord* record = nodes[i].record;
        // A base's node precedes those of its children, so a root is met first and numbers its
        // whole tree; the children are then skipped here. Children of a stripped root start trees
        // of their own.
        if (record->isStripped || record->typeIndex != kUndefinedTypeIndex)
            continue;
        total += TypeManagerCpp::NumberTree(nodes, static_cast<int32_t>(i), total);
    }

    if (total > kMaxRuntimeTypeCount)
    {
        // Type indices address the registry's object sets and the 11 type-index bits of every
        // object's flag word: the engine cannot run with more classes.
        char message[256];
        FormatToBuffer(message, sizeof(message), "Too many native types: %u registered, at most %u supported.",
                       total, kMaxRuntimeTypeCount);
        FatalErrorString(message);
        // Leaves before the table is filled: with a total of 1025, index 1024 would land one past
        // its last slot.
        return;
    }

    m_RuntimeTypes.count = total;
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        m_RuntimeTypes.types[i] = nullptr;
    for (ForestNode& node : nodes)
    {
        // A stripped root still holds kUndefinedTypeIndex, which is far above total, so it gets no
        // slot.
        if (node.record->typeIndex < total)
            m_RuntimeTypes.types[node.record->typeIndex] = node.record;
    }

    // Attribute sets of the linked kinds: one bit per class that names the kind. Only kinds that
    // this registry's classes name are cleared and refilled, so a second registry (tests) leaves
    // the sets of the process's kinds alone.
    core::hash_map<const TypeRecord*, TypeAttributeKind*> kinds(kMemTempAlloc);
    for (TypeAttributeKind* kind = TypeAttributeKind::GetFirstLinked(); kind != nullptr; kind = kind->GetNextLinked())
        kinds[kind->GetKindRecord()] = kind;
    core::hash_map<const TypeRecord*, TypeAttributeKind*> named(kMemTempAlloc);
    for (uint32_t index = 0; index < total && !kinds.empty(); ++index)
    {
        const TypeRecord* record = m_RuntimeTypes.types[index];
        if (record == nullptr || record->isStripped)
            continue;
        for (uint64_t i = 0; i < record->attributeCount; ++i)
        {
            auto found = kinds.find(record->attributeList[i].kind);
            if (found == kinds.end())
                continue;
            // The insertion succeeds only the first time a kind turns up, so its set is cleared
            // once, before its first bit, and later classes add to it.
            if (named.try_emplace(found->first, found->second).second)
                found->second->ClearTypeIndices();
            found->second->SetTypeIndex(index);
        }
    }
    // Set last, because TypeAttributeKind::Link reads this flag: from now on a newly linked kind
    // fills its own set from the finished table.
    m_TypesInitialized = true;
}

const TypeRecord* TypeManager::FindTypeByClassID(int32_t classID) const
{
    // Stripped classes are found here, although they have no name entry.
    auto found = m_ClassIDToType.find(classID);
    return found != m_ClassIDToType.end() ? found->second : nullptr;
}

const TypeRecord* TypeManager::GetOrCreatePlaceholderType(int32_t classID)
{
    {
        ReadWriteLock::AutoReadLock read(m_PlaceholderLock);
        auto found = m_Placeholders.find(classID);
        if (found != m_Placeholders.end())
            return found->second;
    }

    ReadWriteLock::AutoWriteLock write(m_PlaceholderLock);
    // Another thread may have made it between the two holds.
    auto found = m_Placeholders.find(classID);
    // Without this second look, two threads asking for one new ID would each make a record, and
    // the later would replace one already handed out.
    if (found != m_Placeholders.end())
        return found->second;
    TypeRecord* record = QUARN_NEW(TypeRecord, m_Label);
    // The other fields keep their defaults; with an undefined index and a span of 0, the record
    // derives from no numbered class and none derives from it.
    record->classID = classID;
    m_Placeholders[classID] = record;
    return record;
}

const TypeRecord* TypeManager::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        auto found = m_NameToType.find(name);
        return found != m_NameToType.end() ? found->second : nullptr;
    }
    // The hash is case-sensitive, so this form scans every name. If several differ only in case,
    // the map's walk order decides which is returned.
    for (const auto& entry : m_NameToType)
    {
        if (StrICmp(entry.first, name) == 0)
            return entry.second;
    }
    return nullptr;
}

void TypeManager::FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& out,
                                      bool onlyConcrete) const
{
    if (type == nullptr || type->typeIndex == kUndefinedTypeIndex)
        return;
    out.reserve(out.size() + type->typeSpan);
    // Index 5 with span 3 covers 5, 6 and 7; the type itself comes first.
    const uint32_t end = type->typeIndex + type->typeSpan;
    for (uint32_t index = type->typeIndex; index < end && index < m_RuntimeTypes.count; ++index)
    {
        const TypeRecord* record = m_RuntimeTypes.types[index];
        // Skipping an abstract class does not skip its subclasses, which have indices of their own
        // in the range.
        if (record == nullptr || (onlyConcrete && record->isAbstract))
            continue;
        out.push_back(record);
    }
}

void TypeManager::GetRegisteredTypes(dynamic_array<const TypeRecord*>& out) const
{
    out.reserve(out.size() + m_ClassIDToType.size());
    // Includes stripped classes, but not placeholders or bases that never registered.
    for (const auto& entry : m_ClassIDToType)
        out.push_back(entry.second);
}

void TypeManager::CallInitializeCallbacks() const
{
    // Stripped classes take part too, since registration files callbacks without looking at that
    // flag.
    for (const auto& [classID, callbacks] : m_Callbacks)
    {
        if (callbacks.initialize != nullptr)
            callbacks.initialize();
    }
}

void TypeManager::CallPostInitializeCallbacks() const
{
    for (const auto& [classID, callbacks] : m_Callbacks)
    {
        if (callbacks.postInitialize != nullptr)
            callbacks.postInitialize();
    }
}

void TypeManager::CallCleanupCallbacks() const
{
    // Walks backwards so that clean-up mirrors initialisation: IDs 1, 4, 20 are cleaned up as 20,
    // 4, 1.
    for (auto it = m_Callbacks.rbegin(); it != m_Callbacks.rend(); ++it)
    {
        if (it->second.cleanup != nullptr)
            it->second.cleanup();
    }
}

void RegisterNativeType(const TypeRegistration& registration)
{
    GetTypeManager().RegisterNativeType(registration);
}
