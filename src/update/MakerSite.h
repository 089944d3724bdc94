#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** The maker's web addresses: the site itself, the product pages that the promotion
    bar and the about box link to, the update check's version document and the
    public sites that the connectivity probe tries.

    The built-in addresses are placeholders under reserved domains. Two environment
    variables replace them, so a packager, an offline test rig or the end-to-end
    tests can point the program at a server of their own:

    - KESTRELON_UPDATE_SITE: the site address (absolute, with its scheme; a missing
      trailing "/" is added). Every other page here is built from it.
    - KESTRELON_PROBE_SITES: the probe's addresses, separated by blanks.

    The variables are read on every call, never cached. */
class MakerSite
{
public:
    /** The number of product pages that getProductPageUrl() knows. */
    static constexpr int numProductPages = 3;

    /** The site address, ending in "/". */
    static juce::String getMakerSiteUrl();

    /** The page of one of the maker's other products, index 0 to numProductPages - 1
        (the order of the promotion bar's banners); an empty text for any other index. */
    static juce::String getProductPageUrl (int index);

    /** The address of the version document that the update check asks for: the site
        address, the application name with blanks made "_", then ".json". */
    static juce::String getVersionDocumentUrl();

    /** The sites that the connectivity probe tries, in order. */
    static juce::StringArray getProbeSiteUrls();

    static constexpr const char* siteVariable = "KESTRELON_UPDATE_SITE";
    static constexpr const char* probeSitesVariable = "KESTRELON_PROBE_SITES";
};
} // namespace cmn
