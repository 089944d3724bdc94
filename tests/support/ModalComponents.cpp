#include "support/ModalComponents.h"

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrelon::test
{
// Counts modal components through JUCE's manager and runs the loop until none remains.
int numModalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

bool runMessageLoopUntilNoneIsModal()
{
    return runMessageLoopUntil ([] { return numModalComponents() == 0; });
}
} // namespace kestrelon::test
