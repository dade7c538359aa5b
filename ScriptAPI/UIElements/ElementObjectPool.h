#pragma once
// A bounded pool of script objects: Take hands back the most recently given idle object (a new one when
// none is idle); Give keeps an object only while fewer than the maximum are idle. Giving the object given
// last a second time logs an error. Lowering the maximum drops idle objects down to it. Main thread.
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QuarnEngine::UIElements
{
template <class T> class ElementObjectPool
{
public:
    explicit ElementObjectPool(int32_t maximumSize) { SetMaximumSize(maximumSize); }

    ScriptRuntime::Ref<T> Take()
    {
        if (m_Idle.empty())
            return ScriptRuntime::New<T>();
        ScriptRuntime::Ref<T> object = m_Idle.back();
        m_Idle.pop_back();
        return object;
    }

    void Give(ScriptRuntime::Ref<T> object)
    {
        if (!m_Idle.empty() && m_Idle.back().Get() == object.Get())
            Debug::LogError(System::String::FromUtf8(
                "Trying to give an object back to its pool that was already given back."));
        if (static_cast<int32_t>(m_Idle.size()) < m_MaximumSize)
            m_Idle.push_back(object);
    }

    int32_t IdleCount() const { return static_cast<int32_t>(m_Idle.size()); }
    int32_t MaximumSize() const { return m_MaximumSize; }
    void SetMaximumSize(int32_t value)
    {
        m_MaximumSize = std::max(0, value);
        while (IdleCount() > m_MaximumSize)
            Take();
    }

private:
    std::vector<ScriptRuntime::Ref<T>> m_Idle;
    int32_t m_MaximumSize = 0;
};
} // namespace QuarnEngine::UIElements
