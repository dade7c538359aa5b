#pragma once
// An object whose initialisation the initialisation batch drives: a status (its IAwaitable status: 0 not
// initialised, 1 initialising, 2 initialised, 3 failed), its enabled flag, an initialisation routine run
// as a RoutineHandle, and activation and deactivation steps. ExtendedBehaviour implements it.
#include "Libraries/StandardScripts/Routines/IAwaitable.h"

namespace Ostrevan
{
class RoutineHandle;

// Implementers are IAwaitables too, whose status is the initialisation status (interfaces here extend
// none, so the status reads through this interface as well).
class IInitializable
{
    SCRIPT_INTERFACE(IInitializable)

public:
    virtual int32_t get_Status() = 0;
    // Sets the status; with notify the status listeners are told at once. The same status announces nothing.
    virtual void SetState(int32_t status, bool notify) = 0;
    // Tells the status listeners now.
    virtual void NotifyStateChanged() = 0;
    virtual bool get_enabled() = 0;
    virtual void set_enabled(bool value) = 0;
    // Whether the activation step ran and the deactivation step has not since.
    virtual bool IsActivated() = 0;
    // The initialisation routine (an enumerable of routine steps).
    virtual Ref<System::Object> GetInitializationRoutine() = 0;
    virtual Ref<RoutineHandle> get_InitializationRoutine() = 0;
    virtual void set_InitializationRoutine(Ref<RoutineHandle> value) = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};
} // namespace Ostrevan
