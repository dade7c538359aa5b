#pragma once
// The renames script code declares on its fields ([FormerlySerializedAs("old")]), fed into the field
// rename table so that data stored under a field's former name reads into the field. The converting
// read looks a script component's fields up under its script class's name and a nested class's fields
// under that class's name, so every class registers the renames of its own fields and of the fields
// it inherits. Registering again changes nothing. Main thread, at the scripting start-up, once the
// class tables are built.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

// Every class of the image; nothing for a null image.
void RegisterScriptFieldRenames(ScriptingImagePtr image);
