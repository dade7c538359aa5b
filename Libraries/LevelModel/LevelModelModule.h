#pragma once
// The script module "KolvaneProtocolBuffersModel.dll", the level model: the messages that bridges,
// levels and the player's progress are stored as, their operations and their serializer. It reaches the
// engine only through the engine's script API.

namespace KolvaneProtocolBuffersModel
{
// Registers the module's script classes (Libraries/LevelModel/Generated/KolvaneProtocolBuffersModel.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library
// and before the game.
void RegisterLevelModelScripts();
} // namespace KolvaneProtocolBuffersModel
