/*
 * Reads attribute data off script classes and fields through the scripting backend and caches the
 * per-class answers. ScanClassAttribute is the core: it takes the attribute's usage rule, finds
 * the class that carries the attribute and builds the attribute objects, whose fields are then
 * copied out by offset. The manager's three queries look in their own map first, scan on a miss
 * and store the answer. One static pointer holds the manager, and the cache clearing callback
 * reaches it through that pointer.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingCustomAttributes.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

#include <cstring>

namespace ManagedAttributeManagerCpp
{
ManagedAttributeManager* s_Manager = nullptr;

// Attribute targets that make an attribute a class attribute (class, struct, enum, interface).
constexpr int32_t kClassTargets = 0x41c;

// Copies sizeof(T) bytes from the field's offset inside the object with no check of the field's
// type, so T must match the field's size. A null object or field gives zero, which callers read as
// false, 0 or a null reference.
template <class T> T ReadField(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    T value{};
    if (object != nullptr && field != nullptr)
        std::memcpy(&value, reinterpret_cast<const char*>(object) + ScriptingFieldGetOffset(field), sizeof(T));
    return value;
}

bool ClassCarries(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    const ScriptingCustomAttrInfo info = ScriptingCustomAttrsFromClass(klass);
    return info != kScriptingNoCustomAttributes && ScriptingCustomAttrsHasAttribute(info, attributeClass);
}

// The attribute objects of the element that are of `attributeClass` (or derived), in declaration order.
void CollectAttributes(ScriptingCustomAttrInfo info, ScriptingClassPtr attributeClass,
                       dynamic_array<ScriptingObjectPtr>& matches)
{
    ScriptingArrayPtr all = ScriptingCustomAttrsConstruct(info);
    const int32_t count = ScriptingArrayLength(all);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr attribute = *ScriptingArrayGetObjectElementAddress(all, i);
        if (attribute != nullptr && ScriptingClassHasParent(ScriptingObjectGetClass(attribute), attributeClass))
            matches.push_back(attribute);
    }
}

void ClearCallback()
{
    // The constructor registers this callback before CreateManagedAttributeManager has stored the
    // pointer, so a null manager has to be accepted.
    if (s_Manager != nullptr)
        s_Manager->ClearCaches();
}
} // namespace ManagedAttributeManagerCpp

ScriptingAttributeUsage GetScriptingAttributeUsage(ScriptingClassPtr attributeClass)
{
    using namespace ManagedAttributeManagerCpp;
    ScriptingAttributeUsage usage;
    ScriptingClassPtr usageClass = GetCorlibScriptingClass("System", "AttributeUsageAttribute");
    if (attributeClass == nullptr || usageClass == nullptr)
        return usage;
    if (attributeClass == usageClass)
        return ScriptingAttributeUsage{false, true, 4};

    ScriptingFieldPtr targets = ScriptingClassGetFieldByName(usageClass, "m_attributeTarget");
    ScriptingFieldPtr inherited = ScriptingClassGetFieldByName(usageClass, "m_inherited");
    ScriptingFieldPtr allowMultiple = ScriptingClassGetFieldByName(usageClass, "m_allowMultiple");
    // One missing field decides the spelling for all three, so names from the two sets are never
    // mixed.
    if (targets == nullptr)
    {
        // The other class library's spelling of the same fields.
        targets = ScriptingClassGetFieldByName(usageClass, "valid_on");
        inherited = ScriptingClassGetFieldByName(usageClass, "inherited");
        allowMultiple = ScriptingClassGetFieldByName(usageClass, "allow_multiple");
    }
    ScriptingClassPtr attributeBase = GetCorlibScriptingClass("System", "Attribute");
    // The nearest class with the attribute decides all three values and ends the walk; nothing is
    // merged from bases further up. The walk stops short of System.Attribute, so a rule on that
    // base itself is not read and the defaults apply.
    for (ScriptingClassPtr c = attributeClass; c != nullptr && c != attributeBase; c = ScriptingClassGetParent(c))
    {
        const ScriptingCustomAttrInfo info = ScriptingCustomAttrsFromClass(c);
        if (info == kScriptingNoCustomAttributes || !ScriptingCustomAttrsHasAttribute(info, usageClass))
            continue;
        ScriptingObjectPtr rule = ScriptingCustomAttrsGetAttribute(info, usageClass);
        usage.allowMultiple = ReadField<uint8_t>(rule, allowMultiple) != 0;
        usage.inherited = ReadField<uint8_t>(rule, inherited) != 0;
        usage.targets = ReadField<int32_t>(rule, targets);
        return usage;
    }
    return usage;
}

bool ScanClassAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass, ScriptingAttributeHit& hit)
{
    using namespace ManagedAttributeManagerCpp;
    hit.foundOn = nullptr;
    // Cleared on entry, so a caller can reuse one hit along a whole chain and a refused scan
    // leaves no earlier result behind.
    hit.matches.clear();
    if (klass == nullptr || attributeClass == nullptr)
        return false;
    const ScriptingAttributeUsage usage = GetScriptingAttributeUsage(attributeClass);
    // The mask 0x41c is 4 + 8 + 16 + 1024. An attribute for methods only (64) gives 64 & 0x41c = 0
    // and is refused without a scan; one for classes and methods (68) leaves 4, and the default -1
    // leaves the whole mask.
    if ((usage.targets & kClassTargets) == 0)
        return false; // never put on classes, so never found there
    if (usage.inherited)
    {
        // The walk ends at the nearest carrier, so when a class and its base both carry the
        // attribute, the base's objects are not among the matches.
        for (ScriptingClassPtr c = klass; c != nullptr && hit.foundOn == nullptr; c = ScriptingClassGetParent(c))
            if (ClassCarries(c, attributeClass))
                hit.foundOn = c;
    }
    else if (ClassCarries(klass, attributeClass))
        hit.foundOn = klass;
    if (hit.foundOn == nullptr)
        return false;

    CollectAttributes(ScriptingCustomAttrsFromClass(hit.foundOn), attributeClass, hit.matches);
    return true;
}

void GetFormerlySerializedNames(ScriptingFieldPtr field, dynamic_array<core::string>& names)
{
    using namespace ManagedAttributeManagerCpp;
    names.clear();
    const CoreScriptingClasses* core = GetCoreScriptingClasses();
    ScriptingClassPtr attributeClass = core != nullptr ? core->formerlySerializedAsAttribute : nullptr;
    const ScriptingCustomAttrInfo info = field != nullptr ? ScriptingCustomAttrsFromField(field) : kScriptingNoCustomAttributes;
    if (attributeClass == nullptr || info == kScriptingNoCustomAttributes ||
        !ScriptingCustomAttrsHasAttribute(info, attributeClass))
        return;
    ScriptingFieldPtr oldName = ScriptingClassGetFieldByName(attributeClass, "m_oldName");
    dynamic_array<ScriptingObjectPtr> matches(kMemTempAlloc);
    CollectAttributes(info, attributeClass, matches);
    for (ScriptingObjectPtr attribute : matches)
    {
        core::string name = ScriptingStringToCoreString(ReadField<ScriptingStringPtr>(attribute, oldName));
        if (!name.empty())
            names.push_back(std::move(name));
    }
}

ManagedAttributeManager::ManagedAttributeManager()
    : m_DisallowMultiple(kMemScriptManager), m_RequiredComponents(kMemScriptManager),
      m_ExecutionOrders(kMemScriptManager)
{
    GetGlobalCallbacks().clearSerializationCaches.Register(&ManagedAttributeManagerCpp::ClearCallback);
}

ManagedAttributeManager::~ManagedAttributeManager()
{
    GetGlobalCallbacks().clearSerializationCaches.Unregister(&ManagedAttributeManagerCpp::ClearCallback);
}

void ManagedAttributeManager::ClearCaches()
{
    // An entry is not refreshed once stored, so clearing is the one way to get a new answer for a
    // class already asked about.
    m_DisallowMultiple.clear();
    m_RequiredComponents.clear();
    m_ExecutionOrders.clear();
}

ScriptingClassPtr ManagedAttributeManager::GetDisallowMultipleComponentClass(ScriptingClassPtr klass)
{
    // find_value gives a pointer to the stored value, so a cached null (no such class) is told
    // apart from a class not asked about yet.
    if (ScriptingClassPtr* cached = m_DisallowMultiple.find_value(klass))
        return *cached;
    ScriptingClassPtr answer = nullptr;
    ScriptingClassPtr attribute = GetCoreScriptingClasses()->disallowMultipleComponent;
    ScriptingAttributeHit hit;
    // The loop does not stop at a hit, since each later hit is a higher class. Take Leaf deriving
    // from Mid, Mid from Base, and an inherited attribute on Mid: the scan of Leaf sets Leaf, the
    // scan of Mid overwrites it with Mid, Base finds nothing, and the answer is Mid.
    for (ScriptingClassPtr c = klass; c != nullptr && attribute != nullptr; c = ScriptingClassGetParent(c))
        if (ScanClassAttribute(c, attribute, hit))
            answer = c; // the highest class whose scan finds it wins
    m_DisallowMultiple.insert(klass, answer);
    return answer;
}

void ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required)
{
    required.clear();
    if (const dynamic_array<ScriptingClassPtr>* cached = m_RequiredComponents.find_value(klass))
    {
        required.assign(cached->begin(), cached->end());
        return;
    }
    dynamic_array<ScriptingClassPtr> answer(kMemScriptManager);
    ScriptingClassPtr attribute = GetCoreScriptingClasses()->requireComponent;
    if (attribute != nullptr)
    {
        ScriptingFieldPtr slots[] = {ScriptingClassGetFieldByName(attribute, "m_Type0"),
                                     ScriptingClassGetFieldByName(attribute, "m_Type1"),
                                     ScriptingClassGetFieldByName(attribute, "m_Type2")};
        ScriptingAttributeHit hit;
        // An inherited attribute is found again from the classes below its carrier, so the list
        // can name a type more than once; nothing here removes repeats.
        for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
        {
            if (!ScanClassAttribute(c, attribute, hit))
                continue;
            for (ScriptingObjectPtr match : hit.matches)
                for (ScriptingFieldPtr slot : slots)
                    if (ScriptingClassPtr type = ScriptingClassFromSystemType(
                            ManagedAttributeManagerCpp::ReadField<ScriptingSystemTypePtr>(match, slot)))
                        answer.push_back(type);
        }
    }
    // The caller's copy is made first, because the insert below moves the list away.
    required.assign(answer.begin(), answer.end());
    m_RequiredComponents.insert(klass, std::move(answer));
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    if (const int32_t* cached = m_ExecutionOrders.find_value(klass))
        return *cached;
    int32_t answer = 0;
    ScriptingClassPtr attribute = GetCoreScriptingClasses()->defaultExecutionOrder;
    ScriptingAttributeHit hit;
    // The scan follows the attribute's usage rule, so an inherited order may come from a base
    // class. It also refuses a null attribute class, which leaves 0. Only the first match is read.
    if (ScanClassAttribute(klass, attribute, hit) && !hit.matches.empty())
        answer = ManagedAttributeManagerCpp::ReadField<int32_t>(hit.matches[0],
                                                                ScriptingClassGetFieldByName(attribute, "m_Order"));
    m_ExecutionOrders.insert(klass, answer);
    return answer;
}

void CreateManagedAttributeManager()
{
    if (ManagedAttributeManagerCpp::s_Manager == nullptr)
        ManagedAttributeManagerCpp::s_Manager = QUARN_NEW(ManagedAttributeManager, kMemScriptManager);
}

void DestroyManagedAttributeManager()
{
    QUARN_DELETE(ManagedAttributeManagerCpp::s_Manager, kMemScriptManager);
    // Without this reset a later create would keep the deleted manager's pointer instead of making
    // a new one.
    ManagedAttributeManagerCpp::s_Manager = nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return ManagedAttributeManagerCpp::s_Manager;
}
