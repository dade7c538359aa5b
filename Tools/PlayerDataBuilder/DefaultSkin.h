#pragma once
// The built-in GUI skin of the default resource file, "GameSkin/GameSkin.guiskin": a GUISkin script
// object whose styles draw flat-colour nine-slice backgrounds (small textures made here, an edge one
// texel wide in a darker or lighter shade of the fill) with light text in the default font, each
// texture at its own entry of the built-in resource table. The GUI style row of the script data must be
// installed when the skin is made and written (SetIMGUIStyleRowInstalled). Main thread.
#include <cstdint>
#include <string>

class Object;
class DataCatalog;
class MadeObjects;
struct PlannedFile;

// The skin's path ID in the default resource file, its script's and the first of its textures'.
constexpr int64_t kDefaultSkinID = 11000;
constexpr int64_t kDefaultSkinScriptID = 12001;

// Adds the skin, its script and its textures to the default resource file; the font (in that file
// already) becomes the skin's font. False, with the reason, when the skin cannot be made.
bool PlanDefaultSkin(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog, Object& defaultFont,
                     std::string* error);
