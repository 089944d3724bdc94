/*
 * Builds and compares views of the JACK server. without() gives a view with serverRuns false and
 * only the reason set. portsOf reads the port maps without changing them, and equality compares
 * every field of two views.
 */
#include "platform/jack/JackServerView.h"

namespace cmn
{
JackServerView JackServerView::without (const juce::String& why)
{
    JackServerView view;
    view.problem = why;
    return view;
}

juce::StringArray JackServerView::portsOf (const juce::String& clientName, bool ofSource) const
{
    // The flag picks the map: output ports of sources, or input ports of destinations.
    const auto& ports = ofSource ? sourcePorts : destinationPorts;
    const auto found = ports.find (clientName);
    // find is used rather than operator[], so a client not in the map adds nothing to it and gets
    // an empty array.
    return found != ports.end() ? found->second : juce::StringArray();
}

bool JackServerView::operator== (const JackServerView& other) const
{
    return serverRuns == other.serverRuns && problem == other.problem
        && sources == other.sources && destinations == other.destinations
        && sourcePorts == other.sourcePorts && destinationPorts == other.destinationPorts
        && sampleRate == other.sampleRate && bufferSize == other.bufferSize;
}
} // namespace cmn
