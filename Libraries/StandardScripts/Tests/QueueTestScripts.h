#pragma once
// A frame-callback behaviour the queue tests put in scenes: it records which of its operations the frame
// messages ran. Part of the module "StandardScriptsTests.dll".
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"
#include "Libraries/StandardScripts/Threading/FrameCallbackBehaviour.h"

namespace StandardScriptsTests
{
// Records "first", "second" and "third".
class FrameCallbackRecorder : public Ostrevan::FrameCallbackBehaviour
{
    SCRIPT_CLASS(FrameCallbackRecorder, Ostrevan::FrameCallbackBehaviour)

public:
    void OnFirstCallback() override { LifeRecorder::Record("first"); }
    void OnSecondCallback() override { LifeRecorder::Record("second"); }
    void OnThirdCallback() override { LifeRecorder::Record("third"); }
};
} // namespace StandardScriptsTests
