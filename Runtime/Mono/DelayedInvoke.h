#pragma once
// A script behaviour's own methods called by name after a delay, once or repeatedly (script code's
// Invoke and InvokeRepeating), kept in the delayed-call manager under the behaviour's instance ID with
// a private copy of the name. A due call runs the parameterless method of that name when the
// behaviour's script object still exists; a name that matches none does nothing.
//
// Threads: main thread.
#include <cstdint>

class MonoBehaviour;

// A repeat rate of 0 calls once.
void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
// Removes the behaviour's requests of exactly that name.
void CancelInvoke(MonoBehaviour& behaviour, const char* methodName);
void CancelInvokeAll(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, const char* methodName);
bool IsInvokingAll(MonoBehaviour& behaviour);
