#pragma once
// The integer field a player test taps and types into ("-menu-input-field"): a text mesh input field
// on the sample menu's overlay canvas, below "Level List", clear of the level list in the middle. Its
// background image takes the taps; a viewport filling it, masked, holds the label (a canvas text in
// the sample's font asset, white, on one line); the field makes its caret object itself when it wakes.
// Positions are canvas units from the canvas's centre, x right and y up; on the headless screen one
// unit is one pixel. Main thread, with the script runtime started.
class GameObject;
namespace SampleFont
{
struct Assets;
}

namespace SampleMenuInputField
{
struct Box
{
    float x, y, width, height; // centre and size
};

constexpr const char* kObjectName = "Input Field";
constexpr const char* kLabelName = "Input Label";
constexpr Box kField{0.0f, -300.0f, 200.0f, 40.0f};
constexpr float kFontSize = 20.0f;
constexpr float kBackground[3] = {0.15f, 0.15f, 0.2f};

// Adds the field below the menu's canvas object.
void AddTo(GameObject& canvas, const SampleFont::Assets& font);
} // namespace SampleMenuInputField
