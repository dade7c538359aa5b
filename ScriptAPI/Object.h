#pragma once
// QuarnEngine.Object: the root of every script-side engine class (components, game objects, assets), the
// script wrapper of one native engine object. Its one field, m_CachedPtr, holds the native object's address:
// the engine writes it when it attaches the wrapper and zeroes it when it destroys the native object, and
// finds it by name at offset 16 (the first field). Any thread; the field is read without synchronisation.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Object : public System::Object
{
    SCRIPT_CLASS(Object, System::Object)

public:
    void* GetCachedPtr() const { return m_CachedPtr; }

private:
    void* m_CachedPtr = nullptr;
};
} // namespace QuarnEngine
