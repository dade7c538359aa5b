#pragma once
// StrokeRectDisplay: the interface rectangle over the cells the path tool's stroke in progress will paint
// or erase, tinted with the current paint mode's colour. A draw stroke's rectangle ends where the painted
// run will stop (the run simulated), from the outer edge of its first cell to that of its last; an erase
// stroke's covers whole cells between its corners. The rectangle is placed in canvas units measured from
// the canvas's lower-left corner (the scene sets its anchors and pivot to match). It keeps no state
// between frames and never hides itself. Main thread.
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditor;
class PathGridEditor;

class StrokeRectDisplay final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StrokeRectDisplay, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void Update();

    Ref<LevelEditor> modeSwitch;
    Ref<PathGridEditor> editor;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<QuarnEngine::RectTransform> rectangle;
    Ref<OstrevanAudio::CameraProjectionController> projection;
    Ref<QuarnEngine::UI::Graphic> graphic;
};
} // namespace Brenvik
