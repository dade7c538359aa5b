#pragma once
// The devices' lists of state objects: one object per distinct description, made on first request
// and kept until the device deletes them all, so a state pointer identifies its description.
//
// Threads: the thread that owns the device.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/Utilities/dynamic_array.h"

// Descriptions are compared by the state cache's keys, float fields by value: the fields' own == holds
// a NaN unequal to itself (each request of a NaN depth bias would add a state) and -0 equal to 0.
template <class State, class Desc>
State* FindOrMakeDeviceState(dynamic_array<State*>& states, const Desc& desc, MemLabelId label)
{
    const auto key = GfxDeviceStateCache::KeyOf(desc);
    for (State* state : states)
        if (GfxDeviceStateCache::KeyOf(state->sourceState) == key)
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
