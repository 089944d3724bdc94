#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace cmn
{
/** What a look at the JACK server found: the other clients' audio ports, by client,
    and the server's rate and block size; or why there was no server to look at. */
struct JackServerView
{
    bool serverRuns = false;
    juce::String problem;                               // why not, in the player's words
    juce::StringArray sources, destinations;            // clients with audio outputs, with audio inputs
    std::map<juce::String, juce::StringArray> sourcePorts, destinationPorts;   // port names without the client's
    double sampleRate = 0.0;
    int bufferSize = 0;

    /** A view of no server, and why. */
    static JackServerView without (const juce::String& why);

    /** A source's output ports, or a destination's input ports; none for a client not seen. */
    juce::StringArray portsOf (const juce::String& clientName, bool ofSource) const;

    /** Whether the player would see a difference: the server there or not, the reason,
        the devices and their ports. */
    bool operator== (const JackServerView& other) const;
    bool operator!= (const JackServerView& other) const   { return ! (*this == other); }
};
} // namespace cmn
