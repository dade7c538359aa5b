#pragma once
// The canvas UI's drawn elements: a graphic has a colour (a selectable control tints its target graphic
// by its state); the image adds the sprite it shows and a radial fill (amount 0..1, clockwise or not). Nothing is drawn: they only keep what they
// were given. The enabled graphics are listed in the order they were enabled, for the graphic ray
// caster (the one enabled last is on top). Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <vector>

namespace QuarnEngine::UI
{
class Graphic : public UIBehaviour
{
    SCRIPT_CLASS(Graphic, UIBehaviour)

public:
    Color get_color() { return m_Color; }
    void set_color(Color value) { m_Color = value; }

    void OnEnable() override;
    void OnDisable() override;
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
    float get_fillAmount() { return m_FillAmount; }
    void set_fillAmount(float value) { m_FillAmount = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    bool get_fillClockwise() { return m_FillClockwise; }
    void set_fillClockwise(bool value) { m_FillClockwise = value; }

private:
    ScriptRuntime::Ref<Object> m_Sprite;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
};
} // namespace QuarnEngine::UI
