#pragma once
// A kind of class attribute (a former class ID, a script-host accessor...). Each kind is one static
// record: a type record that identifies the kind in attribute lists, and a set with one bit per
// runtime type index marking the classes whose attribute list names this kind (an example is at the
// class). A kind joins the global list of kinds on its first Get(); the set is filled by
// TypeManager::InitializeTypes, or at once when the kind is first used after the classes were
// numbered. Threads: the first Get of a kind and the set filling happen on the main thread during
// start-up (or before other threads use that kind); queries are read-only and may come from any
// thread.
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstdint>

//     struct FormerClassIDAttribute { int32_t classID; static constexpr const char* kAttributeKindName = "FormerClassID"; };
//     static const FormerClassIDAttribute kFormer{42};
//     static const TypeAttributeEntry kAttributes[] = {MakeTypeAttribute(kFormer)};
//     ... TypeAttributeKind::Get<FormerClassIDAttribute>().HasTypeIndex(object->GetRuntimeTypeIndex())
class TypeAttributeKind
{
public:
    static constexpr uint32_t kWordCount = kMaxRuntimeTypeCount / 64;

    explicit constexpr TypeAttributeKind(const char* name) : m_Record{.name = name, .instanceSize = 0} {}
    TypeAttributeKind(const TypeAttributeKind&) = delete;
    TypeAttributeKind& operator=(const TypeAttributeKind&) = delete;

    // The kind's static record, linked into the global list on first use.
    template <class TAttribute> static TypeAttributeKind& Get()
    {
        TypeAttributeKind& kind = s_Kind<TAttribute>;
        if (!kind.m_Linked)
            kind.Link();
        return kind;
    }
    // The kind's record without linking it (what attribute lists store).
    template <class TAttribute> static constexpr const TypeRecord* GetRecord() { return &s_Kind<TAttribute>.m_Record; }

    const TypeRecord* GetKindRecord() const { return &m_Record; }
    const char* GetName() const { return m_Record.name; }
    bool IsLinked() const { return m_Linked; }
    // Whether the class at this runtime type index carries the attribute; false for indices out of range.
    bool HasTypeIndex(uint32_t typeIndex) const
    {
        return typeIndex < kMaxRuntimeTypeCount && (m_Bits[typeIndex >> 6] >> (typeIndex & 63) & 1u) != 0;
    }
    void SetTypeIndex(uint32_t typeIndex);
    void ClearTypeIndices();

    // The head of the global list of linked kinds.
    static TypeAttributeKind* GetFirstLinked();
    TypeAttributeKind* GetNextLinked() const { return m_Next; }

private:
    // Defined after the class: the class must be complete before a variable of its type is.
    template <class TAttribute> static TypeAttributeKind s_Kind;

    void Link();

    TypeRecord m_Record;
    uint64_t m_Bits[kWordCount] = {};
    TypeAttributeKind* m_Next = nullptr;
    bool m_Linked = false;
};

template <class TAttribute> inline TypeAttributeKind TypeAttributeKind::s_Kind{TAttribute::kAttributeKindName};

// An attribute list entry naming TAttribute's kind, whose value is the class's static `value`.
template <class TAttribute> constexpr TypeAttributeEntry MakeTypeAttribute(const TAttribute& value)
{
    return TypeAttributeEntry{TypeAttributeKind::GetRecord<TAttribute>(), &value};
}
