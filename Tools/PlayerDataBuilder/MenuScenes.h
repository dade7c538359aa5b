#pragma once
// The two scenes of the menu data the builder writes with -menu-scenes (the player's tests of a
// menu's way into a scene): the menu scene ("Menu", file "level0") and the scene "Level" (file
// "level1"), their objects listed at MenuScenes. Everything is made below inactive holders, so
// nothing wakes before it is written; the holders belong to the objects given. Needs the script
// runtime with the game's modules. Main thread.
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <string>
#include <vector>

class GameObject;

//   - the menu scene: "Scene Loading" (named "[Scene Loading]" once awake), kept across scene loads,
//     with the scene loader and the load overlay over its canvas group (alpha 0), and "Start
//     Button", a canvas button with the sample's menu button that loads "Level";
//   - the scene "Level": "Start Sequencer", the scene start sequencer, and two start steps it
//     activates, "Build Step" (3 frames of work) and "Decorate Step" (1 frame); they wake in this
//     order, so the steps find the sequencer.
struct MenuScenes
{
    std::vector<GameObject*> menuRoots;
    std::vector<GameObject*> levelRoots;
};

// The build settings' scene list of the menu data.
std::vector<std::string> MenuSceneList();
MenuScenes MakeMenuScenes(MadeObjects& objects);
