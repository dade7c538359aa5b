/*
 * Supplies equality and hashing for three key types by forwarding to the types' own operations,
 * except that integer vectors are compared here by component. Each get_Instance passes its class's
 * static field to one shared helper, which fills it on the first call.
 */
#include "Libraries/StandardScripts/Collections/EqualityComparers.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

namespace EqualityComparersCpp
{
// Takes the field by reference so that the new object stays in it for later calls. The test and
// the assignment are not locked, so the first call must not race with another.
template <class C> Ref<C> Shared(Ref<C>& instance)
{
    if (instance.IsNull())
        instance = ScriptRuntime::New<C>();
    return instance;
}
} // namespace EqualityComparersCpp

Ref<StringEqualityComparer> StringEqualityComparer::get_Instance()
{
    return EqualityComparersCpp::Shared(s_Instance);
}

bool StringEqualityComparer::Equals(const Ref<System::String>& a, const Ref<System::String>& b)
{
    // Goes through the static Equals, so a missing text needs no test here.
    return System::String::Equals(a.Get(), b.Get());
}

int32_t StringEqualityComparer::GetHashCode(const Ref<System::String>& text)
{
    return text->GetHashCode();
}

Ref<Vector2EqualityComparer> Vector2EqualityComparer::get_Instance()
{
    return EqualityComparersCpp::Shared(s_Instance);
}

bool Vector2EqualityComparer::Equals(const QuarnEngine::Vector2& a, const QuarnEngine::Vector2& b)
{
    return a == b;
}

int32_t Vector2EqualityComparer::GetHashCode(const QuarnEngine::Vector2& v)
{
    return v.GetHashCode();
}

Ref<Vector2IntEqualityComparer> Vector2IntEqualityComparer::get_Instance()
{
    return EqualityComparersCpp::Shared(s_Instance);
}

bool Vector2IntEqualityComparer::Equals(const QuarnEngine::Vector2Int& a, const QuarnEngine::Vector2Int& b)
{
    // Exact on both components, with no tolerance.
    return a.m_X == b.m_X && a.m_Y == b.m_Y;
}

int32_t Vector2IntEqualityComparer::GetHashCode(const QuarnEngine::Vector2Int& v)
{
    return v.GetHashCode();
}
} // namespace Ostrevan
