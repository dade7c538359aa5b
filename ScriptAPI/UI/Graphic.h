#pragma once
// The canvas UI's drawn elements: a graphic has a colour (a selectable control tints its target graphic
// by its state); the image adds the sprite it shows. Nothing is drawn: they only keep what they
// were given. The enabled graphics are listed in the order they were enabled, for the graphic ray
// caster (the one enabled last is on top). Main thread.
#include "ScriptAPI/Color.h"
#include "ScriptAPI/MonoBehaviour.h"

#include <vector>

namespace QuarnEngine::UI
{
class Graphic : public MonoBehaviour
{
    SCRIPT_CLASS(Graphic, MonoBehaviour)

public:
    Color get_color() { return m_Color; }
    void set_color(Color value) { m_Color = value; }

    void OnEnable();
    void OnDisable();
    SCRIPT_HIDDEN static const std::vector<Graphic*>& GetEnabledGraphics();

private:
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

class Image : public Graphic
{
    SCRIPT_CLASS(Image, Graphic)

public:
    // The sprite asset (no sprite class in the script API, so any engine object).
    ScriptRuntime::Ref<Object> get_sprite() { return m_Sprite; }
    void set_sprite(ScriptRuntime::Ref<Object> value) { m_Sprite = value; }

private:
    ScriptRuntime::Ref<Object> m_Sprite;
};
} // namespace QuarnEngine::UI
