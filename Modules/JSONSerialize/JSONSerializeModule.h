#pragma once
// The JSON serialization module: JSON writing of engine and script objects (Public/JSONWrite.h).
// It keeps no state between renderings, so its registration only names it in the module list.

// Adds the module to the module registry; called by the generated module list.
void RegisterJSONSerializeModule();
