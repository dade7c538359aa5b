#pragma once
// Everything a class derived from Object needs: the base, its declaration macros, persistent
// pointers and the registry's destruction and look-up functions.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
