#pragma once
// The shell's side of the run driver (SampleGame/Scripts/RunDriver.h): the run options of the command
// line ("-level <file>", "-buildscript <file>", the script read whole and checked before the first
// frame) and the natives of ours through which the driver reads them and hands its touches to the
// shell's touch callback (SampleGame/Scripts/RunOptions.h names them). Main thread.
#include "Classes/BuildScript.h"

#include <vector>

// Adds the natives to the script runtime's internal-call table; before script code calls them.
void RegisterRunDriverNatives();
// Reads the options; false (the build script's problem logged with its file and line) when the build
// script cannot be used. Without "-buildscript" the driver has no steps.
bool ReadRunOptions();
const std::vector<BuildStep>& GetRunBuildSteps();
void ClearRunOptions();
