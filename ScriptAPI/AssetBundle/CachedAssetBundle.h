#pragma once
// QuarnEngine.CachedAssetBundle: the name and version a downloaded bundle is kept under in the
// bundle cache (an empty name stands for the last path element of the bundle's address).
#include "ScriptAPI/Core/Hash128.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
struct CachedAssetBundle
{
    SCRIPT_STRUCT(CachedAssetBundle)
    ScriptRuntime::Ref<System::String> m_Name;
    Hash128 m_Hash;

    ScriptRuntime::Ref<System::String> get_name() const { return m_Name; }
    Hash128 get_hash() const { return m_Hash; }
};
} // namespace QuarnEngine
