#pragma once
// The class library's threading classes: monitors, wait handles, the synchronization context, the
// thread object and the stopwatch (each declared in its own header).
#include "StandIns/ScriptRuntime/ManagedThread.h"
#include "StandIns/ScriptRuntime/Monitor.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"
#include "StandIns/ScriptRuntime/SynchronizationContext.h"
#include "StandIns/ScriptRuntime/WaitHandle.h"

namespace ScriptRuntime
{
class Image;
namespace Detail
{
// Runtime start-up, after the core library's other classes (delegates, IDisposable, exceptions).
void RegisterThreadingClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
