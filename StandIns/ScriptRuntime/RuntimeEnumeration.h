#pragma once
// foreach over any object: arrays, strings and List<T> keep the layouts the engine reads (an interface
// base would move their fields), so their class records list IEnumerable (lists and arrays IList too)
// and register GetEnumerator, and the enumerator walks them by layout. Other objects enumerate through
// their IEnumerable.
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace ScriptRuntime
{
class Class;
class Image;

// A fresh enumerator over the elements of collection (values boxed, references as they are). Null
// raises NullReferenceException; an object that is not enumerable raises InvalidCastException. Changing
// a list during the enumeration raises InvalidOperationException at the next step.
Ref<System::Collections::IEnumerator> GetEnumerator(System::Object* collection);

namespace Detail
{
// Lists IEnumerable (and IList when asked) on a class enumerated by layout and registers its
// GetEnumerator. Arrays: on System.Array before any array class exists (they copy its interfaces).
void AddLayoutEnumeration(Class* cls, bool isList);
// Runtime start-up, after IList: the enumerator class, and enumeration of arrays and strings.
void RegisterLayoutEnumerator(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
