/*
 * Tests connectivity by opening the probe sites in turn, through the caller's request or a local
 * one, and stops at the first that answers.
 */
#include "update/ConnectivityProbe.h"

#include "update/MakerSite.h"
#include "update/SafeWebRequest.h"

namespace cmn
{
bool isUrlReachable (const juce::String& address, SafeWebRequest* request)
{
    SafeWebRequest ownRequest;
    auto& requestToUse = request != nullptr ? *request : ownRequest;

    const auto reached = requestToUse.open (address, probeConnectionTimeoutMs, 5);
    // Closed whether or not it opened, since isInternetAvailable hands the same request to every
    // site.
    requestToUse.close();
    return reached;
}

bool isInternetAvailable (SafeWebRequest* request)
{
    for (const auto& site : MakerSite::getProbeSiteUrls())
    {
        if (request != nullptr && request->isCancelled())
            return false;

        if (isUrlReachable (site, request))
            return true;
    }

    return false;
}
} // namespace cmn
