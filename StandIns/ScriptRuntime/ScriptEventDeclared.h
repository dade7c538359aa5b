#pragma once
// Static script events whose subscriber lists live in the class's source file (an atomic list, a hook
// installed on first use): one line in the class declares an event's accessors, one line in the source
// defines them. The registration generator registers them like SCRIPT_EVENT's (ScriptEvent.h).
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <type_traits>

// SCRIPT_STATIC_EVENT_DECLARED(Name, DelegateType): static add_Name / remove_Name, declared.
#define SCRIPT_STATIC_EVENT_DECLARED(Name, ...)                                                                        \
    SCRIPT_EVENT_MADE static void add_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback);                              \
    SCRIPT_EVENT_MADE static void remove_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback);

// SCRIPT_STATIC_EVENT_DEFINED(Class, Name, subscribe, unsubscribe, list): both accessors, calling
// subscribe(list, callback) and unsubscribe(list, callback).
#define SCRIPT_STATIC_EVENT_DEFINED(Class, Name, subscribe, unsubscribe, list)                                        \
    void Class::add_##Name(std::remove_reference_t<decltype(list)> callback)                                           \
    {                                                                                                                  \
        subscribe(list, callback);                                                                                     \
    }                                                                                                                  \
    void Class::remove_##Name(std::remove_reference_t<decltype(list)> callback)                                        \
    {                                                                                                                  \
        unsubscribe(list, callback);                                                                                   \
    }
