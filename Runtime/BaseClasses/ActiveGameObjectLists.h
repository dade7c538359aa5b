#pragma once
// The game objects that are active in the hierarchy, in two lists: tagged (tag not 0) and
// untagged. Find-by-tag walks only the first. New entries go to the front. A game object links its
// own embedded node, so joining and leaving never allocate. Created and freed by GameObject's class
// initialise and clean-up callbacks.
//
// Threads: main thread.
#include "Runtime/Utilities/LinkedList.h"

class GameObject;

class ActiveGameObjectLists
{
public:
    List<GameObject> tagged;
    List<GameObject> untagged;
};

// Null outside the class's initialise and clean-up callbacks.
ActiveGameObjectLists* GetActiveGameObjectLists();
void CreateActiveGameObjectLists();
void DestroyActiveGameObjectLists();
