#pragma once
// Start-up registration of the script jobs' process-wide parts: the native job compiler's service
// (created by the start-up pass, before any native binding is registered, so its binding observer
// sees them all) and the release of job reflection records before the script domain unloads.
// Main thread, from RegisterRuntimeStatics; a second call does nothing more.
void RegisterScriptJobStatics();
