#pragma once
// Resolves what a clip's bindings name (GenericBinding: path and attribute hashes, class, script)
// against a live hierarchy into BoundCurves: a float, bool or integer field of a component or script
// object, a game object's active state, a script field's object reference, or a property served by
// a module's IAnimationBinding. The process's cache is the animation module's IAnimationModule, with
// 41 custom binding slots and one field table per native or script class, built on first use (script
// tables go when the script classes unload). Main thread; the value reads and writes run where the
// caller writes animation results.
#include "Modules/Animation/Assets/AnimationClipBindings.h"
#include "Runtime/BaseClasses/AnimationBinding.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Object;
class Transform;

// customType of the animator's 200 named curves.
inline constexpr uint8_t kAnimatorCurveCustomType = 8;
// Custom binding numbers; no module registers one below the first.
inline constexpr int32_t kFirstCustomBindingNumber = 20;
inline constexpr int32_t kCustomBindingSlotCount = 41;

// The binding of a transform curve: the path's hash and the transform kind (1 position, 2
// rotation, 3 scale, 4 Euler rotation).
void CreateTransformBinding(const char* path, uint32_t kind, GenericBinding& binding);
// The animator's own curves: class Animator and customType 8.
bool IsAnimatorCurveBinding(const GenericBinding& binding);

// What a bound curve writes. Custom bindings use their number (20 to 40) as the type.
enum class BoundCurveType : int32_t
{
    kUnbound = 0,
    kFloat = 5,
    kBool = 6, // one byte
    kGameObjectActive = 7,
    kScriptReference = 9, // an object-reference script field
    kInt = 10,            // 32 bits
    kEnum = 11,           // a 32-bit enum script field
};

struct BoundCurve
{
    // The value's address for the built-in kinds; null for custom bindings.
    void* target = nullptr;
    BoundCurveType type = BoundCurveType::kUnbound;
    // Custom kinds: the binding and the index it chose for the attribute.
    const IAnimationBinding* customBinding = nullptr;
    int32_t boundIndex = -1;
    // The component, script behaviour or game object that owns the value.
    Object* targetObject = nullptr;

    bool IsCustom() const { return static_cast<int32_t>(type) >= kFirstCustomBindingNumber; }
};

class GenericAnimationBindingCache final : public IAnimationModule
{
public:
    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache() override;
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // The registering module owns the binding. A number outside 0 .. 40 is refused with an error.
    void RegisterBinding(const TypeRecord* classType, int32_t bindingKind, IAnimationBinding* binding) override;
    void UnregisterBinding(int32_t bindingKind) override;
    // Null where nothing is registered (also outside 0 .. 40).
    IAnimationBinding* GetCustomBinding(int32_t number) const;

    // Fills binding from the texts: hashes of path and attribute, the class, the script; the
    // animator's named curves by index (customType 8); otherwise the first registered binding of
    // the class or one of its bases that knows the attribute takes it (customType its number, the
    // attribute its bound index).
    void GenerateBinding(const char* path, const TypeRecord* type, PPtr<Object> script, const char* attribute,
                         bool referenceCurve, GenericBinding& binding) const;
    // Resolves binding on the game object of transform (the transform its path names). The value
    // type ("float", "bool", "int", an object type) or null, with bound unbound.
    const char* BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    // The same for custom bindings and script fields only; others give null.
    const char* BindCustomOrScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // Frees every script class's field table (the script classes were unloaded).
    void ClearScriptFieldTables();
    size_t GetScriptFieldTableCount() const { return m_ScriptTables.size(); }

    struct FieldTable;

private:
    struct RegisteredPair
    {
        const TypeRecord* type = nullptr;
        int32_t number = 0;
    };
    const char* BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound) const;
    const char* BindScriptField(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound);
    const char* BindNativeField(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound);
    const FieldTable* NativeTable(Object& object);
    const FieldTable* ScriptTable(Object& behaviour, ScriptingClassPtr klass);

    dynamic_array<RegisteredPair> m_Pairs{kMemAnimation};
    IAnimationBinding* m_Slots[kCustomBindingSlotCount] = {};
    dynamic_array<FieldTable*> m_NativeTables{kMemAnimation}; // by runtime type index
    dynamic_array<FieldTable*> m_ScriptTables{kMemAnimation};
    uint32_t m_IsActiveHash = 0;
};

// The process's cache: created at the animation module's start, null before and after.
GenericAnimationBindingCache* GetGenericAnimationBindingCache();
void CreateGenericAnimationBindingCache();
void DestroyGenericAnimationBindingCache();

// The transform under root whose path ("A/B", relative to root) hashes to pathHash; root for 0.
// Null when none does.
Transform* FindTransformByPathHash(Transform& root, uint32_t pathHash);

// Value access through a bound curve (the table of the binding kinds). Sets report whether the
// stored value changed; game-object activation and custom bindings report no change.
float GetBoundFloatValue(const BoundCurve& bound);
bool SetBoundFloatValue(const BoundCurve& bound, float value);
int32_t GetBoundPPtrValue(const BoundCurve& bound);
bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID);
// The object applies values written into its fields (AwakeFromLoad, AnimatedValuesWritten).
void NotifyAnimatedObject(Object& object);
