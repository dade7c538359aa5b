#pragma once
// The device's motion sensors and game controllers turned into the engine's input values: one motion
// manager (StandIns/CoreMotion) whose latest samples each frame pulls into the acceleration events and
// the gyroscope values (PlatformDependent/iPhonePlayer/MotionInput.h), and every connected controller
// (StandIns/GameController) read each frame into joystick axes and joystick button keys, per
// controller ("joystick N button B") and merged over all of them ("joystick button B"). Readings are
// turned from the device's frame to the main view's content orientation first.
//
// Threads: main thread; a controller's pause handler only toggles its flag, which the next frame reads.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TouchScriptDeliveries;

// The engine queues at most this many acceleration events a frame (kMaxAccelerationEvents).
uint32_t MaxQueuedAccelerationEvents();

// Lets StartSensors start the gyroscope and device motion (off at process start).
void SetGyroEnabled(bool enabled);
// Makes the motion manager when there is none; starts the gyroscope and device motion when enabled and
// available, and the accelerometer at the player settings' frequency when the manager is new (a
// frequency of 0 or less leaves it off).
void StartSensors();
void StopSensors();
// Once a frame, in this order: the gyroscope values (zero when absent), then the accelerometer's
// latest sample as an acceleration event (none without a sample).
void ReadGyroscope();
void ReadAccelerometer();
// The manager's gyroscope; false without a manager. In a namespace of its own: the engine's query of
// the same name (MotionInput.h) answers through it once the sensors started.
namespace iphone
{
bool IsGyroAvailable();
}

// A vector's x and y turned by a content orientation (2 upside down, 3 and 4 the two landscapes).
void RotateVectorForOrientation(int32_t orientation, float& x, float& y);
// An attitude (x, y, z, w) turned by a content orientation: the product with that orientation's turn.
void RotateAttitudeForOrientation(int32_t orientation, float attitude[4]);
// The rotation taking direction a to direction b (x, y, z, w).
void ShortestArcQuaternion(const float a[3], const float b[3], float out[4]);

// Once, at the first update: finds the controller class and the any-joystick keys, and gives the
// engine the controllers' names as the names of their joysticks (SetControllerNamesQuery).
void InitGameControllers();
// Once a frame: every controller's axes, buttons, motion and pause, then the any-joystick keys.
void UpdateGameControllers();
// "[profile,connection] joystick N by vendor" for each connected controller, in list order.
void GetControllerNames(dynamic_array<core::string>& out);

// A touch script's accel, gyro and motion lines become the simulated sensors' samples, its controller
// lines connect and disconnect the simulated controllers 0 to 3 (a number already connected, or not
// connected, is left as it is; without a vendor the controller's is "Scripted"). Its pad lines, on a
// desktop only (the device profile's switch), set the elements of those controllers, pad n being
// controller n, connected as an extended one with the vendor "Scripted" by its first pad line, which
// also gives the input manager its pad axes (AppendPadAxes); a button0 line of 1 presses pause. The
// frame's UpdateGameControllers then reads them as any controller.
void AddScriptedSensorDeliveries(TouchScriptDeliveries& deliveries);
// At the run's end: the simulated controllers (the script's among them) leave, and the controller list
// gives its memory back while the memory manager still serves it.
void DisconnectScriptedControllers();

// Tests: no manager, gyroscope off, no controllers (found anew at the next update, which installs
// their names as the engine's joystick names), attitude state at rest.
void ResetSensorsAndControllers();
// Tests: where the readings' orientation comes from (null: the main view's content orientation).
void SetContentOrientationQuery(int32_t (*query)());
