#pragma once

// Registers the setup and maintenance dialogs of every family that has
// them with TDeviceDialogs (the program, at start).
void RegisterFamilyDialogs();
