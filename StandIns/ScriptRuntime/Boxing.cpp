/*
 * Creates boxes for value types and gives them text, equality and hashing based on the bytes after
 * the header. A box carries the class of its value, so the methods here ask GetClass() for the
 * size, destructor or ToString to use. Create hands the box out with its data still to be filled,
 * which Box does next.
 */
#include "StandIns/ScriptRuntime/Boxing.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <cstring>
#include <string>

namespace ScriptRuntime
{
BoxedValue::~BoxedValue()
{
    if (ValueDestroyFn destroy = GetClass()->GetValueDestroy())
        destroy(GetData());
}

Ref<System::String> BoxedValue::ToString()
{
    // The search covers the class's own methods, so an inherited ToString does not count.
    const Method* method = GetClass()->FindMethod("ToString", 0);
    if (method == nullptr || method->IsStatic())
    {
        std::string text;
        if (FormatPlainValueToUtf8(this, {}, text))
            return System::String::FromUtf8(text);
        return System::Object::ToString();
    }
    System::Exception* exception = nullptr;
    System::Object* text = InvokeMethod(method, this, nullptr, nullptr, &exception);
    // The invocation hands a script exception back through the pointer; it is raised again here so
    // the caller sees it.
    if (exception != nullptr)
        Raise(exception);
    return Ref<System::String>(static_cast<System::String*>(text));
}

namespace
{
template <class F> bool SameNumber(const void* a, const void* b)
{
    F x;
    F y;
    std::memcpy(&x, a, sizeof(F));
    std::memcpy(&y, b, sizeof(F));
    // x != x holds just for NaN, so two NaNs match whatever their bits.
    return x == y || (x != x && y != y);
}

template <class F> bool IsZero(const void* value)
{
    F x;
    std::memcpy(&x, value, sizeof(F));
    return x == F(0);
}
} // namespace

bool BoxedValue::Equals(System::Object* other)
{
    if (other == this)
        return true;
    // Identical classes also mean identical sizes, which the memcmp below needs.
    if (other == nullptr || other->GetClass() != GetClass())
        return false;
    const void* theirs = static_cast<BoxedValue*>(other)->GetData();
    if (GetClass() == ClassOf<float>())
        return SameNumber<float>(GetData(), theirs);
    if (GetClass() == ClassOf<double>())
        return SameNumber<double>(GetData(), theirs);
    return std::memcmp(GetData(), theirs, static_cast<size_t>(GetClass()->GetValueSize())) == 0;
}

int32_t BoxedValue::GetHashCode()
{
    // 0 and -0 compare equal but differ in the sign bit, so their bytes would hash differently.
    if ((GetClass() == ClassOf<float>() && IsZero<float>(GetData())) ||
        (GetClass() == ClassOf<double>() && IsZero<double>(GetData())))
        return 0;
    return Detail::HashBytes(GetData(), static_cast<size_t>(GetClass()->GetValueSize()));
}

namespace Detail
{
int32_t HashBytes(const void* bytes, size_t size)
{
    // Unsigned, so the multiplication wraps modulo 2^32 without undefined behaviour; zero bytes
    // return this starting value.
    uint32_t hash = 2166136261u;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return static_cast<int32_t>(hash);
}
} // namespace Detail

BoxedValue* BoxedValue::Create(Class* valueClass)
{
    // A null or non-value class gives null just as failed allocation does, so callers cannot tell
    // the two apart.
    if (valueClass == nullptr || !valueClass->IsValueType())
        return nullptr;
    void* memory = Detail::AllocateObjectMemory(static_cast<size_t>(valueClass->GetInstanceSize()) + 16);
    if (memory == nullptr)
        return nullptr;
    // The constructor has to run between these two calls; the second receives the value's class
    // and the raw memory.
    Detail::ExpectConstruction(memory);
    BoxedValue* box = new (memory) BoxedValue();
    Detail::FinishConstruction(box, valueClass, memory);
    return box;
}
} // namespace ScriptRuntime
