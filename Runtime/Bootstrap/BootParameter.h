#pragma once
// A typed setting of the boot configuration: a key and a default, usually a static object of the
// module that reads it. Nothing is cached: every read looks the key up again, so a read reflects
// the configuration as start-up left it. Read from any thread once start-up has filled it.
//
//   static BootParameter<int32_t> s_IdleLoops("max-num-loops-no-job-before-going-idle", 10);
//   int32_t loops = s_IdleLoops.Get();
#include "Runtime/Bootstrap/BootConfig.h"

#include <cstddef>
#include <cstdint>

// Conversions of the value text (bad text never logs; it gives the default):
//   bool         no value text or "" -> true (a bare flag switches it on); true/yes/1/on and
//                false/no/0/off, ASCII case-insensitive; anything else -> the default
//   int32_t      read as "%d" would: leading digits count ("12abc" is 12); no digits or out of
//                range -> the default
//   uint32_t     read as "%u" would ("-1" wraps as it does there); no digits or out of range -> the default
//   const char*  the value text itself, null when the key has no such value
// A key that is absent reads as the default.
namespace BootParameterConversion
{
bool ToBool(const char* text, bool defaultValue);
int32_t ToInt32(const char* text, int32_t defaultValue);
uint32_t ToUInt32(const char* text, uint32_t defaultValue);
} // namespace BootParameterConversion

template <class T> class BootParameter
{
public:
    BootParameter(const char* key, T defaultValue) : BootParameter(GetBootConfig(), key, defaultValue) {}
    constexpr BootParameter(const BootConfig& config, const char* key, T defaultValue)
        : m_Config(&config), m_Key(key), m_Default(defaultValue)
    {
    }

    T Get(size_t index = 0) const;
    const char* GetKey() const { return m_Key; }

private:
    const BootConfig* m_Config;
    const char* m_Key;
    T m_Default;
};

template <> inline bool BootParameter<bool>::Get(size_t index) const
{
    if (!m_Config->HasKey(m_Key))
        return m_Default;
    return BootParameterConversion::ToBool(m_Config->GetValue(m_Key, index), m_Default);
}

template <> inline int32_t BootParameter<int32_t>::Get(size_t index) const
{
    if (!m_Config->HasKey(m_Key))
        return m_Default;
    return BootParameterConversion::ToInt32(m_Config->GetValue(m_Key, index), m_Default);
}

template <> inline uint32_t BootParameter<uint32_t>::Get(size_t index) const
{
    if (!m_Config->HasKey(m_Key))
        return m_Default;
    return BootParameterConversion::ToUInt32(m_Config->GetValue(m_Key, index), m_Default);
}

template <> inline const char* BootParameter<const char*>::Get(size_t index) const
{
    if (!m_Config->HasKey(m_Key))
        return m_Default;
    return m_Config->GetValue(m_Key, index);
}
