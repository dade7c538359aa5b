#include "Libraries/StandardScripts/Collections/IntegerKeyComparers.h"

#include <mutex>

namespace Ostrevan
{
using ScriptRuntime::Ref;

namespace IntegerKeyComparersCpp
{
std::once_flag s_Int32Made;
std::once_flag s_Int64Made;
} // namespace IntegerKeyComparersCpp

// Made on first use by whichever thread asks first, as the class's initialisation would.
Ref<Int32KeyComparer> Int32KeyComparer::get_Default()
{
    std::call_once(IntegerKeyComparersCpp::s_Int32Made, [] { s_Default = ScriptRuntime::New<Int32KeyComparer>(); });
    return s_Default;
}

Ref<Int64KeyComparer> Int64KeyComparer::get_Default()
{
    std::call_once(IntegerKeyComparersCpp::s_Int64Made, [] { s_Default = ScriptRuntime::New<Int64KeyComparer>(); });
    return s_Default;
}
} // namespace Ostrevan
