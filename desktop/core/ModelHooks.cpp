#include "ModelHooks.h"

// Gives the single shared hook table, built on first use.
TModelHooks& ModelHooks()
{
    static TModelHooks hooks;
    return hooks;
}
