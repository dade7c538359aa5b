#pragma once
// Field records of script classes (instance fields by offset, static fields by address).
#include <bit>
#include <cstddef>
#include <cstdint>

namespace ScriptRuntime
{
class Class;
class Type;

// Field attribute flags as the engine reads them.
enum FieldAttributes : uint32_t
{
    kFieldPrivate = 0x1,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
};

using TypeResolver = Type* (*)();

class Field
{
public:
    Field(const char* name, Class* parent, TypeResolver type, int32_t offset, uint32_t flags, void* staticAddress)
        : m_Name(name), m_Parent(parent), m_TypeResolver(type), m_Offset(offset), m_Flags(flags),
          m_StaticAddress(staticAddress)
    {
    }

    const char* GetName() const { return m_Name; }
    Class* GetParent() const { return m_Parent; }
    Type* GetType() const; // resolved on first use, so members may name classes registered later
    // Byte offset inside an instance, header included (value types too). -1 for static fields.
    int32_t GetOffset() const { return m_Offset; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsStatic() const { return (m_Flags & kFieldStatic) != 0; }
    void* GetStaticAddress() const { return m_StaticAddress; }
    int32_t GetAttributeInfo() const { return m_AttributeInfo; }
    void SetAttributeInfo(int32_t info) { m_AttributeInfo = info; }

private:
    const char* m_Name;
    Class* m_Parent;
    TypeResolver m_TypeResolver;
    mutable Type* m_Type = nullptr;
    int32_t m_Offset;
    uint32_t m_Flags;
    void* m_StaticAddress;
    int32_t m_AttributeInfo = -1;
};

namespace Detail
{
// The offset of a data member from the start of its class (fields of classes made at run time).
template <class T, class M> int32_t MemberOffset(M T::*member)
{
    static_assert(sizeof(member) == sizeof(ptrdiff_t), "data member pointers are plain offsets on this ABI");
    return static_cast<int32_t>(std::bit_cast<ptrdiff_t>(member));
}
} // namespace Detail
} // namespace ScriptRuntime
