#pragma once
// The legacy animation component's curve binding: the distinct curves of all its states' clips,
// keyed by transform path, class, attribute and script (CurveKeySet, dense indices in first
// insertion order), each bound to the value it drives (LegacyBoundCurve): a transform's local
// position, rotation or scale, a game object's active flag, one component of a renderer's material
// property, a field found through the class's type tree, or what the generic binding cache resolves.
// The binder also writes one blended float into its target and tells which transforms the curves
// move. Main thread.
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationState;
class Object;
class Transform;
class TypeTree;
struct TypeRecord;

// What a legacy bound curve writes; 20 to 40 are custom binding numbers.
namespace LegacyCurveType
{
inline constexpr int32_t kUnbound = 0;
inline constexpr int32_t kPosition = 1;
inline constexpr int32_t kRotation = 2;
inline constexpr int32_t kScale = 3;
inline constexpr int32_t kEuler = 4;
inline constexpr int32_t kFloat = 5;
inline constexpr int32_t kBool = 6;
inline constexpr int32_t kGameObjectActive = 7;
inline constexpr int32_t kInt = 10;
inline constexpr int32_t kEnum = 11;
inline constexpr int32_t kMaterialReference = 12;
inline constexpr int32_t kSpriteReference = 13;
inline constexpr int32_t kMaterialFloat = 14;
inline constexpr int32_t kMaterialVectorComponent = 15;
inline constexpr int32_t kMaterialScaleOffsetComponent = 16;
} // namespace LegacyCurveType

struct CurveKey
{
    const char* path = "";
    const TypeRecord* type = nullptr;
    const char* attribute = "";
    Object* script = nullptr;
    uint32_t hash = 0;
};
// xxHash32 of path and attribute XORed with Transform's class ID; never 0 or 1.
uint32_t ComputeCurveKeyHash(const char* path, const char* attribute);

struct CurveKeyHasher
{
    uint32_t operator()(const CurveKey& key) const { return key.hash; }
};
struct CurveKeyEqual
{
    bool operator()(const CurveKey& a, const CurveKey& b) const;
};

// The keys in first-insertion order with their dense indices. Lives during one rebinding.
class CurveKeySet
{
public:
    CurveKeySet();
    // The key's index: its existing one, or the next.
    int32_t Insert(const CurveKey& key);
    // -1 when absent.
    int32_t Find(const CurveKey& key) const;
    size_t size() const { return m_Keys.size(); }
    const CurveKey& operator[](size_t index) const { return m_Keys[index]; }

private:
    core::hash_map<CurveKey, int32_t, CurveKeyHasher, CurveKeyEqual> m_Index;
    dynamic_array<CurveKey> m_Keys{kMemTempAlloc};
};

struct LegacyBoundCurve
{
    // The value's address (null for materials and custom bindings).
    void* target = nullptr;
    int32_t type = LegacyCurveType::kUnbound;
    // Materials: the material slot, the property's name ID and the component (0 to 3).
    int32_t materialIndex = 0;
    int32_t propertyID = 0;
    int32_t component = 0;
    const IAnimationBinding* customBinding = nullptr;
    int32_t customIndex = -1;
    Object* targetObject = nullptr;
    int32_t targetInstanceID = 0;
    // Bit k: cached active state k has a curve for this record.
    uint32_t stateMask = 0;

    bool IsTransform() const { return type >= LegacyCurveType::kPosition && type <= LegacyCurveType::kEuler; }
};

// Where BindProperty puts what it found.
struct LegacyPropertyBinding
{
    void* target = nullptr;
    int32_t type = LegacyCurveType::kUnbound;
    int32_t materialIndex = 0;
    int32_t propertyID = 0;
    int32_t component = 0;
};

class AnimationBinder
{
public:
    AnimationBinder() = default;
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    // The module's binder, made on first use; DestroyAnimationBinder frees it with its type trees.
    static AnimationBinder& Get();
    static void Destroy();

    // Binds every key below root. affectedRoots: the top-most transforms the transform curves move;
    // marked (when given): every transform they write.
    void BindCurves(const CurveKeySet& keys, Transform& root, dynamic_array<LegacyBoundCurve>& bound,
                    dynamic_array<Transform*>& affectedRoots, dynamic_array<Transform*>* marked = nullptr);
    // The built-in properties of transforms, game objects and materials, else a field of the class's
    // type tree.
    bool BindProperty(const TypeRecord* type, Object& target, const char* attribute, LegacyPropertyBinding& out);
    // Writes one blended float; false when nothing was written.
    static bool SetFloatValue(const LegacyBoundCurve& bound, float value);

    size_t GetCachedTypeTreeCount() const { return m_TypeTrees.size(); }

private:
    const TypeTree* TypeTreeFor(Object& target);
    bool BindTypeTreeField(Object& target, const char* attribute, LegacyPropertyBinding& out);

    struct CachedTree
    {
        const TypeRecord* type;
        TypeTree* tree;
    };
    dynamic_array<CachedTree> m_TypeTrees{kMemAnimation};
};

// The material forms of an attribute: "[index]." prefix, then a name, or a name, a dot and a
// component letter. False for any other letter or a prefix without a dot.
bool ParseMaterialAttribute(const char* attribute, LegacyPropertyBinding& out);

// Whether the state's transform curves may drive transform (its mixing set is empty or names it or,
// recursively, an ancestor).
bool ShouldMixTransform(const AnimationState& state, Transform& transform);
