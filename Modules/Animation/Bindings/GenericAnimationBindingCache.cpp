/*
 * Turns hashed curve bindings into direct access to live objects. GenerateBinding reduces a path,
 * type and attribute name to a GenericBinding; the Bind methods resolve that against a transform's
 * game object into a BoundCurve; the free functions at the end read and write through it. Plain
 * fields resolve through tables of name hash to byte offset, built on first use per native type or
 * script class and kept by the cache, while other attributes go through registered custom
 * bindings. A BoundCurve holds raw addresses, so it serves only as long as its target stays alive
 * and in place.
 */
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"

#include "Modules/Animation/Bindings/AvatarBindings.h"
#include "Modules/Animation/Generated/AnimationScriptingClasses.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/ScriptRuntime/Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

// The fields of one type that curves can address. The entries lie directly behind the header in
// the same block, so this + 1 is the first of them and only a table made by MakeTable may be used;
// one created on its own has no room for entries.
struct GenericAnimationBindingCache::FieldTable
{
    struct Entry
    {
        uint32_t hash = 0;
        // Bytes from the start of the component in a native table, from the start of the script
        // object (its header included) in a script table. ResolveEntry must be given the matching
        // base address.
        uint32_t offset = 0;
        BoundCurveType type = BoundCurveType::kUnbound;
        const TypeRecord* referencedType = nullptr; // script references only
    };
    // The key ScriptTable searches by; null in native tables, which are found by type index
    // instead.
    ScriptingClassPtr scriptClass = nullptr;
    const TypeRecord* type = nullptr;
    uint32_t count = 0;

    Entry* Entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* Entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    const Entry* Find(uint32_t hash) const
    {
        const Entry* end = Entries() + count;
        // The bisection needs the entries in ascending hash order. It lands on the first entry not
        // below the hash, so the equality test afterwards is what tells a hit from a mere
        // neighbour, and of several equal hashes the first is returned.
        const Entry* at = std::lower_bound(Entries(), end, hash, [](const Entry& e, uint32_t h) { return e.hash < h; });
        return at != end && at->hash == hash ? at : nullptr;
    }
};

namespace GenericAnimationBindingCacheDetail
{
using FieldTable = GenericAnimationBindingCache::FieldTable;
using Entry = FieldTable::Entry;

// Null before CreateGenericAnimationBindingCache and again after the destroy call, so the getter
// can return null.
GenericAnimationBindingCache* s_Cache = nullptr;

// The inner words of stored references carry this flag: never animated.
constexpr FieldMetaFlags kNotAnimatable = kMetaReferenceField;
// Sets how far from zero a float must be to count as true: 0.0005 is off, while 0.01 and -1 are
// both on.
constexpr float kBoolThreshold = 0.001f;
constexpr InstructionFlags kDefaultTypeTreeFlags = 0;

bool IsOn(float value)
{
    return value > kBoolThreshold || value < -kBoolThreshold;
}

// One allocation: the header followed by the entries, sorted by hash.
FieldTable* MakeTable(const TypeRecord* type, ScriptingClassPtr scriptClass, dynamic_array<Entry>& entries)
{
    // A stable sort keeps entries with equal hashes in the order they were collected, which makes
    // the result of Find predictable: the field collected first wins.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    // Both types hold pointers, so a block aligned for the header also suits the entries placed
    // after it.
    void* memory = QUARN_MALLOC_ALIGNED(kMemAnimation, sizeof(FieldTable) + sizeof(Entry) * entries.size(),
                                        alignof(FieldTable));
    FieldTable* table = new (memory) FieldTable;
    table->type = type;
    table->scriptClass = scriptClass;
    table->count = static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        new (&table->Entries()[i]) Entry(entries[i]);
    return table;
}

void FreeTable(FieldTable* table)
{
    // Header and entries hold only plain values and pointers they do not own, so the block is
    // released without running destructors. The referenced type records are left alone.
    if (table != nullptr)
        QUARN_FREE(kMemAnimation, table);
}

// Picks the curve type from the serialized type name; kUnbound keeps the node out of the table. A
// node of a compound type is unbound itself, but WalkFields still visits its children, so its
// float members can be bound one by one.
BoundCurveType NodeType(const TypeTreeIterator& node)
{
    if ((node.GetNode().m_MetaFlag & kNotAnimatable) != 0)
        return BoundCurveType::kUnbound;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return BoundCurveType::kFloat;
    if (std::strcmp(type, "bool") == 0)
        return BoundCurveType::kBool;
    // A byte counts as a bool only when it is flagged as a toggle. Without the flag it may hold a
    // number, which writing 0 or 1 would destroy.
    if (std::strcmp(type, "UInt8") == 0 && (node.GetNode().m_MetaFlag & kMetaToggleAppearance) != 0)
        return BoundCurveType::kBool;
    if (std::strcmp(type, "int") == 0)
        return BoundCurveType::kInt;
    return BoundCurveType::kUnbound;
}

// Every node below start, depth first, with its dotted path from the top-level field down.
template <class Visit> void WalkFields(const TypeTreeIterator& start, std::string& path, Visit&& visit)
{
    // One path string serves the whole recursion: each child appends its name and cuts the string
    // back to the old length afterwards. Below "m_Color", a child "r" is visited as "m_Color.r",
    // then the path is "m_Color" again for the next sibling. The name of the start node itself
    // never enters the path.
    for (TypeTreeIterator child = start.Children(); !child.IsNull(); child = child.Next())
    {
        const size_t length = path.size();
        if (!path.empty())
            path += '.';
        path += child.Name();
        visit(child, path);
        WalkFields(child, path, visit);
        path.resize(length);
    }
}

// What a value curve or a reference curve reads from an entry of a field table.
const char* ResolveEntry(const FieldTable* table, const GenericBinding& binding, uint8_t* base, Object& owner,
                         BoundCurve& bound)
{
    // The result is the name of the value type, or null when nothing was bound. The table holds
    // only hashes, so a field that was renamed or is not animatable shows up here simply as a
    // missing entry.
    const Entry* entry = table != nullptr ? table->Find(binding.attribute) : nullptr;
    if (entry == nullptr)
    {
        bound.type = BoundCurveType::kUnbound;
        return nullptr;
    }
    bound.target = base + entry->offset;
    bound.type = entry->type;
    bound.targetObject = &owner;
    if (binding.isPPtrCurve == 0)
    {
        switch (entry->type)
        {
        case BoundCurveType::kInt:
        case BoundCurveType::kEnum:
            // Enum fields report "int" because they are read and written as 32-bit integers; only
            // enums of that width get an entry.
            return "int";
        case BoundCurveType::kBool:
            return "bool";
        case BoundCurveType::kFloat:
            return "float";
        default:
            break;
        }
    }
    else if (entry->type == BoundCurveType::kScriptReference && entry->referencedType != nullptr)
        return entry->referencedType->name;
    // Reached when curve and field do not fit together, such as a value curve on a script
    // reference or a reference curve on a float. The members filled in above are reset so that the
    // caller is not left with a usable address for the wrong kind of value.
    bound = BoundCurve();
    return nullptr;
}

// Element kinds of the runtime's type encoding that script fields bind by.
constexpr uint8_t kKindBoolean = 2;
constexpr uint8_t kKindInt32 = 8;
constexpr uint8_t kKindUInt32 = 9;
constexpr uint8_t kKindSingle = 12;
constexpr uint8_t kKindValueType = 17;
constexpr uint8_t kKindClass = 18;
// The low three bits hold one access number, not separate flags, so they are masked and compared
// as a whole: 0x26 & 0x7 gives 0x6, which is public, whereas testing for a single bit would also
// accept other levels.
constexpr int32_t kFieldAccessMask = 0x7;
constexpr int32_t kFieldPublicAccess = 0x6;
constexpr int32_t kFieldLiteralFlag = 0x40;

ScriptingClassPtr FindEngineScriptClass(const char* assembly, const char* name)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->FindClassInAssembly(assembly, "QuarnEngine", name) : nullptr;
}

// The script class a binding's script reference names, or null.
ScriptingClassPtr ScriptClassOf(PPtr<Object> script)
{
    // An unset reference is recognised by its ID of 0 before any object is looked up. The
    // reference is to a plain Object, so the type test has to come before the cast to MonoScript.
    Object* object = script.GetInstanceID() != 0 ? static_cast<Object*>(script) : nullptr;
    if (object == nullptr || !object->GetTypeRecord()->IsDerivedFrom(MonoScript::GetTypeStatic()))
        return nullptr;
    return static_cast<MonoScript*>(object)->GetScriptClass();
}

// A field the engine stores: an instance field, public or marked SerializeField, not NotSerialized.
bool IsStoredField(ScriptingFieldPtr field, ScriptingClassPtr serializeField)
{
    // Static and constant fields have no place inside an instance, so an offset for them could not
    // be added to the script object's address. When the SerializeField class was not found, only
    // public fields qualify.
    const int32_t flags = ScriptingFieldGetFlags(field);
    if ((flags & (kScriptingFieldStatic | kFieldLiteralFlag | kScriptingFieldNotSerialized)) != 0)
        return false;
    return (flags & kFieldAccessMask) == kFieldPublicAccess ||
           (serializeField != nullptr && ScriptingFieldHasAttribute(field, serializeField));
}

// The width matters because bound enums are accessed through an int32_t pointer: an enum based on
// a byte or a 64-bit integer would have the wrong number of bytes read and overwritten.
bool IsInt32Enum(ScriptingClassPtr klass)
{
    if (klass == nullptr || !ScriptingClassIsEnum(klass))
        return false;
    const ScriptingTypePtr base = ScriptingClassGetEnumBaseType(klass);
    const uint8_t kind = base != nullptr ? ScriptingTypeGetKind(base) : 0;
    return kind == kKindInt32 || kind == kKindUInt32;
}

// The first stored field of that name on the class or a script base below the engine's behaviour class.
ScriptingFieldPtr FindStoredField(ScriptingClassPtr klass, const char* name, ScriptingClassPtr stop,
                                  ScriptingClassPtr serializeField)
{
    // Goes from the most derived class upwards. A field of the right name that is not stored does
    // not end the search; a base may still have one that is.
    for (; klass != nullptr && klass != stop; klass = ScriptingClassGetParent(klass))
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, name);
        if (field != nullptr && IsStoredField(field, serializeField))
            return field;
    }
    return nullptr;
}

// Collects the entries of one script class by recursion through its structs. All levels share
// entries and path, and AddField puts path back to its old length before it returns. ScriptTable
// fills the members by position, so their order must not change.
struct ScriptTableBuild
{
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr notKeyable = nullptr;
    dynamic_array<Entry>& entries;
    std::string path;

    // The fields of klass at base (an offset into the script object), their names after the path.
    void AddFields(ScriptingClassPtr klass, ScriptingClassPtr stop, uint32_t base, bool topLevel, int depth)
    {
        // Nested structs are followed a few levels deep: a value type cannot contain itself.
        constexpr int kMaxDepth = 8;
        // The script's own fields run at depth 0 and each struct adds one, so level 8 is still
        // collected and anything deeper is left out without a message.
        if (depth > kMaxDepth)
            return;
        dynamic_array<ScriptingClassPtr> chain(kMemTempAlloc);
        // Gathered from derived to base and then read backwards. For the script itself the walk
        // ends below the engine's behaviour class; nested structs pass a null stop and are
        // followed to the top of their hierarchy.
        for (ScriptingClassPtr at = klass; at != nullptr && at != stop; at = ScriptingClassGetParent(at))
            chain.push_back(at);
        // Bases first, as the fields are stored.
        for (size_t c = chain.size(); c-- > 0;)
        {
            dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
            ScriptingClassGetFields(chain[c], fields);
            for (ScriptingFieldPtr field : fields)
                AddField(field, base, topLevel, depth);
        }
    }

    void AddField(ScriptingFieldPtr field, uint32_t base, bool topLevel, int depth)
    {
        if (!IsStoredField(field, serializeField))
            return;
        // Not keyable: neither the field nor anything nested inside it.
        if (notKeyable != nullptr && ScriptingFieldHasAttribute(field, notKeyable))
            return;
        // Example for the nested case below, assuming a 16-byte header: a struct at offset 24 of
        // the script has a field that reports offset 20. Its place in the script object is 24 +
        // (20 - 16) = 28.
        const int32_t fieldOffset = ScriptingFieldGetOffset(field);
        const ScriptingTypePtr type = ScriptingFieldGetType(field);
        // A field cannot start inside the object header, and subtracting the header size from such
        // an offset would wrap round to a huge unsigned value.
        if (fieldOffset < kScriptingObjectHeaderSize || type == nullptr)
            return;
        // Value types nested in a struct count their offsets as in a boxed copy, header included.
        const uint32_t offset = topLevel ? static_cast<uint32_t>(fieldOffset)
                                         : base + static_cast<uint32_t>(fieldOffset - kScriptingObjectHeaderSize);
        const size_t length = path.size();
        if (!path.empty())
            path += '.';
        path += ScriptingFieldGetName(field);
        const uint8_t kind = ScriptingTypeGetKind(type);
        ScriptingClassPtr klass = ScriptingTypeGetClass(type);
        // Hashes the path as it stands at the moment of the call, so it must run before path is
        // cut back. A float speed inside a struct field stats is entered under the hash of
        // "stats.speed".
        auto add = [&](BoundCurveType bound, const TypeRecord* referenced = nullptr) {
            entries.push_back({kinetra::NameHash(path.c_str()), offset, bound, referenced});
        };
        // The order of the tests matters: an enum is a value type as well, so the 32-bit enum test
        // has to precede the struct test. Object references are taken from the top level only, and
        // kinds that match no branch get no entry.
        if (kind == kKindSingle)
            add(BoundCurveType::kFloat);
        else if (kind == kKindBoolean)
            add(BoundCurveType::kBool);
        else if (kind == kKindInt32)
            add(BoundCurveType::kInt);
        else if (kind == kKindValueType && IsInt32Enum(klass))
            add(BoundCurveType::kEnum);
        else if (kind == kKindValueType && klass != nullptr &&
                 (ScriptingClassGetFlags(klass) & ScriptRuntime::kTypeSerializable) != 0)
            AddFields(klass, nullptr, offset, false, depth + 1);
        else if (kind == kKindClass && topLevel && klass != nullptr)
        {
            // The native type is kept because its name is what ResolveEntry returns as the value
            // type of a reference curve. Plain Object and script behaviours are excluded, so
            // fields of those types cannot be bound.
            const TypeRecord* native = FindNativeTypeForScriptClass(klass);
            if (native != nullptr && native != Object::GetTypeStatic() &&
                !native->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
                add(BoundCurveType::kScriptReference, native);
        }
        path.resize(length);
    }
};

// Script tables are keyed by class pointers, which do not outlive the script domain. If the tables
// stayed, a class loaded later at the same address could be given the offsets of another one.
void ClearScriptTablesOnUnload(void* cache)
{
    static_cast<GenericAnimationBindingCache*>(cache)->ClearScriptFieldTables();
}
bool IsScriptBehaviourType(int32_t classID)
{
    return classID == MonoBehaviour::GetTypeStatic()->classID;
}

ScriptingClassPtr EngineBehaviourClass()
{
    return GetScriptClassOfNativeType(MonoBehaviour::GetTypeStatic());
}

// A script field of that exact name whose type is a 32-bit enum, on the class of the script reference.
bool IsEnumScriptField(const TypeRecord* type, PPtr<Object> script, const char* attribute)
{
    if (attribute == nullptr || !type->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        return false;
    const ScriptingClassPtr klass = ScriptClassOf(script);
    if (klass == nullptr)
        return false;
    const ScriptingFieldPtr field = FindStoredField(
        klass, attribute, EngineBehaviourClass(), FindEngineScriptClass("QuarnEngine.CoreModule.dll", "SerializeField"));
    const ScriptingTypePtr fieldType = field != nullptr ? ScriptingFieldGetType(field) : nullptr;
    return fieldType != nullptr && ScriptingTypeGetKind(fieldType) == kKindValueType &&
           IsInt32Enum(ScriptingTypeGetClass(fieldType));
}

// For script behaviours the first whose class is the script reference's or derives from it; else
// the first component of the class or a derived one.
Object* FindTargetComponent(const GenericBinding& binding, GameObject& gameObject)
{
    if (IsScriptBehaviourType(binding.typeID))
    {
        const ScriptingClassPtr klass = ScriptClassOf(binding.script);
        if (klass == nullptr)
            return nullptr;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            // The cast to MonoBehaviour below relies on this test, as the component list mixes
            // native and script components and may have empty slots.
            if (component == nullptr || !component->GetTypeRecord()->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
                continue;
            MonoScript* script = static_cast<MonoBehaviour*>(component)->GetScript();
            const ScriptingClassPtr own = script != nullptr ? script->GetScriptClass() : nullptr;
            if (own != nullptr && (own == klass || ScriptingClassIsSubclassOf(own, klass)))
                return component;
        }
        return nullptr;
    }
    const TypeRecord* type = GetTypeManager().FindTypeByClassID(binding.typeID);
    return type != nullptr ? gameObject.QueryComponentByType(type) : nullptr;
}
} // namespace GenericAnimationBindingCacheDetail

// Here attribute is the kind number itself, whereas GenerateBinding stores a name hash or a
// binding's index. Code that reads the binding has to know it is a transform binding before it
// interprets attribute.
void CreateTransformBinding(const char* path, uint32_t kind, GenericBinding& binding)
{
    binding = GenericBinding();
    binding.path = kinetra::NameHash(path);
    binding.attribute = kind;
    binding.typeID = Transform::GetTypeStatic()->classID;
}

// Both parts are needed: an Animator attribute that is no humanoid curve keeps the same typeID but
// not this customType. Only when this holds is attribute a humanoid curve index.
bool IsAnimatorCurveBinding(const GenericBinding& binding)
{
    return binding.typeID == kAnimatorClassID && binding.customType == kAnimatorCurveCustomType;
}

GenericAnimationBindingCache::GenericAnimationBindingCache() : m_IsActiveHash(kinetra::NameHash("m_IsActive")) {}

// Frees the tables only. The custom bindings in the slots belong to whoever registered them.
GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    using namespace GenericAnimationBindingCacheDetail;
    ClearScriptFieldTables();
    for (FieldTable* table : m_NativeTables)
        FreeTable(table);
}

void GenericAnimationBindingCache::RegisterBinding(const TypeRecord* classType, int32_t bindingKind,
                                                   IAnimationBinding* binding)
{
    QUARN_FAIL_RETURN_VOID_IF(bindingKind < 0 || bindingKind >= kCustomBindingSlotCount,
                              "Animation binding number %d is out of range", bindingKind);
    // One number may be registered for several types: every call adds a pair, while the slot keeps
    // the binding given last. GenerateBinding tries the pairs in this order, so where two bindings
    // know the same attribute the one registered earlier is used.
    m_Pairs.push_back({classType, bindingKind});
    m_Slots[bindingKind] = binding;
}

void GenericAnimationBindingCache::UnregisterBinding(int32_t bindingKind)
{
    if (bindingKind < 0 || bindingKind >= kCustomBindingSlotCount)
        return;
    // Bound curves keep their own pointer to the binding, so clearing the slot does not detach
    // them; the binding must outlive every curve still bound to it.
    m_Slots[bindingKind] = nullptr;
    m_Pairs.erase(std::remove_if(m_Pairs.begin(), m_Pairs.end(),
                                 [&](const RegisteredPair& pair) { return pair.number == bindingKind; }),
                  m_Pairs.end());
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int32_t number) const
{
    return number >= 0 && number < kCustomBindingSlotCount ? m_Slots[number] : nullptr;
}

// Starts from the plain form, with attribute as the name hash that field tables are searched by.
// If a humanoid curve or a custom binding knows the attribute, the hash is replaced by its index
// there and customType says who interprets it. A null type leaves typeID at -1 and stops early.
void GenericAnimationBindingCache::GenerateBinding(const char* path, const TypeRecord* type, PPtr<Object> script,
                                                   const char* attribute, bool referenceCurve,
                                                   GenericBinding& binding) const
{
    binding = GenericBinding();
    binding.path = kinetra::NameHash(path);
    binding.attribute = kinetra::NameHash(attribute);
    binding.typeID = type != nullptr ? type->classID : -1;
    binding.isPPtrCurve = referenceCurve ? 1 : 0;
    binding.script = script;
    if (type == nullptr)
        return;
    if (!referenceCurve)
        binding.isIntegerCurve =
            GenericAnimationBindingCacheDetail::IsEnumScriptField(type, script, attribute) ? 1 : 0;
    // Humanoid curves take precedence over registered bindings. An Animator attribute that is not
    // among them falls through to the loop below.
    if (IsAnimatorClass(type) && !referenceCurve)
    {
        const int32_t index = kinetra::GetHumanoidCurveIndex(binding.attribute);
        if (index >= 0)
        {
            binding.attribute = static_cast<uint32_t>(index);
            binding.customType = kAnimatorCurveCustomType;
            return;
        }
    }
    for (const RegisteredPair& pair : m_Pairs)
    {
        const IAnimationBinding* custom = m_Slots[pair.number];
        if (custom == nullptr || pair.type == nullptr || !type->IsDerivedFrom(pair.type))
            continue;
        // A negative index means the binding does not know this attribute, or not for this kind of
        // curve, and the next pair is tried. If none accepts it, the name hash set at the start
        // stays in place.
        const int32_t index = custom->FindAttribute(attribute, referenceCurve);
        if (index < 0)
            continue;
        binding.attribute = static_cast<uint32_t>(index);
        binding.customType = static_cast<uint8_t>(pair.number);
        return;
    }
}

// Returns the name of the value type, or null when the binding cannot be resolved. The tests run
// from special to general, so a custom binding is honoured even if the type also has a plain field
// of that name; native fields come last.
const char* GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform,
                                                      BoundCurve& bound)
{
    bound = BoundCurve();
    GameObject& gameObject = transform.GetGameObject();
    if (binding.customType != 0)
        return BindCustom(binding, gameObject, bound);
    if (binding.typeID == GameObject::GetTypeStatic()->classID)
    {
        // The active state is the one attribute of a game object that can be bound, and only by a
        // value curve. A path hash of 0 is refused.
        if (binding.attribute != m_IsActiveHash || binding.path == 0 || binding.isPPtrCurve != 0)
            return nullptr;
        bound.type = BoundCurveType::kGameObjectActive;
        bound.targetObject = &gameObject;
        return "bool";
    }
    // Reports a type without binding anything: bound stays in its reset state, so a non-null
    // result does not prove there is a target to write to.
    if (binding.typeID == kAnimatorClassID)
        return "float";
    if (GenericAnimationBindingCacheDetail::IsScriptBehaviourType(binding.typeID))
        return BindScriptField(binding, gameObject, bound);
    return BindNativeField(binding, gameObject, bound);
}

// Does the custom and script part of BindGeneric only. Game object state, Animator curves and
// native fields give null here and are left to the caller.
const char* GenericAnimationBindingCache::BindCustomOrScript(const GenericBinding& binding, Transform& transform,
                                                             BoundCurve& bound)
{
    bound = BoundCurve();
    GameObject& gameObject = transform.GetGameObject();
    if (binding.customType != 0)
        return BindCustom(binding, gameObject, bound);
    if (GenericAnimationBindingCacheDetail::IsScriptBehaviourType(binding.typeID))
        return BindScriptField(binding, gameObject, bound);
    return nullptr;
}

const char* GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, GameObject& gameObject,
                                                     BoundCurve& bound) const
{
    Object* target = GenericAnimationBindingCacheDetail::FindTargetComponent(binding, gameObject);
    const IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (target == nullptr || custom == nullptr)
        return nullptr;
    // The stored attribute is the index found by name when the binding was generated; BindToTarget
    // turns it into the index for this particular target, or a negative one if the target lacks
    // it. Reads and writes must therefore use boundIndex, not binding.attribute.
    const int32_t index = custom->BindToTarget(*target, static_cast<int32_t>(binding.attribute));
    const char* type = index >= 0 ? custom->GetValueType(index) : nullptr;
    if (type == nullptr)
        return nullptr;
    // The binding number doubles as the curve type. The numbers must stay apart from the built-in
    // types, or the switches in the get and set functions would take the curve for a plain field
    // and use its unset target address.
    bound.type = static_cast<BoundCurveType>(binding.customType);
    bound.customBinding = custom;
    bound.boundIndex = index;
    bound.targetObject = target;
    return type;
}

const char* GenericAnimationBindingCache::BindNativeField(const GenericBinding& binding, GameObject& gameObject,
                                                          BoundCurve& bound)
{
    const TypeRecord* type = GetTypeManager().FindTypeByClassID(binding.typeID);
    Component* component = type != nullptr ? gameObject.QueryComponentByType(type) : nullptr;
    if (component == nullptr)
        return nullptr;
    // The table is chosen by the component's actual type, which may derive from the bound one, so
    // the offsets match the object really found.
    return GenericAnimationBindingCacheDetail::ResolveEntry(NativeTable(*component), binding,
                                                            reinterpret_cast<uint8_t*>(component), *component, bound);
}

// Built from the first object of a type that is bound and then used for all others of that type,
// so the offsets must depend on the type alone, not on the state of the object.
const GenericAnimationBindingCache::FieldTable* GenericAnimationBindingCache::NativeTable(Object& object)
{
    using namespace GenericAnimationBindingCacheDetail;
    const TypeRecord* type = object.GetTypeRecord();
    const uint32_t index = type->typeIndex;
    if (index >= m_NativeTables.size())
        m_NativeTables.resize_initialized(index + 1, nullptr);
    if (m_NativeTables[index] != nullptr)
        return m_NativeTables[index];

    TypeTree tree(kMemTempAlloc);
    GenerateTypeTreeForObject(&object, kDefaultTypeTreeFlags, tree);
    dynamic_array<Entry> entries(kMemTempAlloc);
    std::string path;
    if (!tree.Root().IsNull())
        WalkFields(tree.Root(), path, [&](const TypeTreeIterator& node, const std::string& at) {
            const BoundCurveType kind = NodeType(node);
            const uint32_t offset = node.GetByteOffset();
            // ResolveEntry adds the offset to the component's address, so only nodes with a plain
            // distance from the start of the object can have an entry.
            if (kind == BoundCurveType::kUnbound || offset == kNoByteOffset || (offset & 0x80000000u) != 0)
                return;
            entries.push_back({kinetra::NameHash(at.c_str()), offset, kind, nullptr});
        });
    // A type without animatable fields gets an empty table too, which keeps its type tree from
    // being generated again on the next bind.
    m_NativeTables[index] = MakeTable(type, nullptr, entries);
    return m_NativeTables[index];
}

const char* GenericAnimationBindingCache::BindScriptField(const GenericBinding& binding, GameObject& gameObject,
                                                          BoundCurve& bound)
{
    using namespace GenericAnimationBindingCacheDetail;
    Object* behaviour = FindTargetComponent(binding, gameObject);
    if (behaviour == nullptr)
        return nullptr;
    // A behaviour can exist without its script object; then there is no memory to bind to and the
    // curve stays unbound.
    const ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(behaviour)->GetInstance();
    if (instance == nullptr)
        return nullptr;
    // Uses the class of the instance, not the one the binding names: the component may be of a
    // derived class, whose table also covers the fields of its script bases. The address counts
    // from the script object, while bound.targetObject names the behaviour.
    const FieldTable* table = ScriptTable(*behaviour, ScriptingObjectGetClass(instance));
    return ResolveEntry(table, binding, reinterpret_cast<uint8_t*>(instance), *behaviour, bound);
}

const GenericAnimationBindingCache::FieldTable* GenericAnimationBindingCache::ScriptTable(Object& behaviour,
                                                                                         ScriptingClassPtr klass)
{
    using namespace GenericAnimationBindingCacheDetail;
    for (const FieldTable* table : m_ScriptTables)
    {
        if (table->scriptClass == klass)
            return table;
    }
    dynamic_array<Entry> entries(kMemTempAlloc);
    ScriptTableBuild build{FindEngineScriptClass("QuarnEngine.CoreModule.dll", "SerializeField"),
                           GetAnimationScriptingClasses()->notKeyableAttribute, entries,
                           {}};
    // The fields of the script itself already report offsets from the start of the object, hence a
    // base of 0 and topLevel set. The table is stored even if empty, so each class is examined
    // once until the tables are cleared.
    build.AddFields(klass, EngineBehaviourClass(), 0, true, 0);
    m_ScriptTables.push_back(MakeTable(behaviour.GetTypeRecord(), klass, entries));
    return m_ScriptTables.back();
}

void GenericAnimationBindingCache::ClearScriptFieldTables()
{
    // Bound curves copy the address and type out of an entry and keep no pointer to the table. The
    // next bind of a class builds its table anew.
    for (FieldTable* table : m_ScriptTables)
        GenericAnimationBindingCacheDetail::FreeTable(table);
    m_ScriptTables.clear_dealloc();
}

GenericAnimationBindingCache* GetGenericAnimationBindingCache()
{
    return GenericAnimationBindingCacheDetail::s_Cache;
}

void CreateGenericAnimationBindingCache()
{
    using namespace GenericAnimationBindingCacheDetail;
    if (s_Cache != nullptr)
        return;
    s_Cache = QUARN_NEW(GenericAnimationBindingCache, kMemAnimation);
    SetAnimationModule(s_Cache);
    // The cache pointer is registered as the callback's argument, so the destroy function has to
    // unregister the same pair while s_Cache is still set.
    GetGlobalCallbacks().beforeDomainUnload.Register(&ClearScriptTablesOnUnload, s_Cache);
}

void DestroyGenericAnimationBindingCache()
{
    using namespace GenericAnimationBindingCacheDetail;
    if (s_Cache == nullptr)
        return;
    // Unregistering comes before the delete, otherwise a later domain unload would call into freed
    // memory. The module pointer is withdrawn only if it still is this cache, so a module set by
    // someone else in between is kept.
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&ClearScriptTablesOnUnload, s_Cache);
    if (GetAnimationModule() == s_Cache)
        SetAnimationModule(nullptr);
    QUARN_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}

Transform* FindTransformByPathHash(Transform& root, uint32_t pathHash)
{
    // Gathers the transforms afresh on every call and searches them one by one; the first with the
    // hash is returned. To resolve many paths under one root, collecting once is cheaper.
    dynamic_array<CollectedTransform> entries(kMemTempAlloc);
    CollectTransforms(root, kinetra::PathHash(), entries, nullptr, AvatarBindingMode::kHierarchy);
    for (const CollectedTransform& entry : entries)
    {
        if (entry.pathHash == pathHash)
            return entry.transform;
    }
    return nullptr;
}

float GetBoundFloatValue(const BoundCurve& bound)
{
    switch (bound.type)
    {
    case BoundCurveType::kFloat:
        return *static_cast<const float*>(bound.target);
    case BoundCurveType::kBool:
        // Any non-zero byte reads as 1, so a stored 2 is not passed on as 2.
        return *static_cast<const uint8_t*>(bound.target) != 0 ? 1.0f : 0.0f;
    case BoundCurveType::kGameObjectActive:
        return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case BoundCurveType::kInt:
    case BoundCurveType::kEnum:
        // A float represents whole numbers exactly only up to 16777216, so larger integers may be
        // rounded: 16777217 reads as 16777216.
        return static_cast<float>(*static_cast<const int32_t*>(bound.target));
    default:
        break;
    }
    if (bound.IsCustom() && bound.customBinding != nullptr && bound.targetObject != nullptr)
        return bound.customBinding->GetFloatValue(*bound.targetObject, bound.boundIndex);
    return 0.0f;
}

// The result says whether a field in memory now holds a different value. The active state and
// custom bindings return false even if something changed, because they act through SetActive or
// the binding's own setter instead of a raw write.
bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    using namespace GenericAnimationBindingCacheDetail;
    switch (bound.type)
    {
    case BoundCurveType::kFloat:
    {
        float& stored = *static_cast<float*>(bound.target);
        const bool changed = stored != value;
        stored = value;
        return changed;
    }
    case BoundCurveType::kBool:
    {
        uint8_t& stored = *static_cast<uint8_t*>(bound.target);
        // The byte is normalised to 0 or 1, so a blended value of 0.3 already switches the field
        // on.
        const uint8_t next = IsOn(value) ? 1 : 0;
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    case BoundCurveType::kGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(IsOn(value));
        return false;
    case BoundCurveType::kInt:
    case BoundCurveType::kEnum:
    {
        int32_t& stored = *static_cast<int32_t*>(bound.target);
        // Rounds to the nearest integer with halves going up: 1.4 gives 1, 2.5 gives 3 and -2.5
        // gives -2. A bare cast would cut towards zero, turning 1.9 into 1. The value must lie
        // within the int32 range for the conversion to be defined.
        const int32_t next = static_cast<int32_t>(std::floor(value + 0.5f));
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    default:
        break;
    }
    if (bound.IsCustom() && bound.customBinding != nullptr && bound.targetObject != nullptr)
        bound.customBinding->SetFloatValue(*bound.targetObject, bound.boundIndex, value);
    return false;
}

// Gives the instance ID of the referenced object; 0 is returned for a curve that is not a bound
// reference.
int32_t GetBoundPPtrValue(const BoundCurve& bound)
{
    if (bound.type == BoundCurveType::kScriptReference)
        return GetInstanceIDFromScriptingWrapper(*static_cast<ScriptingObjectPtr*>(bound.target));
    if (bound.IsCustom() && bound.customBinding != nullptr && bound.targetObject != nullptr)
        return bound.customBinding->GetReferenceValue(*bound.targetObject, bound.boundIndex);
    return 0;
}

bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.type == BoundCurveType::kScriptReference)
    {
        ScriptingObjectPtr& stored = *static_cast<ScriptingObjectPtr*>(bound.target);
        // Script fields hold wrapper objects rather than IDs, so the ID is translated first and
        // the change is judged by comparing wrappers.
        const ScriptingObjectPtr next = GetScriptingWrapperForInstanceID(instanceID);
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    if (bound.IsCustom() && bound.customBinding != nullptr && bound.targetObject != nullptr)
        bound.customBinding->SetReferenceValue(*bound.targetObject, bound.boundIndex, instanceID);
    return false;
}

// Raw writes through a bound curve bypass the object's setters, so this call is how the object
// learns of them. It belongs after the writes, when the new values are in place.
void NotifyAnimatedObject(Object& object)
{
    object.AwakeFromLoad(AwakeFromLoadMode::AnimatedValuesWritten);
}
