#pragma once
// Gives the script API's natives (lower libraries) the loading machinery: scene loads, the unused-asset
// unload, asset-bundle opens and asset loads, the operations of sent web requests, and the asynchronous
// operations' queries and script-object link; and the scene manager's notifications reach the script side's scene events. Installed by the
// engine's start-up; main thread.
void InstallScriptLoadingHooks();
