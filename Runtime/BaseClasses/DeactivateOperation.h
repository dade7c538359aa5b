#pragma once
// Why a component is being deactivated: its game object became inactive, or the component or its
// game object is about to be destroyed. Classes that tear down differently on destruction read it.
#include <cstdint>

enum class DeactivateOperation : int32_t
{
    Normal = 0,            // the game object became inactive in the hierarchy
    DestroyComponent = 1,  // the component is being destroyed
    DestroyGameObject = 2, // its game object is being destroyed
};
