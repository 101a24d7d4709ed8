#pragma once
// The radial-diagram property utilities that the project editors call after
// storing a changed list, while the diagram property window is open. The
// diagram unit fills these at start-up; an empty one does nothing.

#include <functional>

struct TPropertyUtilityHooks {
    std::function<void()> RemoveDeletedStationsFromProperties;
    std::function<void()> RemoveDeletedChemicalsFromProperties;
    std::function<void()> RemoveDeletedStationTemplatesFromProperties;
    std::function<void()> RemoveDeletedRoundsFromProperties;
    std::function<void()> RemoveDeletedRegionsFromProperties;
};
TPropertyUtilityHooks& PropertyUtilityHooks();

// Run the hook when PropertyFormIsOpen.
void RemoveDeletedStationsFromProperties();
void RemoveDeletedChemicalsFromProperties();
void RemoveDeletedStationTemplatesFromProperties();
void RemoveDeletedRoundsFromProperties();
void RemoveDeletedRegionsFromProperties();
