#pragma once
// How the animation system reaches the animatable values of engine classes: a class supplies an IAnimationBinding that
// turns attribute names ("m_SizeDelta.x") into bound indexes and reads and writes the float value at an index of a
// target object; the animation module keeps one binding per binding kind. GenericPropertyBinding is the common table
// form of such a binding: up to N float properties, each keyed by the CRC-32 of its attribute name, with a getter and a
// setter.
//
// The animation module registers itself through SetAnimationModule when it starts (before the class initialisers
// run); without it GetAnimationModule is null and classes skip their binding registration. Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstdint>
#include <cstring>

class Object;
struct TypeRecord;

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    // --- in the order the animation system calls through them ---
    virtual float GetFloatValue(Object& target, int32_t boundIndex) const = 0;
    virtual void SetFloatValue(Object& target, int32_t boundIndex, float value) const = 0;
    // The animation write-back's store, one call a value: SetFloatValue only where the value differs
    // from GetFloatValue's (a setter reports no change); whether it was called. A final binding
    // overrides it with the same body, so that its own getter and setter are called directly.
    virtual bool SetFloatValueIfChanged(Object& target, int32_t boundIndex, float value) const
    {
        if (GetFloatValue(target, boundIndex) == value)
            return false;
        SetFloatValue(target, boundIndex, value);
        return true;
    }
    // Object-reference curves: no engine binding animates references through this interface.
    virtual void SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const {}
    virtual int32_t GetReferenceValue(Object& target, int32_t boundIndex) const { return 0; }
    // The bound index of an attribute, -1 when the binding has none (or the curve kind is wrong).
    virtual int32_t FindAttribute(const char* attribute, bool referenceCurve) const = 0;
    // The value type name ("float") of a bound index, null when out of range.
    virtual const char* GetValueType(int32_t boundIndex) const = 0;
    virtual const char* GetAttributeDisplayName(int32_t boundIndex) const { return ""; }
    virtual const char* GetSerializedPropertyPath(int32_t boundIndex) const { return ""; }
    // The bound index on one target of what FindAttribute found: a binding whose indices depend on the
    // target (a mesh's blend-shape channels) looks it up there, -1 when the target has none. The found
    // index itself by default.
    virtual int32_t BindToTarget(Object& target, int32_t found) const { return found; }
    // The attribute a serialized property path of the target animates; "" when none.
    virtual core::string GetAttributeFromSerializedPath(Object& target, const char* path) const { return core::string(); }
};

using FloatPropertyGetter = float (*)(Object& target);
using FloatPropertySetter = void (*)(Object& target, float value);

template <int kCapacity> class GenericPropertyBinding final : public IAnimationBinding
{
public:
    // False (nothing registered) when the table is full. valueType names the animated value's type ("float" or
    // "bool"); either is sampled and written as a float.
    bool Register(const char* attribute, FloatPropertyGetter getter, FloatPropertySetter setter, uint8_t flags = 0,
                  const char* valueType = "float")
    {
        if (m_Count >= kCapacity)
            return false;
        Property& property = m_Properties[m_Count++];
        property.key = ComputeCRC32(attribute, std::strlen(attribute));
        property.getter = getter;
        property.setter = setter;
        property.flags = flags;
        property.valueType = valueType;
        return true;
    }
    int32_t GetCount() const { return m_Count; }

    float GetFloatValue(Object& target, int32_t boundIndex) const override
    {
        return IsBound(boundIndex) ? m_Properties[boundIndex].getter(target) : 0.0f;
    }
    void SetFloatValue(Object& target, int32_t boundIndex, float value) const override
    {
        if (IsBound(boundIndex))
            m_Properties[boundIndex].setter(target, value);
    }
    bool SetFloatValueIfChanged(Object& target, int32_t boundIndex, float value) const override
    {
        if (GetFloatValue(target, boundIndex) == value)
            return false;
        SetFloatValue(target, boundIndex, value);
        return true;
    }
    // Float properties only: a reference curve never binds.
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override
    {
        if (attribute == nullptr || referenceCurve)
            return -1;
        const uint32_t key = ComputeCRC32(attribute, std::strlen(attribute));
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (m_Properties[i].key == key)
                return i;
        }
        return -1;
    }
    const char* GetValueType(int32_t boundIndex) const override
    {
        return IsBound(boundIndex) ? m_Properties[boundIndex].valueType : nullptr;
    }

private:
    struct Property
    {
        uint32_t key = 0;
        FloatPropertyGetter getter = nullptr;
        FloatPropertySetter setter = nullptr;
        uint8_t flags = 0;
        const char* valueType = "float";
    };
    bool IsBound(int32_t index) const { return index >= 0 && index < m_Count; }

    Property m_Properties[kCapacity];
    int32_t m_Count = 0;
};

// The animation module's side: its table of bindings by kind.
class IAnimationModule
{
public:
    virtual ~IAnimationModule() = default;
    virtual void RegisterBinding(const TypeRecord* classType, int32_t bindingKind, IAnimationBinding* binding) = 0;
    virtual void UnregisterBinding(int32_t bindingKind) = 0;
};

// Null while no animation module is installed.
IAnimationModule* GetAnimationModule();
void SetAnimationModule(IAnimationModule* module);

// One class's binding, kept in slot while the module holds it: made by make and registered for the
// class under the kind when a module is installed and the slot is empty (nothing otherwise); taken from
// the module (while one is installed) and deleted (made under kMemAnimation) when the slot holds one.
void InstallClassBinding(IAnimationBinding*& slot, IAnimationBinding* (*make)(), const TypeRecord* classType,
                         int32_t bindingKind);
void UninstallClassBinding(IAnimationBinding*& slot, int32_t bindingKind);
