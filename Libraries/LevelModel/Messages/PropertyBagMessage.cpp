#include "Libraries/LevelModel/Messages/PropertyBagMessage.h"

namespace KolvaneProtocolBuffersModel
{
using System::Collections::Generic::List;

namespace PropertyBagLookup
{
// The index of the first pair with the name; -1 when there is none (also for a missing list).
template <class Pair> int32_t IndexOf(const Ref<List<Pair>>& pairs, const Ref<System::String>& name)
{
    if (pairs.IsNull() || name.IsNull())
        return -1;
    for (int32_t i = 0; i < pairs->Count(); ++i)
    {
        const Pair& pair = (*pairs)[i];
        if (!pair.Key.IsNull() && System::String::Equals(pair.Key.Get(), name.Get()))
            return i;
    }
    return -1;
}

template <class Pair, class Value>
Value Get(const Ref<List<Pair>>& pairs, const Ref<System::String>& name, Value missing)
{
    const int32_t index = IndexOf(pairs, name);
    return index < 0 ? missing : Value((*pairs)[index].Value);
}

template <class Pair, class Value> void Set(Ref<List<Pair>>& pairs, Ref<System::String> name, Value value)
{
    if (pairs.IsNull())
        pairs = ScriptRuntime::New<List<Pair>>();
    const int32_t index = IndexOf(pairs, name);
    if (index >= 0)
        pairs->RemoveAt(index);
    Pair pair{};
    pair.Key = std::move(name);
    pair.Value = std::move(value);
    pairs->Add(pair);
}
} // namespace PropertyBagLookup

using namespace PropertyBagLookup;

void PropertyBagMessage::Ctor()
{
    Object::Ctor();
    Bools = ScriptRuntime::New<List<StringBoolPair>>();
    Strings = ScriptRuntime::New<List<StringStringPair>>();
    Ints = ScriptRuntime::New<List<StringIntPair>>();
    Floats = ScriptRuntime::New<List<StringFloatPair>>();
}

bool PropertyBagMessage::HasBool(Ref<System::String> name) { return IndexOf(Bools, name) >= 0; }
bool PropertyBagMessage::HasString(Ref<System::String> name) { return IndexOf(Strings, name) >= 0; }
bool PropertyBagMessage::HasInt(Ref<System::String> name) { return IndexOf(Ints, name) >= 0; }
bool PropertyBagMessage::HasFloat(Ref<System::String> name) { return IndexOf(Floats, name) >= 0; }

bool PropertyBagMessage::GetBool(Ref<System::String> name) { return Get(Bools, name, false); }
int32_t PropertyBagMessage::GetInt(Ref<System::String> name) { return Get(Ints, name, int32_t{-1}); }
float PropertyBagMessage::GetFloat(Ref<System::String> name) { return Get(Floats, name, -1.0f); }

Ref<System::String> PropertyBagMessage::GetString(Ref<System::String> name)
{
    Ref<System::String> text = Get(Strings, name, Ref<System::String>());
    // A stored pair may have no text; the getter still answers a text.
    return text.IsNull() ? System::String::Empty() : text;
}

void PropertyBagMessage::SetBool(Ref<System::String> name, bool value) { Set(Bools, std::move(name), value); }
void PropertyBagMessage::SetInt(Ref<System::String> name, int32_t value) { Set(Ints, std::move(name), value); }
void PropertyBagMessage::SetFloat(Ref<System::String> name, float value) { Set(Floats, std::move(name), value); }

void PropertyBagMessage::SetString(Ref<System::String> name, Ref<System::String> value)
{
    Set(Strings, std::move(name), std::move(value));
}
} // namespace KolvaneProtocolBuffersModel
