/*
 * Marks a component by setting a property under an identifier private to this file, and tests for
 * that property.
 */
#include "ui/QuitControl.h"

namespace cmn
{
namespace
{
const juce::Identifier quitControlProperty { "cmn_QuitControl" };
} // namespace

void QuitControl::mark (juce::Component& control)
{
    control.getProperties().set (quitControlProperty, true);
}

bool QuitControl::isMarked (const juce::Component* component)
{
    // A null component is never marked.
    return component != nullptr && component->getProperties().contains (quitControlProperty);
}
} // namespace cmn
