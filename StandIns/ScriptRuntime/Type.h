#pragma once
// Type records: the declared type of a field, parameter or return value. One record per class and
// form (plain, by-reference, out), so records compare by pointer.
#include <cstdint>

namespace ScriptRuntime
{
class Class;

// Element-kind codes of the runtime's type encoding (the values the engine compares against).
enum TypeKind : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypePtr = 0x0f,
    kTypeByRef = 0x10,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeObject = 0x1c,
    kTypeSZArray = 0x1d,
};

// Parameter attribute bits carried by by-reference parameter types.
enum ParamAttributes : uint16_t
{
    kParamIn = 0x1,
    kParamOut = 0x2,
};

class Type
{
public:
    Type(Class* cls, uint8_t kind, bool byRef, uint16_t attributes)
        : m_Class(cls), m_Kind(kind), m_ByRef(byRef), m_Attributes(attributes)
    {
    }

    // The class the type names; for an array type, the array class.
    Class* GetClass() const { return m_Class; }
    // For arrays the element class, otherwise the class itself.
    Class* GetElementClass() const;
    uint8_t GetKind() const { return m_Kind; }
    bool IsByRef() const { return m_ByRef; }
    uint16_t GetAttributes() const { return m_Attributes; }
    bool IsOutParameter() const { return m_ByRef && (m_Attributes & kParamOut) != 0; }

private:
    Class* m_Class;
    uint8_t m_Kind;
    bool m_ByRef;
    uint16_t m_Attributes;
};

// Runtime-allocated text of a type's name; free it with FreeText.
char* GetTypeName(const Type* type);                  // "System.Int32", "Game.Foo[]", "System.Int32&"
char* GetTypeAssemblyQualifiedName(const Type* type); // "Game.Foo, Game"
void FreeText(char* text);
} // namespace ScriptRuntime
