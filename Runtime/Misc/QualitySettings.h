#pragma once
// QualitySettings (class ID 47): the project's quality levels, loaded from the first data file into
// slot 11 of the manager table. So far only the manager itself exists, so the start-up can load and
// hold it; the levels and their switch arrive with the renderer.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"

class QualitySettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~QualitySettings() override = default;
};

// The settings in slot 11, or null before they are loaded.
QualitySettings* GetQualitySettingsPtr();
