#pragma once
// System.Collections.Generic.Dictionary<TKey, TValue>: so far only the class, so that script classes
// may declare fields of it and the engine can recognise them (serialization skips them). It holds no
// entries: script code that needs a working dictionary adds its operations here first.
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace ScriptRuntime::Detail
{
Class* GetDictionaryClass(Class* keyClass, Class* valueClass, ObjectFactory factory);
} // namespace ScriptRuntime::Detail

namespace System::Collections::Generic
{
template <class K, class V> class Dictionary final : public Object
{
public:
    using ScriptSelf = Dictionary;
    using ScriptBase = Object;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::GetDictionaryClass(
            ScriptRuntime::ClassOf<K>(), ScriptRuntime::ClassOf<V>(), &ScriptRuntime::Detail::ConstructAt<Dictionary>);
        return s_Class;
    }

    void Ctor() { Object::Ctor(); }
    int32_t Count() const { return 0; }
};
} // namespace System::Collections::Generic
