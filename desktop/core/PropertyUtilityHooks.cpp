/*
 * Keeps one shared set of property hooks and passes each removal request to its hook only while
 * the property window is open and that hook has been filled. Start-up code and the callers below
 * reach the same object through PropertyUtilityHooks().
 */
#include "PropertyUtilityHooks.h"

#include "Declare.h"

TPropertyUtilityHooks& PropertyUtilityHooks()
{
    // A function-local static is built on first call, so start-up code can fill it whatever order
    // globals are initialised in.
    static TPropertyUtilityHooks hooks;
    return hooks;
}

void RemoveDeletedStationsFromProperties()
{
    // The emptiness test matters: calling an empty std::function throws std::bad_function_call.
    if (PropertyFormIsOpen && PropertyUtilityHooks().RemoveDeletedStationsFromProperties)
        PropertyUtilityHooks().RemoveDeletedStationsFromProperties();
}

void RemoveDeletedChemicalsFromProperties()
{
    if (PropertyFormIsOpen && PropertyUtilityHooks().RemoveDeletedChemicalsFromProperties)
        PropertyUtilityHooks().RemoveDeletedChemicalsFromProperties();
}

void RemoveDeletedStationTemplatesFromProperties()
{
    if (PropertyFormIsOpen && PropertyUtilityHooks().RemoveDeletedStationTemplatesFromProperties)
        PropertyUtilityHooks().RemoveDeletedStationTemplatesFromProperties();
}

void RemoveDeletedRoundsFromProperties()
{
    if (PropertyFormIsOpen && PropertyUtilityHooks().RemoveDeletedRoundsFromProperties)
        PropertyUtilityHooks().RemoveDeletedRoundsFromProperties();
}

void RemoveDeletedRegionsFromProperties()
{
    if (PropertyFormIsOpen && PropertyUtilityHooks().RemoveDeletedRegionsFromProperties)
        PropertyUtilityHooks().RemoveDeletedRegionsFromProperties();
}
