/*
 * Finds the components of a game object, and optionally of its children or parents, that match a
 * script type. The type is turned once into a descriptor with a match mode; a Search walks the
 * objects and collects native Component pointers; script wrappers are made only after the walk,
 * for a single result, an array or the caller's list. Failures travel back through an exception
 * slot, which GetComponentsImplementationOrRaise turns into a raised exception.
 * StoreComponentFastPathSearch bypasses the walk for types that have a native type.
 */
#include "Runtime/Scripting/ComponentSearch.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace ComponentSearchCpp
{
enum class MatchMode
{
    NativeType,  // an engine class: the component's native type derives from it
    ScriptClass, // a script class: a hosted script object of that class or a derived one
    Interface,   // an interface: the component's script class implements it
};

struct TypeDescriptor
{
    MatchMode mode = MatchMode::ScriptClass;
    const TypeRecord* nativeType = nullptr;
    ScriptingClassPtr klass = nullptr;
};

// The user data is tested first, so a class with a native type is matched by type index and never
// reaches the interface test. What fits neither case keeps the default ScriptClass.
TypeDescriptor Describe(ScriptingClassPtr klass)
{
    TypeDescriptor descriptor;
    descriptor.klass = klass;
    // The scripting manager leaves an engine class's native type in the class's user data.
    if (const TypeRecord* native = static_cast<const TypeRecord*>(ScriptingClassGetUserData(klass)))
    {
        descriptor.mode = MatchMode::NativeType;
        descriptor.nativeType = native;
    }
    else if (ScriptingClassIsInterface(klass))
        descriptor.mode = MatchMode::Interface;
    return descriptor;
}

ScriptingClassPtr HostedClass(Component& component)
{
    IManagedObjectHost* host = GetManagedObjectHost(&component);
    return host != nullptr ? host->GetManagedObjectClass() : nullptr;
}

bool Matches(Component& component, uint32_t typeIndex, const TypeDescriptor& descriptor)
{
    switch (descriptor.mode)
    {
        case MatchMode::NativeType:
            return TypeRecord::IsTypeIndexDerivedFrom(typeIndex, descriptor.nativeType);
        case MatchMode::ScriptClass:
        {
            if (!IsManagedObjectHostType(typeIndex))
                return false;
            ScriptingClassPtr own = HostedClass(component);
            return own != nullptr && ScriptingClassHasParent(own, descriptor.klass);
        }
        case MatchMode::Interface:
        {
            // An engine component has no hosted class, so the script class that stands for its
            // native type is asked instead; this is how an interface search can also find engine
            // components.
            ScriptingClassPtr own = IsManagedObjectHostType(typeIndex)
                                        ? HostedClass(component)
                                        : FindScriptClassForNativeType(component.GetTypeRecord());
            return own != nullptr && ScriptingClassIsSubclassOf(own, descriptor.klass);
        }
    }
    return false;
}

// One object serves one request: single mode fills m_First, otherwise matches pile up in m_Found.
// The descriptor is held by reference and must outlive the search, and the exception slot must not
// be null because WalkChildren writes through it.
class Search
{
public:
    Search(const TypeDescriptor& descriptor, const GetComponentsRequest& request, ScriptingExceptionPtr* exception)
        : m_Descriptor(descriptor), m_Single(request.singleResult), m_IncludeInactive(request.includeInactive),
          m_Exception(exception)
    {
    }

    // Each returns true when the search is over (a single result found, or a failure).
    bool TestObject(GameObject& gameObject, bool testActivity)
    {
        // Only WalkParents asks for the activity test. The other callers pass false: the start
        // object is searched whatever its state, and WalkChildren has already checked each child.
        if (testActivity && !m_IncludeInactive && !gameObject.IsActive())
            return false;
        // Matches are taken in component order, so single mode yields the one with the lowest
        // index.
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (!Matches(*component, static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i)), m_Descriptor))
                continue;
            if (m_Single)
            {
                m_First = component;
                return true;
            }
            // Room for a typical hierarchy's matches at the first one: growing from one by doubling
            // cost a temporary allocation per doubling.
            if (m_Found.capacity() == 0)
                m_Found.reserve(kFirstFoundRoom);
            m_Found.push_back(component);
        }
        return false;
    }

    // Example with includeInactive off: the root is off, its child A is on, its child B is off and
    // has a child C that is on. The root and A are searched; B is skipped and C with it.
    bool WalkChildren(GameObject& gameObject)
    {
        if (TestObject(gameObject, false))
            return true;
        Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr)
            return false;
        // The walk reports true when it ran to its end, while true here means the search is over,
        // hence the negation.
        return !WalkDescendants(*transform,
                                [this](Transform& childTransform)
                                {
                                    GameObject* child = childTransform.GetGameObjectPtr();
                                    if (child == nullptr)
                                    {
                                        *m_Exception = ScriptingCreateInvalidOperationException(
                                            "Accessing game object transform hiearchy before loading of scene has "
                                            "completed. This is not allowed.");
                                        // Matches found before the failure stay in m_Found, so the
                                        // caller has to ask Failed() before it reads a result.
                                        m_Failed = true;
                                        return HierarchyWalkStep::kStop;
                                    }
                                    // A child's own flag decides, not its activity in the hierarchy: under an
                                    // inactive root the children that are switched on are still searched.
                                    if (!child->IsSelfActive() && !m_IncludeInactive)
                                        return HierarchyWalkStep::kSkipChildren;
                                    return TestObject(*child, false) ? HierarchyWalkStep::kStop
                                                                     : HierarchyWalkStep::kDescend;
                                });
    }

    // Starts with the object itself. An inactive level adds no matches but does not end the climb,
    // so an active parent above it is still tested.
    bool WalkParents(GameObject& gameObject)
    {
        for (GameObject* level = &gameObject; level != nullptr;)
        {
            if (TestObject(*level, true))
                return true;
            Transform* transform = level->QueryTransform();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            // A missing transform, parent or game object ends the climb without an exception,
            // unlike the missing game object in WalkChildren.
            level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
        return false;
    }

    bool Failed() const { return m_Failed; }
    Component* GetFirst() const { return m_First; }
    const dynamic_array<Component*>& GetFound() const { return m_Found; }

private:
    static constexpr size_t kFirstFoundRoom = 32;
    const TypeDescriptor& m_Descriptor;
    bool m_Single;
    bool m_IncludeInactive;
    ScriptingExceptionPtr* m_Exception;
    bool m_Failed = false;
    Component* m_First = nullptr;
    dynamic_array<Component*> m_Found{kMemTempAlloc};
};

// Replaces the list's items when they are too few, stores the wrappers from index 0, sets the count
// and bumps the change counter (so an enumeration running over the list notices).
bool FillList(ScriptingObjectPtr list, const dynamic_array<Component*>& found, ScriptingExceptionPtr* exception)
{
    // The list is filled from outside by writing its fields, so they are all looked up before
    // anything is changed; a failure leaves the list as it was.
    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(listClass);
    ScriptingFieldPtr sizeField = ScriptingClassGetFieldByName(listClass, "_size");
    ScriptingFieldPtr versionField = ScriptingClassGetFieldByName(listClass, "_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
    {
        *exception = ScriptingCreateArgumentException("The result list is not a generic list.");
        return false;
    }
    char* bytes = reinterpret_cast<char*>(list);
    void* itemsSlot = bytes + ScriptingFieldGetOffset(itemsField);
    const int32_t count = static_cast<int32_t>(found.size());
    ScriptingArrayPtr items = reinterpret_cast<ScriptingArrayPtr>(ScriptingObjectLoadField(itemsSlot));
    // A large enough array is kept: 3 matches in an array of 8 fill indexes 0 to 2 and the count
    // becomes 3. For 10 matches a new array of exactly 10 replaces it.
    if (ScriptingArrayLength(items) < count)
    {
        // The list's own element class, so the items stay what the list's code expects.
        ScriptingClassPtr element = ScriptingClassGetArrayElementClass(ScriptingTypeGetDeclaredClass(ScriptingFieldGetType(itemsField)));
        if (element == nullptr)
            element = GetCoreScriptingClasses()->component;
        items = ScriptingArrayNew(element, sizeof(ScriptingObjectPtr), count);
        // The new array is hung on the list before the wrappers are created, so it is already
        // reachable through the list if creating one starts a garbage collection.
        ScriptingObjectStoreField(itemsSlot, reinterpret_cast<ScriptingObjectPtr>(items));
    }
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(items, i, GetOrCreateScriptingWrapper(found[i]));
    // Written after the items, as raw bytes at the field's offset. A search without matches writes
    // 0, which empties the list.
    std::memcpy(bytes + ScriptingFieldGetOffset(sizeField), &count, sizeof(count));
    int32_t version = 0;
    std::memcpy(&version, bytes + ScriptingFieldGetOffset(versionField), sizeof(version));
    ++version;
    std::memcpy(bytes + ScriptingFieldGetOffset(versionField), &version, sizeof(version));
    return true;
}

ScriptingObjectPtr MakeArray(const dynamic_array<Component*>& found, ScriptingClassPtr elementClass)
{
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    wrappers.reserve(found.size());
    for (Component* component : found)
        wrappers.push_back(GetOrCreateScriptingWrapper(component));
    return reinterpret_cast<ScriptingObjectPtr>(
        MakeObjectArrayOfClass(wrappers.data(), static_cast<int32_t>(wrappers.size()), elementClass));
}

} // namespace ComponentSearchCpp

ScriptingObjectPtr GetComponentsImplementation(const GetComponentsRequest& request, ScriptingExceptionPtr* exception)
{
    using namespace ComponentSearchCpp;
    *exception = nullptr;
    // The type is checked before the game object: a null class is an error even without an object,
    // while a null object just gives a null result.
    ScriptingClassPtr klass = ScriptingClassFromSystemType(request.type);
    if (klass == nullptr)
    {
        *exception = ScriptingCreateArgumentException("Type cannot be null.");
        return nullptr;
    }
    if (request.gameObject == nullptr)
        return nullptr;
    const TypeDescriptor descriptor = Describe(klass);
    Search search(descriptor, request, exception);
    // Without recursion the activity test is off, so includeInactive has no effect. With it,
    // direction 1 climbs to the parents and any other value goes down to the children.
    if (!request.recursive)
        search.TestObject(*request.gameObject, false);
    else if (request.direction == 1)
        search.WalkParents(*request.gameObject);
    else
        search.WalkChildren(*request.gameObject);
    if (search.Failed())
        return nullptr;

    if (request.singleResult)
        return search.GetFirst() != nullptr ? GetOrCreateScriptingWrapper(search.GetFirst()) : nullptr;
    if (request.resultList != nullptr)
    {
        // The null returned next is the same for success and failure; the exception slot, written
        // by FillList, tells them apart.
        FillList(request.resultList, search.GetFound(), exception);
        return nullptr;
    }
    // Decides the managed type of the array: the same matches can come back as Renderer[] or as
    // Component[].
    ScriptingClassPtr element = request.searchTypeAsElementType ? klass : GetCoreScriptingClasses()->component;
    return MakeArray(search.GetFound(), element);
}

ScriptingObjectPtr GetComponentsImplementationOrRaise(const GetComponentsRequest& request)
{
    // The exception is raised here, after the search has returned and released its temporary
    // arrays; this frame holds no local that needs a destructor.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = GetComponentsImplementation(request, &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return result;
}

ScriptingObjectPtr GetComponentOnObject(GameObject& gameObject, ScriptingSystemTypePtr type)
{
    GetComponentsRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.singleResult = true;
    request.includeInactive = true;
    request.searchTypeAsElementType = true;
    return GetComponentsImplementationOrRaise(request);
}

void StoreComponentFastPathSearch(ScriptingObjectPtr* slot, GameObject& gameObject, ScriptingSystemTypePtr type)
{
    const TypeRecord* native = static_cast<const TypeRecord*>(ScriptingSystemTypeGetClassUserData(type));
    ScriptingObjectPtr result = nullptr;
    // Without a native type the class can only be matched through hosted or interface classes,
    // which takes the full search.
    if (native == nullptr)
        result = GetComponentOnObject(gameObject, type);
    else if (Component* component = gameObject.QueryComponentByType(native))
    {
        result = HeldWrapperOf(*component);
        if (result == nullptr)
            result = GetOrCreateScriptingWrapper(component);
    }
    // Stored for a miss as well: the slot then becomes null and does not keep its earlier value.
    ScriptingStoreReference(slot, result);
}
