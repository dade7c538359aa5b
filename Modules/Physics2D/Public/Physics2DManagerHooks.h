#pragma once
// What the 2D physics settings ask of the 2D physics manager: its start and stop (from the settings'
// class hooks), a gravity change and newly published solver tunables. The module installs the
// manager's calls when it starts (Physics2DModule.h); without them each request does nothing, so the
// settings work alone. Main thread.
#include "Runtime/Math/Vector2f.h"

struct Physics2DSolverTunables;

struct Physics2DManagerHooks
{
    void (*initialize)() = nullptr;
    void (*cleanup)() = nullptr;
    void (*setGravity)(const Vector2f& gravity) = nullptr;
    void (*solverTunablesPublished)(const Physics2DSolverTunables& tunables) = nullptr;
};

// Null removes them. The hooks are borrowed: they must outlive their installation.
void SetPhysics2DManagerHooks(const Physics2DManagerHooks* hooks);
bool HasPhysics2DManager();

void InitializePhysics2DManager();
void CleanupPhysics2DManager();
// Hands the manager the new gravity; only stored by the settings when there is no manager.
void SetPhysics2DManagerGravity(const Vector2f& gravity);
// Tells the manager the settings published new tunables (existing fixtures and contacts take them).
void PublishPhysics2DManagerSolverTunables(const Physics2DSolverTunables& tunables);
