/*
 * Each Get fills an in-memory copy on its first call and answers from it afterwards, so the
 * default given on that first call also decides later answers when the key is missing. Set
 * compares with the same copy before writing. Ctor forgets the copy and takes the key without
 * touching the store.
 */
#include "Libraries/StandardScripts/Preferences/SavedValues.h"

#include "ScriptAPI/Core/PlayerPrefs.h"

namespace Ostrevan
{
using QuarnEngine::PlayerPrefs;
using ScriptRuntime::Ref;

void SavedBool::Ctor(Ref<System::String> preferenceKey)
{
    hasValue = false;
    value = false;
    key = preferenceKey;
}

bool SavedBool::Get(bool defaultValue)
{
    if (!hasValue)
    {
        value = PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) != 0;
        hasValue = true;
    }
    return value;
}

void SavedBool::Set(bool newValue)
{
    // Without the hasValue test, Set(false) on a fresh object would match the initial false and
    // never reach the store.
    if (hasValue && value == newValue)
        return;
    hasValue = true;
    value = newValue;
    PlayerPrefs::SetInt(key, newValue ? 1 : 0);
    PlayerPrefs::Save();
}

void SavedInt::Ctor(Ref<System::String> preferenceKey)
{
    hasValue = false;
    value = 0;
    key = preferenceKey;
}

int32_t SavedInt::Get(int32_t defaultValue)
{
    if (!hasValue)
    {
        value = PlayerPrefs::GetInt(key, defaultValue);
        hasValue = true;
    }
    return value;
}

void SavedInt::Set(int32_t newValue)
{
    if (hasValue && value == newValue)
        return;
    hasValue = true;
    value = newValue;
    PlayerPrefs::SetInt(key, newValue);
    PlayerPrefs::Save();
}

void SavedString::Ctor(Ref<System::String> preferenceKey)
{
    value = Ref<System::String>();
    key = preferenceKey;
}

Ref<System::String> SavedString::Get(Ref<System::String> defaultValue)
{
    // Null means "not read yet", so no separate flag is needed; turning a null default into the
    // empty text keeps that meaning intact.
    if (value.IsNull())
        value = PlayerPrefs::GetString(key, defaultValue.IsNull() ? System::String::Empty() : defaultValue);
    return value;
}

void SavedString::Set(Ref<System::String> newValue)
{
    if (System::String::Equals(value.Get(), newValue.Get()))
        return;
    value = newValue.IsNull() ? System::String::Empty() : newValue;
    PlayerPrefs::SetString(key, value);
    PlayerPrefs::Save();
}
} // namespace Ostrevan
