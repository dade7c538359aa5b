#pragma once
// One preference key bound to a default value, for settings game components keep (sound on, volumes,
// counters, names). Nothing is cached: a read goes to the store each time and creates the key with its
// default on first use; a write stores at once (the player preferences are saved to disk at every write)
// and then calls Changed with the new value, also when the value did not change. Setting the value type's
// static Store sends every preference of that type to the game's own store; null falls back to the player
// preferences. A bool is kept there as 1 or 0, and any non-zero number reads true. A null key is passed on
// as it is. Exceptions of a store or a listener reach the caller. Main thread.
#include "Libraries/StandardScripts/Preferences/PreferenceStores.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

namespace Ostrevan
{
// What differs between the value types: the store interface and the player-preference calls.
template <class T> struct PreferenceKind;

template <> struct PreferenceKind<bool>
{
    using Value = bool;
    using Store = IBoolPreferenceStore;
    static Value Read(ScriptRuntime::Ref<System::String> key) { return QuarnEngine::PlayerPrefs::GetInt(key) != 0; }
    static void Write(ScriptRuntime::Ref<System::String> key, Value value)
    {
        QuarnEngine::PlayerPrefs::SetInt(key, value ? 1 : 0);
    }
};

template <> struct PreferenceKind<int32_t>
{
    using Value = int32_t;
    using Store = IIntPreferenceStore;
    static Value Read(ScriptRuntime::Ref<System::String> key) { return QuarnEngine::PlayerPrefs::GetInt(key); }
    static void Write(ScriptRuntime::Ref<System::String> key, Value value)
    {
        QuarnEngine::PlayerPrefs::SetInt(key, value);
    }
};

template <> struct PreferenceKind<float>
{
    using Value = float;
    using Store = IFloatPreferenceStore;
    static Value Read(ScriptRuntime::Ref<System::String> key) { return QuarnEngine::PlayerPrefs::GetFloat(key); }
    static void Write(ScriptRuntime::Ref<System::String> key, Value value)
    {
        QuarnEngine::PlayerPrefs::SetFloat(key, value);
    }
};

template <> struct PreferenceKind<System::String>
{
    using Value = ScriptRuntime::Ref<System::String>;
    using Store = IStringPreferenceStore;
    static Value Read(ScriptRuntime::Ref<System::String> key) { return QuarnEngine::PlayerPrefs::GetString(key); }
    static void Write(ScriptRuntime::Ref<System::String> key, Value value)
    {
        QuarnEngine::PlayerPrefs::SetString(key, value);
    }
};

template <class T> class SavedPreference : public System::Object
{
    SCRIPT_CLASS(SavedPreference, System::Object)

public:
    using Value = typename PreferenceKind<T>::Value;
    using StoreInterface = typename PreferenceKind<T>::Store;
    using ChangedCallback = System::Action<Value>;

    void Ctor(ScriptRuntime::Ref<System::String> preferenceKey, Value preferenceDefault)
    {
        Object::Ctor();
        key = preferenceKey;
        defaultValue = preferenceDefault;
    }

    Value get_Value()
    {
        if (ScriptRuntime::Ref<StoreInterface> store = Store)
        {
            Value value{};
            if (store->TryGet(key, ScriptRuntime::Out<Value>(value)))
                return value;
            set_Value(defaultValue); // the store learns the default and listeners hear it
            return defaultValue;
        }
        if (!QuarnEngine::PlayerPrefs::HasKey(key))
        {
            PreferenceKind<T>::Write(key, defaultValue);
            QuarnEngine::PlayerPrefs::Save();
        }
        return PreferenceKind<T>::Read(key);
    }

    void set_Value(Value value)
    {
        if (ScriptRuntime::Ref<StoreInterface> store = Store)
            store->Set(key, value);
        else
        {
            PreferenceKind<T>::Write(key, value);
            QuarnEngine::PlayerPrefs::Save();
        }
        if (ScriptRuntime::Ref<ChangedCallback> listeners = Changed)
            listeners->Invoke(value);
    }

    bool HasKey()
    {
        if (ScriptRuntime::Ref<StoreInterface> store = Store)
            return store->HasKey(key);
        return QuarnEngine::PlayerPrefs::HasKey(key);
    }

    ScriptRuntime::Ref<ChangedCallback> Changed;
    ScriptRuntime::Ref<System::String> key;
    Value defaultValue{};

    static inline ScriptRuntime::Ref<StoreInterface> Store; // null: the player preferences
};

using PlayerPrefsBool = SavedPreference<bool>;
using PlayerPrefsInt = SavedPreference<int32_t>;
using PlayerPrefsFloat = SavedPreference<float>;
using PlayerPrefsString = SavedPreference<System::String>;
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Preferences/SavedPreference.h" // the class templates' descriptions
