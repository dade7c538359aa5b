#pragma once
// Core-library classes that the engine names by handle (its common script classes) but that script
// code of this build does not use yet: they register with their place in the class hierarchy and the
// members the engine calls, and nothing more (no collection behaviour, no date arithmetic).
// System.MulticastDelegate sits between System.Delegate and every Action/Func class, as in the
// original class library.
#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace System
{
// Every object whose resources script code releases explicitly.
class IDisposable
{
    SCRIPT_INTERFACE(IDisposable)

public:
    virtual void Dispose() = 0;
};

class AttributeUsageAttribute : public Attribute
{
    SCRIPT_CLASS(AttributeUsageAttribute, Attribute)
};

// A point in time as 100-nanosecond ticks since 0001-01-01.
struct DateTime
{
    SCRIPT_STRUCT(DateTime)
    int64_t m_Ticks;
};
} // namespace System

namespace System::Runtime::CompilerServices
{
class FixedBufferAttribute : public Attribute
{
    SCRIPT_CLASS(FixedBufferAttribute, Attribute)
};
} // namespace System::Runtime::CompilerServices

namespace System::Collections
{
class IList
{
    SCRIPT_INTERFACE(IList)
};

class IDictionary
{
    SCRIPT_INTERFACE(IDictionary)
};

class ArrayList : public Object, public IList
{
    SCRIPT_CLASS(ArrayList, Object)
};

class Hashtable : public Object, public IDictionary
{
    SCRIPT_CLASS(Hashtable, Object)
};
} // namespace System::Collections

namespace ScriptRuntime
{
class Image;
namespace Detail
{
// Runtime start-up, after System.Delegate and System.Attribute registered.
void RegisterCorlibLibraryClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
