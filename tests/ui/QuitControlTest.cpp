#include "ui/QuitControl.h"

#include "support/ModalComponents.h"
#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Icon = juce::MessageBoxIconType;

/** A control outside the modal window, marked as the quit control or not. */
struct Outside
{
    Outside()   { cmn::QuitControl::mark (quit); }

    juce::Component quit, other;
};

// While a modal window of the program is open, the quit control outside it still takes
// events; anything else outside stays blocked.
TEST (QuitControl, EveryModalWindowLetsTheQuitControlThrough)
{
    Outside outside;
    auto& lf = *cmn::PluginLookAndFeel::getInstance();

    // An alert window as the look makes it (the download's progress window is one),
    // with one button and with three.
    for (const auto buttons : { 1, 3 })
    {
        std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow ("Alert", "Text", "One", "Two", "Three", Icon::NoIcon,
                                                                        buttons, nullptr));
        alert->enterModalState (false);
        EXPECT_FALSE (outside.quit.isCurrentlyBlockedByAnotherModalComponent()) << buttons << " buttons";
        EXPECT_TRUE (outside.other.isCurrentlyBlockedByAnotherModalComponent()) << buttons << " buttons";
        alert->exitModalState (0);
        alert.reset();
        ASSERT_TRUE (kestrelon::test::runMessageLoopUntilNoneIsModal());
    }

    // An overlay dialog over a component.
    juce::Component parent;
    parent.setSize (600, 400);
    auto dialog = cmn::FullClientDialog::show (parent, "Dialog", std::make_unique<juce::Component>());
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (outside.quit.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (outside.other.isCurrentlyBlockedByAnotherModalComponent());
    cmn::FullClientDialog::closeAllDialogsOver (parent);
    EXPECT_TRUE (kestrelon::test::runMessageLoopUntilNoneIsModal());
}

juce::Array<juce::TextButton*> buttonsOf (juce::AlertWindow& alert)
{
    juce::Array<juce::TextButton*> buttons;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);

    return buttons;
}

// The look's alert windows are the framework's own in all else: the same size, and
// the same buttons at the same places.
TEST (QuitControl, TheLooksAlertWindowIsLaidOutAsTheFrameworksOwn)
{
    auto& lf = *cmn::PluginLookAndFeel::getInstance();

    for (const auto buttons : { 0, 1, 2, 3 })
    {
        const std::unique_ptr<juce::AlertWindow> ours (lf.createAlertWindow ("Downloading New Version", "A message", "Ok",
                                                                             "Cancel", "Other", Icon::WarningIcon,
                                                                             buttons, nullptr));
        const std::unique_ptr<juce::AlertWindow> framework (lf.juce::LookAndFeel_V4::createAlertWindow (
            "Downloading New Version", "A message", "Ok", "Cancel", "Other", Icon::WarningIcon, buttons, nullptr));

        EXPECT_EQ (ours->getBounds(), framework->getBounds()) << buttons << " buttons";
        const auto ourButtons = buttonsOf (*ours), frameworkButtons = buttonsOf (*framework);
        ASSERT_EQ (ourButtons.size(), frameworkButtons.size()) << buttons << " buttons";
        EXPECT_EQ (ours->getNumButtons(), buttons);

        for (int i = 0; i < ourButtons.size(); ++i)
        {
            EXPECT_EQ (ourButtons[i]->getButtonText(), frameworkButtons[i]->getButtonText());
            EXPECT_EQ (ourButtons[i]->getBounds(), frameworkButtons[i]->getBounds()) << buttons << " buttons, " << i;

            for (const auto key : { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey),
                                    juce::KeyPress ('o'), juce::KeyPress ('c') })
                EXPECT_EQ (ourButtons[i]->isRegisteredForShortcut (key), frameworkButtons[i]->isRegisteredForShortcut (key))
                    << buttons << " buttons, " << i << ", key " << key.getTextDescription();
        }
    }
}
} // namespace
