/*
 * Turns pairs of class names into lists that are looked up by runtime type index. A query calls
 * Get, which runs Build on first use, and the requirement and conflict queries then pick a list
 * through ListOf. Build resolves names through the type manager and reads the registered modules,
 * so types must be numbered and modules registered before the first query. The returned references
 * point into the shared tables and must not be kept past CleanupComponentRequirements.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <cstring>
#include <new>

namespace ComponentRequirementLocal
{
// The engine's own requirement rows; modules add theirs through their ModuleDescription.
// Rows of module classes (audio, particles, physics) sit here too until those modules carry them.
const ComponentTypePair kCoreRequirements[] = {
    {"Camera", "Transform"},          {"FlareLayer", "Camera"},           {"GUILayer", "Camera"},
    {"TrailRenderer", "Transform"},   {"LineRenderer", "Transform"},      {"Renderer", "Transform"},
    {"Light", "Transform"},           {"MeshFilter", "Transform"},        {"SkinnedMeshRenderer", "Transform"},
    {"MeshRenderer", "Transform"},    {"GUIElement", "Transform"},        {"SpriteRenderer", "Transform"},
    {"AudioListener", "Transform"},   {"AudioSource", "Transform"},       {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"}, {"Rigidbody", "Transform"},  {"Collider", "Transform"},
    {"MeshCollider", "Transform"},    {"CapsuleCollider", "Transform"},   {"BoxCollider", "Transform"},
    {"SphereCollider", "Transform"},  {"Joint", "Rigidbody"},             {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},      {"EdgeCollider2D", "Transform"},    {"PolygonCollider2D", "Transform"},
    {"Canvas", "RectTransform"},
};

// Declared once per direction, as the add and destroy rules read them.
const ComponentTypePair kCoreConflicts[] = {
    {"MeshFilter", "SpriteRenderer"}, {"SpriteRenderer", "MeshFilter"},   {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshRenderer"}, {"Rigidbody", "Rigidbody2D"},     {"Rigidbody2D", "Rigidbody"},
    {"Rigidbody", "Collider2D"},      {"Collider2D", "Rigidbody"},        {"Collider", "Rigidbody2D"},
    {"Rigidbody2D", "Collider"},      {"Collider", "Collider2D"},         {"Collider2D", "Collider"},
    {"Joint", "Rigidbody2D"},         {"Rigidbody2D", "Joint"},           {"Joint", "Collider2D"},
    {"Collider2D", "Joint"},
};

// Not expanded to derived classes, unlike the pair tables, so each class that may repeat needs an
// entry of its own.
const char* const kCoreAllowMultiple[] = {"AudioSource",     "MonoBehaviour",  "BoxCollider",    "SphereCollider",
                                          "CapsuleCollider", "MeshCollider",   "EdgeCollider2D", "PolygonCollider2D"};

struct Tables
{
    // Indexed by runtime type index: a dense map from class to its list.
    dynamic_array<ComponentTypeList> required{kMemBaseObject};
    // Same indexing as the requirement lists.
    dynamic_array<ComponentTypeList> conflicting{kMemBaseObject};
    // Holds only the pointers, so a module's name strings must outlive the tables.
    dynamic_array<const char*> allowMultiple{kMemBaseObject};
    // Shared answer for a null or out-of-range type, which lets the queries return a reference in
    // every case.
    ComponentTypeList empty{kMemBaseObject};
};

// Null means not built yet, or freed; Get then builds the tables.
Tables* s_Tables = nullptr;

// Appends `second` to the list of `first` and of every class derived from it; `first` itself is
// in its own derived range, so its list receives the row twice.
void AddRow(dynamic_array<ComponentTypeList>& lists, const ComponentTypePair& row)
{
    const TypeManager& types = GetTypeManager();
    const TypeRecord* first = types.FindTypeByName(row.first);
    const TypeRecord* second = types.FindTypeByName(row.second);
    // The index test protects the subscript below: with 10 lists, a class at index 10 has no slot
    // and its row is dropped.
    if (first == nullptr || second == nullptr || first->typeIndex >= lists.size())
        return;
    lists[first->typeIndex].push_back(second);
    ComponentTypeList derived(kMemTempAlloc);
    types.FindAllDerivedTypes(first, derived, false);
    // Rows can overlap: where BoxCollider derives from Collider, the Collider row adds Transform
    // to its list here and BoxCollider's own row adds it again.
    for (const TypeRecord* type : derived)
        if (type->typeIndex < lists.size())
            lists[type->typeIndex].push_back(second);
}

void Build()
{
    // Placement new on labelled memory, so the cleanup has to call the destructor itself and free
    // with the same label.
    s_Tables = new (AllocateWithLabel(sizeof(Tables), kMemBaseObject, alignof(Tables), __FILE__, __LINE__)) Tables();
    const uint32_t typeCount = GetTypeManager().GetRuntimeTypes().count;
    // One list per runtime type, made before any row is added, because AddRow skips an index past
    // the end instead of growing the array.
    s_Tables->required.resize(typeCount, ComponentTypeList(kMemBaseObject));
    s_Tables->conflicting.resize(typeCount, ComponentTypeList(kMemBaseObject));

    for (const ComponentTypePair& row : kCoreRequirements)
        AddRow(s_Tables->required, row);
    // Stops at the first index that yields no module: with two modules, m takes 0 and 1 and the
    // loop ends at 2. Running after the core loop keeps core rows first in each list.
    for (size_t m = 0; const ModuleDescription* module = GetRegisteredModule(m); ++m)
        for (size_t i = 0; i < module->componentRequirementCount; ++i)
            AddRow(s_Tables->required, module->componentRequirements[i]);

    for (const ComponentTypePair& row : kCoreConflicts)
        AddRow(s_Tables->conflicting, row);
    // No reverse row is added, so a module that wants an exclusion to hold from both sides has to
    // list both pairs.
    for (size_t m = 0; const ModuleDescription* module = GetRegisteredModule(m); ++m)
        for (size_t i = 0; i < module->componentConflictCount; ++i)
            AddRow(s_Tables->conflicting, module->componentConflicts[i]);

    for (const char* name : kCoreAllowMultiple)
        s_Tables->allowMultiple.push_back(name);
    for (size_t m = 0; const ModuleDescription* module = GetRegisteredModule(m); ++m)
        for (size_t i = 0; i < module->componentsAllowingMultipleCount; ++i)
            s_Tables->allowMultiple.push_back(module->componentsAllowingMultiple[i]);
}

Tables& Get()
{
    if (s_Tables == nullptr)
        Build();
    return *s_Tables;
}

// Reads s_Tables directly for the empty list, so Get must have run before; both callers do that
// when they fetch their tables.
const ComponentTypeList& ListOf(const dynamic_array<ComponentTypeList>& lists, const TypeRecord* type)
{
    if (type == nullptr || type->typeIndex >= lists.size())
        return s_Tables->empty;
    return lists[type->typeIndex];
}
} // namespace ComponentRequirementLocal

const ComponentTypeList& GetRequiredComponents(const TypeRecord* type)
{
    ComponentRequirementLocal::Tables& tables = ComponentRequirementLocal::Get();
    return ComponentRequirementLocal::ListOf(tables.required, type);
}

const ComponentTypeList& GetConflictingComponents(const TypeRecord* type)
{
    ComponentRequirementLocal::Tables& tables = ComponentRequirementLocal::Get();
    return ComponentRequirementLocal::ListOf(tables.conflicting, type);
}

bool ComponentAllowsMultiple(const TypeRecord* type)
{
    // Answered before Get, so a null type does not trigger a build.
    if (type == nullptr)
        return false;
    // By name: the list also holds classes this build lacks, which then never match.
    for (const char* name : ComponentRequirementLocal::Get().allowMultiple)
        if (std::strcmp(name, type->name) == 0)
            return true;
    return false;
}

void CleanupComponentRequirements()
{
    using ComponentRequirementLocal::s_Tables;
    // Nothing was built, or it was already freed, so repeated calls do nothing.
    if (s_Tables == nullptr)
        return;
    // The destructor releases the lists' own storage and must run before the block that holds them
    // is freed.
    s_Tables->~Tables();
    FreeWithLabel(s_Tables, kMemBaseObject);
    // Lets the next query rebuild with the current type numbering and modules.
    s_Tables = nullptr;
}
