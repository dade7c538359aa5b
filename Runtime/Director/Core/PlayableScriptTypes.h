#pragma once
// The script types of native playables and outputs that modules above the director define (an
// animation mixer is a QuarnEngine.Animations.AnimationMixerPlayable to script code): a module adds
// one query that names the classes of its own kinds, and the type natives ask the queries before
// falling back to the plain playable or output class. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class Playable;
class PlayableOutput;

struct PlayableScriptTypeQuery
{
    // Null for a playable or output the module does not own.
    ScriptingClassPtr (*playableClass)(const Playable& playable);
    ScriptingClassPtr (*outputClass)(const PlayableOutput& output);
};

// Adding a query already added changes nothing.
void AddPlayableScriptTypeQuery(const PlayableScriptTypeQuery* query);
void RemovePlayableScriptTypeQuery(const PlayableScriptTypeQuery* query);

// The first query's class, null when no query names one.
ScriptingClassPtr FindPlayableScriptClass(const Playable& playable);
ScriptingClassPtr FindPlayableOutputScriptClass(const PlayableOutput& output);
