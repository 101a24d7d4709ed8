#pragma once

// Registers the commands of the windows of every folder above core, one call
// per folder; the program does it at start-up.
void RegisterWindowCommands();
// The same under a plain name, for the program, which loads this library
// (and with it every folder above core) once its main window has shown.
extern "C" void RegisterWindowCommandsOfLibrary();
