/*
 * Resolves curve keys to the places they write, and writes blended floats there. Distinct keys
 * gather in a CurveKeySet, and a key's index there is also the index of its record after
 * BindCurves. That call finds the transform by path, then the object by class, then the property:
 * by name, by a field's byte offset in a type tree, or through the generic binding cache.
 * SetFloatValue later writes through the raw pointers kept in the record, so the bound objects
 * must still be alive. The binder and its type trees are shared until Destroy.
 */
#include "Modules/Animation/Legacy/AnimationBinder.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Legacy/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Containers/hash_functions.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/WordNumbers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace AnimationBinderCpp
{
AnimationBinder* s_Binder = nullptr;

// Mixed into the key hash as a constant, whatever the key's own class is.
constexpr int32_t kTransformClassID = 4;
// Matched as prefixes, so "m_LocalPosition.x" counts as a transform attribute just like
// "m_LocalPosition".
constexpr const char* kTransformAttributes[] = {"m_LocalRotation", "m_LocalEuler", "m_LocalPosition", "m_LocalScale"};

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsTransformAttribute(const char* attribute)
{
    for (const char* prefix : kTransformAttributes)
        if (StartsWith(attribute, prefix))
            return true;
    return false;
}

// The node of a dotted property path below start, null when absent.
TypeTreeIterator FindPath(TypeTreeIterator start, const char* path)
{
    // Takes one path segment per pass. For "m_Color.r" the first pass looks for a child of 7
    // characters, "m_Color", and the second looks for "r" among that node's children.
    while (!start.IsNull())
    {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
        TypeTreeIterator child = start.Children();
        // The length test comes first because strncmp alone would let the segment "m_Col" match a
        // child named "m_Color".
        while (!child.IsNull() && !(std::strlen(child.Name()) == length && std::strncmp(child.Name(), path, length) == 0))
            child = child.Next();
        if (child.IsNull() || dot == nullptr)
            return child;
        start = child;
        path = dot + 1;
    }
    // Reached only when the start node was null on entry.
    return start;
}

// Maps a field's type name to a curve type, or -1 when a curve can't drive it. Inside, kUnbound
// only means that no scalar type has matched yet.
int32_t FieldType(const TypeTreeIterator& node)
{
    const FieldMetaFlags flags = node.GetNode().m_MetaFlag;
    const char* type = node.Type();
    int32_t kind = LegacyCurveType::kUnbound;
    // Fields flagged as references skip the scalar types but can still match the two PPtr types
    // below. A UInt8 counts as a bool only when it carries the toggle flag.
    if ((flags & kMetaReferenceField) == 0)
    {
        if (std::strcmp(type, "float") == 0)
            kind = LegacyCurveType::kFloat;
        else if (std::strcmp(type, "bool") == 0 ||
                 (std::strcmp(type, "UInt8") == 0 && (flags & kMetaToggleAppearance) != 0))
            kind = LegacyCurveType::kBool;
        else if (std::strcmp(type, "int") == 0)
            kind = LegacyCurveType::kInt;
    }
    if (kind != LegacyCurveType::kUnbound)
        return kind;
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return LegacyCurveType::kMaterialReference;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return LegacyCurveType::kSpriteReference;
    return -1;
}

// The cast needs LegacyCurveType and BoundCurveType to use the same numbers; BindCurves casts the
// other way when it stores a generic binding.
BoundCurve AsGeneric(const LegacyBoundCurve& bound)
{
    BoundCurve generic;
    generic.target = bound.target;
    generic.type = static_cast<BoundCurveType>(bound.type);
    generic.customBinding = bound.customBinding;
    generic.boundIndex = bound.customIndex;
    generic.targetObject = bound.targetObject;
    return generic;
}

// Walks depth first and stops at the first marked transform of a branch, so its descendants are
// not listed. With marks on Hips and Hips/Spine, roots receives just Hips, and once even if it was
// marked twice.
void CollectAffectedRoots(Transform& transform, const dynamic_array<Transform*>& marked,
                          dynamic_array<Transform*>& roots)
{
    for (Transform* mark : marked)
        if (mark == &transform)
        {
            roots.push_back(&transform);
            return;
        }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectAffectedRoots(transform.GetChild(i), marked, roots);
}
} // namespace AnimationBinderCpp

uint32_t ComputeCurveKeyHash(const char* path, const char* attribute)
{
    // The class and the script are not part of the hash, so keys that differ only in these collide
    // and CurveKeyEqual has to tell them apart.
    const uint32_t hash = core::HashBytes(path, std::strlen(path)) ^ core::HashBytes(attribute, std::strlen(attribute)) ^
                          static_cast<uint32_t>(AnimationBinderCpp::kTransformClassID);
    // Hashes 0, 1 and 2 all come out as 2; equality still separates such keys.
    return hash <= 2 ? 2 : hash;
}

bool CurveKeyEqual::operator()(const CurveKey& a, const CurveKey& b) const
{
    // The hash goes first as a cheap rejection before the string compares. Class and script are
    // compared by address.
    return a.hash == b.hash && a.type == b.type && std::strcmp(a.path, b.path) == 0 &&
           std::strcmp(a.attribute, b.attribute) == 0 && a.script == b.script;
}

CurveKeySet::CurveKeySet() : m_Index(2048, kMemTempAlloc) {}

// Stores the key with its path and attribute pointers, not copies of the text, so those strings
// must outlive the set.
int32_t CurveKeySet::Insert(const CurveKey& key)
{
    // The offered index is the position the key would take in m_Keys. An existing key keeps its
    // old index and m_Keys doesn't grow, which holds index and position together: inserting A, B,
    // A returns 0, 1, 0.
    const auto inserted = m_Index.insert(key, static_cast<int32_t>(m_Keys.size()));
    if (inserted.second)
        m_Keys.push_back(key);
    return inserted.first->second;
}

int32_t CurveKeySet::Find(const CurveKey& key) const
{
    const int32_t* index = m_Index.find_value(key);
    return index != nullptr ? *index : -1;
}

AnimationBinder::~AnimationBinder()
{
    // The binder owns the trees; the array holds plain pointers.
    for (CachedTree& cached : m_TypeTrees)
        QUARN_DELETE(cached.tree, kMemAnimation);
}

AnimationBinder& AnimationBinder::Get()
{
    if (AnimationBinderCpp::s_Binder == nullptr)
        AnimationBinderCpp::s_Binder = QUARN_NEW(AnimationBinder, kMemAnimation);
    return *AnimationBinderCpp::s_Binder;
}

void AnimationBinder::Destroy()
{
    QUARN_DELETE(AnimationBinderCpp::s_Binder, kMemAnimation);
    // Clearing the pointer lets a later Get build a new binder with an empty tree cache.
    // References taken from Get before this call dangle.
    AnimationBinderCpp::s_Binder = nullptr;
}

// "[2]._Color.g" gives slot 2, name "_Color" and component 1; "_Cutoff" gives slot 0 and a plain
// float. On false, out may already be partly filled, so callers must drop it.
bool ParseMaterialAttribute(const char* attribute, LegacyPropertyBinding& out)
{
    out.materialIndex = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        out.materialIndex = StringToInt(attribute + 1);
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        property = dot + 1;
    }
    // Searches from the property name, past the prefix's own dot, so "[1]._Cutoff" is still a
    // plain float.
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        out.type = LegacyCurveType::kMaterialFloat;
        out.propertyID = FastPropertyName(property).index;
        out.component = 0;
        return true;
    }
    const core::string name(property, static_cast<size_t>(dot - property), kMemTempAlloc);
    const size_t length = std::strlen(attribute);
    const char last = length > 0 ? attribute[length - 1] : '\0';
    const char letter = dot[1];
    const bool letterIsLast = dot[1] != '\0' && dot[2] == '\0';
    out.type = LegacyCurveType::kMaterialVectorComponent;
    switch (letter)
    {
    case 'x': out.component = 0; break;
    // Unlike the other letters, 'r' must be the last character: "_Color.r" is component 0, while
    // "_Color.rgb" is refused.
    case 'r':
        if (!letterIsLast)
            return false;
        out.component = 0;
        break;
    case 'y':
    case 'g': out.component = 1; break;
    case 'z':
    case 'b': out.component = 2; break;
    case 'w':
    case 'a': out.component = 3; break;
    // Scale takes components 0 and 1, offset 2 and 3, the order of the vector SetFloatValue edits.
    // The attribute's last character picks the axis, and anything but 'x' means y.
    case 's':
        out.type = LegacyCurveType::kMaterialScaleOffsetComponent;
        out.component = last == 'x' ? 0 : 1;
        break;
    case 'o':
        out.type = LegacyCurveType::kMaterialScaleOffsetComponent;
        out.component = last == 'x' ? 2 : 3;
        break;
    default: return false;
    }
    out.propertyID = FastPropertyName(name.c_str()).index;
    return true;
}

// The class decides how target is read, so the two must agree: Transform needs a Transform. For
// Material, target isn't touched and out.target stays null; BindCurves passes the renderer there.
bool AnimationBinder::BindProperty(const TypeRecord* type, Object& target, const char* attribute,
                                   LegacyPropertyBinding& out)
{
    out = LegacyPropertyBinding();
    if (type == Transform::GetTypeStatic())
    {
        Transform& transform = static_cast<Transform&>(target);
        static constexpr struct
        {
            const char* name;
            int32_t type;
        } kTransformProperties[] = {{"m_LocalPosition", LegacyCurveType::kPosition},
                                    {"m_LocalScale", LegacyCurveType::kScale},
                                    {"m_LocalRotation", LegacyCurveType::kRotation},
                                    {"m_LocalEuler", LegacyCurveType::kEuler}};
        // Whole names only, and the target is the transform itself, not a field's address.
        // "m_LocalPosition.x" matches none of these and goes to the type tree lookup.
        for (const auto& property : kTransformProperties)
            if (std::strcmp(attribute, property.name) == 0)
            {
                out.type = property.type;
                out.target = &transform;
                return true;
            }
        return BindTypeTreeField(target, attribute, out);
    }
    if (type == GameObject::GetTypeStatic())
    {
        if (std::strcmp(attribute, "m_IsActive") == 0)
        {
            out.type = LegacyCurveType::kGameObjectActive;
            out.target = &target;
            return true;
        }
        return BindTypeTreeField(target, attribute, out);
    }
    if (type == Material::GetTypeStatic())
        return ParseMaterialAttribute(attribute, out);
    return BindTypeTreeField(target, attribute, out);
}

// The tree is built from the first object seen of a class and reused for later ones, so the byte
// offsets must hold for all instances of that class.
const TypeTree* AnimationBinder::TypeTreeFor(Object& target)
{
    const TypeRecord* type = target.GetTypeRecord();
    for (const CachedTree& cached : m_TypeTrees)
        if (cached.type == type)
            return cached.tree;
    TypeTree* tree = QUARN_NEW_ARGS(TypeTree, kMemAnimation, kMemAnimation);
    GenerateTypeTreeForObject(&target, 0, *tree);
    // A tree without a root is cached too; BindTypeTreeField then refuses the class without
    // generating it again.
    m_TypeTrees.push_back({type, tree});
    return tree;
}

bool AnimationBinder::BindTypeTreeField(Object& target, const char* attribute, LegacyPropertyBinding& out)
{
    const TypeTree* tree = TypeTreeFor(target);
    if (tree->Root().IsNull())
        return false;
    const TypeTreeIterator node = AnimationBinderCpp::FindPath(tree->Root(), attribute);
    if (node.IsNull() || node.GetByteOffset() == kNoByteOffset)
        return false;
    const int32_t kind = AnimationBinderCpp::FieldType(node);
    if (kind < 0)
        return false;
    out.type = kind;
    // An address inside this one object, valid for as long as the object lives. Another instance
    // needs its own binding.
    out.target = reinterpret_cast<uint8_t*>(&target) + node.GetByteOffset();
    return true;
}

void AnimationBinder::BindCurves(const CurveKeySet& keys, Transform& root, dynamic_array<LegacyBoundCurve>& bound,
                                 dynamic_array<Transform*>& affectedRoots, dynamic_array<Transform*>* marked)
{
    using namespace AnimationBinderCpp;
    bound.resize_initialized(keys.size(), LegacyBoundCurve());
    affectedRoots.clear();
    dynamic_array<Transform*> marks(kMemTempAlloc);
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const CurveKey& key = keys[i];
        LegacyBoundCurve& record = bound[i];
        // Only stateMask survives from the old record. The rest returns to defaults first, so a
        // key skipped by a continue below stays unbound and still keeps its index.
        const LegacyBoundCurve previous = record;
        record = LegacyBoundCurve();
        record.stateMask = previous.stateMask;
        // An empty path means the root itself.
        Transform* transform = key.path[0] == '\0' ? &root : root.FindRelativeTransformWithPath(key.path, false);
        if (transform == nullptr || key.type == nullptr || key.type == Animator::GetTypeStatic())
            continue;
        LegacyPropertyBinding found;
        Object* targetObject = nullptr;
        bool ok = false;
        if (key.type == GameObject::GetTypeStatic())
        {
            targetObject = &transform->GetGameObject();
            ok = BindProperty(key.type, *targetObject, key.attribute, found);
        }
        else if (key.type == Transform::GetTypeStatic())
        {
            targetObject = transform;
            ok = BindProperty(key.type, *targetObject, key.attribute, found);
        }
        else if (key.type == Material::GetTypeStatic())
        {
            // A material key binds to the renderer on the game object, because SetFloatValue looks
            // the material up by slot at each write.
            targetObject = transform->GetGameObject().QueryComponent<Renderer>();
            ok = targetObject != nullptr && BindProperty(key.type, *targetObject, key.attribute, found);
        }
        else if (cache != nullptr)
        {
            GenericBinding binding;
            cache->GenerateBinding(key.path, key.type, PPtr<Object>(key.script), key.attribute, false, binding);
            BoundCurve generic;
            if (cache->BindGeneric(binding, *transform, generic) != nullptr &&
                generic.type != BoundCurveType::kUnbound && generic.type != BoundCurveType::kScriptReference)
            {
                ok = true;
                targetObject = generic.targetObject;
                found.type = static_cast<int32_t>(generic.type);
                found.target = generic.target;
                record.customBinding = generic.customBinding;
                record.customIndex = generic.boundIndex;
            }
        }
        // The generic branch may have set customBinding although its target object is null. It
        // must be cleared, since SetFloatValue writes through any record that has one.
        if (!ok || targetObject == nullptr)
        {
            record.customBinding = nullptr;
            continue;
        }
        // Runs after the failure check, so curves that didn't bind mark nothing. A transform with
        // both a position and a rotation curve is added twice, and marked receives those
        // duplicates.
        if (key.type->IsDerivedFrom(Transform::GetTypeStatic()) && IsTransformAttribute(key.attribute))
            marks.push_back(transform);
        record.target = found.target;
        record.type = found.type;
        record.materialIndex = found.materialIndex;
        record.propertyID = found.propertyID;
        record.component = found.component;
        record.targetObject = targetObject;
        record.targetInstanceID = targetObject->GetInstanceID();
    }
    CollectAffectedRoots(root, marks, affectedRoots);
    if (marked != nullptr)
        *marked = marks;
}

bool AnimationBinder::SetFloatValue(const LegacyBoundCurve& bound, float value)
{
    // Types 14 to 16 without a custom binding are material writes and continue below. A record
    // with a custom binding takes the generic path whatever its type number.
    if (bound.type < LegacyCurveType::kMaterialFloat || bound.customBinding != nullptr ||
        bound.type > LegacyCurveType::kMaterialScaleOffsetComponent)
    {
        // Reference curves select an object, so a float can't be written to them.
        if (bound.customBinding == nullptr &&
            (bound.type == LegacyCurveType::kMaterialReference || bound.type == LegacyCurveType::kSpriteReference))
            return false;
        SetBoundFloatValue(AnimationBinderCpp::AsGeneric(bound), value);
        return true;
    }
    // The cast relies on BindCurves having stored a renderer for material types.
    Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
    // Checked at each write because the renderer's material count can change after binding.
    if (bound.materialIndex < 0 || bound.materialIndex >= renderer.GetMaterialCount())
        return false;
    Material* shared = renderer.GetMaterial(bound.materialIndex);
    Material* material = Material::GetInstantiatedMaterial(shared, renderer.GetInstanceID(), true);
    if (material == nullptr)
        return false;
    // When the write goes to a different material than the slot holds, that material must be put
    // into the slot, or the renderer wouldn't show the value.
    if (material != shared)
        renderer.SetMaterial(material, bound.materialIndex);
    switch (bound.type)
    {
    case LegacyCurveType::kMaterialFloat: material->SetFloat(bound.propertyID, value); break;
    case LegacyCurveType::kMaterialVectorComponent:
    {
        // Reads the whole vector back so the other components keep their values: component 1 set
        // to 0.5 turns (1, 1, 1, 1) into (1, 0.5, 1, 1).
        Vector4f vector = material->GetVector(bound.propertyID);
        (&vector.x)[bound.component] = value;
        material->SetVector(bound.propertyID, vector);
        break;
    }
    default:
    {
        Vector4f scaleOffset = material->GetTextureScaleAndOffset(bound.propertyID);
        (&scaleOffset.x)[bound.component] = value;
        // Writes back just the half that changed. Component 3 sets the offset to the old z and the
        // new value, and the scale isn't touched.
        if (bound.component < 2)
            material->SetTextureScale(bound.propertyID, scaleOffset.x, scaleOffset.y);
        else
            material->SetTextureOffset(bound.propertyID, scaleOffset.z, scaleOffset.w);
        break;
    }
    }
    return true;
}

bool ShouldMixTransform(const AnimationState& state, Transform& transform)
{
    const dynamic_array<MixingTransform>& mixing = state.GetMixingTransforms();
    if (mixing.empty())
        return true;
    for (const MixingTransform& entry : mixing)
    {
        // A non-recursive entry matches by instance ID alone, without looking up the object.
        if (!entry.recursive)
        {
            if (entry.transformInstanceID == transform.GetInstanceID())
                return true;
            continue;
        }
        // An entry whose transform is gone is skipped, yet it keeps the list non-empty. If no
        // entry matches, the state drives no transform, rather than all of them as with an empty
        // list.
        Object* object = FindLiveObject(entry.transformInstanceID);
        if (object == nullptr || !object->Is<Transform>())
            continue;
        // Starts at the transform itself, so a recursive entry for Spine admits Spine and
        // Spine/Arm but not their parent Hips.
        for (Transform* walk = &transform; walk != nullptr; walk = walk->GetParent())
            if (walk == object)
                return true;
    }
    return false;
}
