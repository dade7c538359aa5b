#pragma once
// RememberedCast<T>: the view of objects as interface T, remembered for the last class it was asked of.
// A cast to an interface searches the class's interface table; a holder that calls through the same
// interface field again and again (a follower reading its source at every refresh) pays a class test
// instead. A class's interface sits at one offset in all its objects, so the remembered offset holds for
// any object of that class. One holder, one thread at a time.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstddef>

namespace ScriptRuntime
{
template <class T> class RememberedCast
{
public:
    // The object's T view (null for null, or for an object that is no T).
    T* View(System::Object* object)
    {
        if (object == nullptr)
            return nullptr;
        if (object->GetClass() != m_Class)
        {
            T* view = ViewAs<T>(object);
            if (view == nullptr)
                return nullptr;
            m_Class = object->GetClass();
            m_Offset = reinterpret_cast<char*>(view) - reinterpret_cast<char*>(object);
        }
        return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + m_Offset);
    }
    T* View(const Ref<T>& reference) { return View(reference.GetObject()); }

private:
    Class* m_Class = nullptr;
    std::ptrdiff_t m_Offset = 0;
};
} // namespace ScriptRuntime
