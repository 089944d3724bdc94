#pragma once

namespace kestrelon::test
{
/** How many components are modal now. */
int numModalComponents();

/** Runs the message loop until no component is modal any more (the framework lets go
    of a deleted one only on a later turn of the loop), or a generous time-out passes;
    true once none is. */
bool runMessageLoopUntilNoneIsModal();
} // namespace kestrelon::test
