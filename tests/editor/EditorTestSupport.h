#pragma once

#include "editor/KestrelonCtrlPanel.h"
#include "editor/KestrelonEditor.h"
#include "processor/KestrelonProcessor.h"
#include "ui/FullClientDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrelon::test
{
/** Makes the test program count as a stand-alone application while it lives, as the
    real program does (the editor's minimum height depends on it). */
class ScopedStandaloneApp
{
public:
    ScopedStandaloneApp() : previous (juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }

    ~ScopedStandaloneApp()    { juce::JUCEApplicationBase::createInstance = previous; }

private:
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};

/** The processor's own editor, made as the stand-alone program makes it. */
inline std::unique_ptr<KestrelonEditor> createKestrelonEditor (KestrelonProcessor& processor)
{
    ScopedStandaloneApp standalone;
    return std::unique_ptr<KestrelonEditor> (dynamic_cast<KestrelonEditor*> (processor.createEditor()));
}

/** The overlay dialogs showing over a component. */
inline juce::Array<cmn::FullClientDialog*> shownDialogsOver (const juce::Component& parent)
{
    juce::Array<cmn::FullClientDialog*> dialogs;

    for (auto* child : parent.getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child); dialog != nullptr && dialog->isVisible())
            dialogs.add (dialog);

    return dialogs;
}

/** A mouse event on a component, as the framework would deliver it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> mouseDownPosition, juce::ModifierKeys mods,
                                      bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             mouseDownPosition, now, 1, dragged);
}
} // namespace kestrelon::test
