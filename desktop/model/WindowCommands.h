#pragma once

// Registers the commands of the windows of every folder above core, one call
// per folder; the program does it at start-up.
void RegisterWindowCommands();
