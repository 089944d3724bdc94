/*
 * Builds the maker's addresses from two environment variables, trimmed and read on every call,
 * with built-in placeholders when one is empty; product pages and the version document are
 * appended to the site address.
 */
#include "update/MakerSite.h"

#include "product/KestrelonProduct.h"

namespace cmn
{
namespace
{
juce::String readVariable (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {}).trim();
}
} // namespace

juce::String MakerSite::getMakerSiteUrl()
{
    auto site = readVariable (siteVariable);

    if (site.isEmpty())
        return "https://www.vexmora.example/";

    // Every appended path then gets its separator: a value without a trailing "/" gains one, and
    // one that has it is kept as it is.
    return site.endsWithChar ('/') ? site : site + "/";
}

juce::String MakerSite::getProductPageUrl (int index)
{
    // In the order of the promotion bar's banners: Harrier, Merlin, Osprey.
    static constexpr const char* pages[numProductPages] { "products/harrier-bass-fuzz/",
                                                          "products/merlin-studio-compressor/",
                                                          "products/osprey-amp-and-cabinet/" };

    if (index < 0 || index >= numProductPages)
        return {};

    return getMakerSiteUrl() + pages[index];
}

juce::String MakerSite::getVersionDocumentUrl()
{
    return getMakerSiteUrl() + juce::String (KestrelonProduct::applicationName).replaceCharacter (' ', '_') + ".json";
}

juce::StringArray MakerSite::getProbeSiteUrls()
{
    juce::StringArray sites;
    // Blanks, tabs and line breaks all separate addresses, and empty tokens are dropped, so a
    // variable holding only separators falls back to the defaults.
    sites.addTokens (readVariable (probeSitesVariable), " \t\r\n", {});
    sites.removeEmptyStrings();

    if (sites.isEmpty())
        sites = { "https://www.example.com/", "https://www.example.org/",
                  "https://www.example.net/", "https://example.com/" };

    return sites;
}
} // namespace cmn
