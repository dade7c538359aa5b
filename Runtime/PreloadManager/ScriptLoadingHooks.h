#pragma once
// Gives the script API's natives (a lower library) the loading machinery: scene loads, the unused-asset
// unload and the asynchronous operations' queries and script-object link. Installed by the engine's
// start-up; main thread.
void InstallScriptLoadingHooks();
