#pragma once
// The devices' lists of state objects: one object per distinct description, made on first request
// and kept until the device deletes them all, so a state pointer identifies its description.
//
// Threads: the thread that owns the device.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/dynamic_array.h"

template <class State, class Desc>
State* FindOrMakeDeviceState(dynamic_array<State*>& states, const Desc& desc, MemLabelId label)
{
    for (State* state : states)
        if (state->sourceState == desc)
            return state;
    State* state = QUARN_NEW(State, label);
    state->sourceState = desc;
    states.push_back(state);
    return state;
}

template <class State> void DeleteDeviceStates(dynamic_array<State*>& states, MemLabelId label)
{
    for (State* state : states)
        QUARN_DELETE(state, label);
    states.clear_dealloc();
}
