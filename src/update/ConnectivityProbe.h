#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
class SafeWebRequest;

/** The connection time-out of each address the probe tries. */
constexpr int probeConnectionTimeoutMs = 2000;

/** True when a GET for the address gets a reply (of any status) within the probe's
    time-out, following up to 5 redirects. A request given by the caller lets another
    thread cancel the probe; without one a request of its own is used. */
bool isUrlReachable (const juce::String& address, SafeWebRequest* request = nullptr);

/** Tries the probe sites (MakerSite::getProbeSiteUrls) one after the other and is true
    at the first that answers; false when none does. Blocks the calling thread for up
    to one time-out per site, so it belongs on a worker thread. */
bool isInternetAvailable (SafeWebRequest* request = nullptr);
} // namespace cmn
