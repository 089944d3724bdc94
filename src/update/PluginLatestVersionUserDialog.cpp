#include "update/PluginLatestVersionUserDialog.h"

#include "ui/BinResManager.h"
#include "ui/ModalWindows.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/QuitControl.h"
#include "update/PluginLatestVersionChecker.h"

namespace cmn
{
namespace
{
bool anyWindowIsAlwaysOnTop()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer::getPeer (i)->getComponent().isAlwaysOnTop())
            return true;

    return false;
}

/** The window of the offer: the framework's dialog window, centred on the screen, that
    hides on Escape and on its close button (which ends its modal state), and lets the
    quit control through while it is modal. */
class NewVersionWindow  : public juce::DialogWindow
{
public:
    NewVersionWindow (const juce::String& title, std::unique_ptr<juce::Component> content)
        : juce::DialogWindow (title, PluginLookAndFeel::getInstance()->windowBackgroundColour, true, true)
    {
        setContentOwned (content.release(), true);
        centreAroundComponent (nullptr, getWidth(), getHeight());
        setResizable (false, false);
        setUsingNativeTitleBar (true);
        setAlwaysOnTop (anyWindowIsAlwaysOnTop());
    }

    void closeButtonPressed() override
    {
        setVisible (false);
    }

    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        return QuitControl::isMarked (target);
    }
};

void setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::topLeft);
    label.setEditable (false, false, false);
}
} // namespace

void PluginLatestVersionUserDialog::show (PluginLatestVersionChecker& checker, const juce::String& applicationName,
                                          const juce::String& releaseNotes)
{
    // Modal, and deleted once it is dismissed (OK, Cancel, Escape, its close button, a quit).
    // What an open list or menu would pick must not act behind it.
    ModalWindows::closeMenus();
    auto* window = new NewVersionWindow (getWindowTitle (applicationName),
                                         std::make_unique<PluginLatestVersionUserDialog> (checker, applicationName, releaseNotes));
    window->enterModalState (true, nullptr, true);
}

juce::String PluginLatestVersionUserDialog::getWindowTitle (const juce::String& applicationName)
{
    return juce::String ("A new version of '_VER_' is available").replace ("_VER_", applicationName);
}

PluginLatestVersionUserDialog::PluginLatestVersionUserDialog (PluginLatestVersionChecker& checkerToUse,
                                                              const juce::String& applicationName,
                                                              const juce::String& releaseNotes)
    : checker (&checkerToUse)
{
    setUpLabel (contentLabel, juce::String ("A new version of '_VER_' is available - would you like to download it?")
                                  .replace ("_VER_", applicationName));
    setUpLabel (changeLogLabel, "Release Notes:");

    okButton.setButtonText ("OK");
    cancelButton.setButtonText ("Cancel");

    changeLog.setMultiLine (true, true);
    changeLog.setReturnKeyStartsNewLine (true);
    changeLog.setReadOnly (true);
    changeLog.setScrollbarsShown (true);
    changeLog.setCaretVisible (false);
    changeLog.setPopupMenuEnabled (false);
    changeLog.setText (releaseNotes, false);

    okButton.addListener (this);
    cancelButton.addListener (this);

    // The buttons come first in the focus order, "OK" before "Cancel", and show which
    // of them has the focus.
    okButton.setExplicitFocusOrder (1);
    cancelButton.setExplicitFocusOrder (2);

    for (auto* button : { &okButton, &cancelButton })
        button->setHasFocusOutline (true);

    infoIcon = BinResManager::createInfoIconDrawable (1.0f);

    for (auto* child : std::initializer_list<juce::Component*> { &contentLabel, &changeLogLabel, &okButton,
                                                                 &cancelButton, &changeLog })
        addAndMakeVisible (child);

    setSize (dialogWidth, dialogHeight);
}

PluginLatestVersionUserDialog::~PluginLatestVersionUserDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void PluginLatestVersionUserDialog::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->windowBackgroundColour);

    if (infoIcon != nullptr)
        infoIcon->drawWithin (g, { 20.0f, 17.0f, 64.0f, 64.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void PluginLatestVersionUserDialog::resized()
{
    const auto w = getWidth(), h = getHeight();

    contentLabel.setBounds (88, 40, 397, 51);
    changeLogLabel.setBounds (22, 92, 341, 24);
    changeLog.setBounds (24, 112, 476, 102);
    okButton.setBounds (w - 178, h - 37, 70, 28);
    cancelButton.setBounds (w - 94, h - 37, 70, 28);
}

void PluginLatestVersionUserDialog::parentHierarchyChanged()
{
    // The window hands the focus on to its first control, "OK", instead of keeping it:
    // when it opens, and whenever it gets the focus back.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setWantsKeyboardFocus (false);
}

bool PluginLatestVersionUserDialog::keyPressed (const juce::KeyPress& key)
{
    auto* focused = okButton.hasKeyboardFocus (false) ? &okButton
                  : cancelButton.hasKeyboardFocus (false) ? &cancelButton
                                                          : nullptr;

    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        // Between the two buttons only: the notes take the focus by a click.
        const bool backwards = key.getModifiers().isShiftDown();
        auto* next = focused == &okButton ? &cancelButton
                   : focused == &cancelButton ? &okButton
                   : backwards ? &cancelButton : &okButton;
        next->grabKeyboardFocus();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        if (focused == nullptr && key.isKeyCode (juce::KeyPress::returnKey))
            focused = &okButton;

        if (focused == nullptr)
            return false;

        focused->triggerClick();
        return true;
    }

    return false;
}

void PluginLatestVersionUserDialog::buttonClicked (juce::Button* button)
{
    auto* window = findParentComponentOfClass<juce::DialogWindow>();

    if (window == nullptr)
        return;

    if (button == &okButton)
    {
        // Ending the modal state deletes the window and this content: keep what is
        // needed on the stack.
        const juce::WeakReference<PluginLatestVersionChecker> checkerToUse (checker);
        window->exitModalState (1);

        if (auto* c = checkerToUse.get())
            c->startDownload();
    }
    else if (button == &cancelButton)
    {
        window->exitModalState (0);
    }
}
} // namespace cmn
