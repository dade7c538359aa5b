/*
 * Collects the arguments of a script call as an array of pointers with a kind for each. Small
 * values are copied into the record's own slots and their pointers lead there, while objects,
 * structs and out arguments are held by the pointer given. Because some pointers lead into the
 * record itself, a copy is rebuilt argument by argument through the Add functions, guided by the
 * kinds.
 */
#include "Runtime/Scripting/ScriptingArguments.h"

#include "Runtime/ScriptingTypes/ScriptingReferenceStore.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
{
    CopyFrom(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    // CopyFrom sets the count to 0 before it reads the other record, so assigning a record to
    // itself would empty it without this test.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void ScriptingArguments::AddValue(const void* value, int32_t size, Kind kind)
{
    const int32_t index = m_Count++;
    // The slot is cleared first, so a value shorter than the slot, such as the one byte of a
    // boolean, leaves zeros behind it. The size must not exceed one slot.
    std::memset(m_Values[index], 0, sizeof(m_Values[index]));
    std::memcpy(m_Values[index], value, static_cast<size_t>(size));
    m_Arguments[index] = m_Values[index];
    m_Kinds[index] = kind;
}

void ScriptingArguments::AddPointer(void* pointer, Kind kind)
{
    const int32_t index = m_Count++;
    m_Arguments[index] = pointer;
    m_Kinds[index] = kind;
}

// The argument entry holds the object reference itself, not the address of a value slot.
void ScriptingArguments::AddReference(ScriptingObjectPtr object, Kind kind)
{
    const int32_t index = m_Count++;
    ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(&m_Arguments[index]), object);
    m_Kinds[index] = kind;
}

void ScriptingArguments::AddBoolean(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    AddValue(&byte, 1, kBoolean);
}

void ScriptingArguments::AddInt(int32_t value)
{
    AddValue(&value, sizeof(value), kInt);
}

void ScriptingArguments::AddFloat(float value)
{
    AddValue(&value, sizeof(value), kFloat);
}

void ScriptingArguments::AddString(const char* utf8)
{
    AddStringObject(ScriptingStringNew(utf8));
}

void ScriptingArguments::AddStringObject(ScriptingStringPtr string)
{
    AddReference(string, kString);
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    AddReference(object, kObject);
}

// The struct is not copied: the caller's memory must stay valid until the call, and for any copy
// of this record too.
void ScriptingArguments::AddStruct(void* value)
{
    AddPointer(value, kStruct);
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    AddReference(array, kArray);
}

void ScriptingArguments::AddEnum(int32_t value)
{
    AddValue(&value, sizeof(value), kEnum);
}

void ScriptingArguments::AddInt64(int64_t value)
{
    AddValue(&value, sizeof(value), kInt64);
}

void ScriptingArguments::AddIntPtr(intptr_t value)
{
    AddValue(&value, sizeof(value), kIntPtr);
}

void ScriptingArguments::AddUInt64(uint64_t value)
{
    AddValue(&value, sizeof(value), kUInt64);
}

void ScriptingArguments::AddOutArgument(void* address)
{
    AddPointer(address, kOutArgument);
}

void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    m_Count = 0;
    for (int32_t i = 0; i < other.m_Count; ++i)
    {
        const Kind kind = static_cast<Kind>(other.m_Kinds[i]);
        switch (kind)
        {
        case kBoolean:
            AddBoolean(other.m_Values[i][0] == 1);
            break;
        case kInt:
        case kFloat:
        case kEnum:
            // The raw bytes are copied under the original kind, so a float of 1.5 keeps its exact
            // bits without passing through AddFloat.
            AddValue(other.m_Values[i], 4, kind);
            break;
        case kValue64:
        case kInt64:
        case kIntPtr:
        case kUInt64:
            AddValue(other.m_Values[i], 8, kind);
            break;
        case kString:
            // Only the reference is copied, so both records then share one string object.
            AddStringObject(static_cast<ScriptingStringPtr>(other.m_Arguments[i]));
            break;
        case kObject:
        case kArray:
            AddReference(static_cast<ScriptingObjectPtr>(other.m_Arguments[i]), kind);
            break;
        case kStruct:
        case kOutArgument:
            // The copy points at the same caller memory, so an out argument is written to one
            // place whichever record is used.
            AddPointer(other.m_Arguments[i], kind);
            break;
        default:
            // An unknown kind keeps its bytes and points at this record's own slot.
            AddValue(other.m_Values[i], 8, kind);
            break;
        }
    }
}
