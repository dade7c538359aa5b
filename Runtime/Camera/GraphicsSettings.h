#pragma once
// GraphicsSettings (class ID 30): the project's graphics settings, loaded from the first data file
// into slot 6 of the manager table. Only the manager itself exists, so the start-up can load and hold
// it; it has no fields (shader lists, tiers, render pipeline), as there is no renderer.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"

class GraphicsSettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~GraphicsSettings() override = default;
};

// The settings in slot 6, or null before they are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
