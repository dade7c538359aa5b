#pragma once
// The UI's two default materials, made on first request from the built-in "UI/Default" and
// "UI/DefaultETC1" shaders (the error shader when one is missing) and kept for the rest of the run:
// hidden, never saved, never unloaded. No render pipeline asset exists here to provide its own.
//
// Threads: main thread.
class Material;

constexpr const char* kDefaultCanvasMaterialName = "Default UI Material";
constexpr const char* kETC1SupportedCanvasMaterialName = "ETC1 Supported UI Material";
// Hidden in the hierarchy and inspector, never saved, never unloaded.
constexpr unsigned kDefaultCanvasMaterialHideFlags = 61;

Material* GetDefaultCanvasMaterial();
Material* GetETC1SupportedCanvasMaterial();
