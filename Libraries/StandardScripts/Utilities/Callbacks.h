#pragma once
// The library's callback types: SimpleCallback takes nothing, PairCallback two arguments; neither gives a
// result. The runtime makes delegate classes from signatures, so they are the signatures' actions; lists
// combine and remove as every delegate does, and invoking calls each callable in the order added.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
using SimpleCallback = System::Action<>;
template <class A, class B> using PairCallback = System::Action<A, B>;
} // namespace Ostrevan
