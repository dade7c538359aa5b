#pragma once
// The Java bridge module's entry in the engine's module registry. Its natives are inert
// (Public/AndroidJNIBindingsHelpers.h), so loading it only keeps its flag.

void RegisterModule_AndroidJNI();
bool IsModuleLoaded_AndroidJNI();
