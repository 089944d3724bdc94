#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
/**
    What the editor asks of the stand-alone program's window around it.

    The window's content (the client window) implements it; the editor and its parts
    reach it as the nearest component above them that does (find()), and do nothing
    when there is none, as in a plug-in host. Quitting goes through the application
    object (juce::JUCEApplicationBase::systemRequestedQuit). Message thread only.
*/
class StandaloneHost
{
public:
    virtual ~StandaloneHost() = default;

    /** Shows the audio setup panel as an overlay dialog over the whole window content
        (the input-muted notice's action). */
    virtual void showAudioSettings() = 0;

    /** Shows the audio setup panel as an overlay dialog over the given component, a
        part of the window (the main menu's entry: over the editor). */
    virtual void showAudioSettings (juce::Component& parent) = 0;

    /** The nearest host above the component, or null. */
    static StandaloneHost* find (const juce::Component& component)
    {
        return component.findParentComponentOfClass<StandaloneHost>();
    }
};
} // namespace cmn
