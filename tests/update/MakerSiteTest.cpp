/*
 * Checks the address table in cmn::MakerSite. With its two environment variables unset or blank,
 * every address stays on the built-in placeholder site and probe hosts. When the variables are
 * set, they replace the site's base and the probe list. Each test holds the variables through a
 * ScopedEnvironmentVariable for its own scope only, so no value leaks into another test. Product
 * pages are read by index, and an index out of range gives an empty string.
 */
#include "update/MakerSite.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::ScopedEnvironmentVariable;

TEST (MakerSite, PlaceholdersStayUnderReservedDomains)
{
    // std::nullopt unsets the variable for the test's lifetime, so the built-in addresses are read
    // instead of any value inherited from the shell.
    ScopedEnvironmentVariable site (cmn::MakerSite::siteVariable, std::nullopt);
    ScopedEnvironmentVariable probes (cmn::MakerSite::probeSitesVariable, std::nullopt);

    EXPECT_EQ (cmn::MakerSite::getMakerSiteUrl(), "https://www.vexmora.example/");
    EXPECT_EQ (cmn::MakerSite::getVersionDocumentUrl(), "https://www.vexmora.example/Vexmora-Kestrelon.json");

    for (int i = 0; i < cmn::MakerSite::numProductPages; ++i)
        EXPECT_TRUE (cmn::MakerSite::getProductPageUrl (i).startsWith ("https://www.vexmora.example/products/")) << i;

    const auto probeSites = cmn::MakerSite::getProbeSiteUrls();
    // Exactly four probe hosts are built in; the loop then requires each one to be https and to
    // sit under one of the domains kept for examples.
    ASSERT_EQ (probeSites.size(), 4);

    for (const auto& url : probeSites)
    {
        const auto host = juce::URL (url).getDomain();
        EXPECT_TRUE (url.startsWith ("https://")) << url;
        EXPECT_TRUE (host.endsWith ("example.com") || host.endsWith ("example.org") || host.endsWith ("example.net")) << url;
    }
}

TEST (MakerSite, EnvironmentReplacesTheAddresses)
{
    // The base has no trailing slash and the probe list is padded with spaces and a tab; the
    // expectations show a slash appended to the base and the list split on any whitespace, with
    // the blanks dropped.
    ScopedEnvironmentVariable site (cmn::MakerSite::siteVariable, "http://127.0.0.1:8123/updates");
    ScopedEnvironmentVariable probes (cmn::MakerSite::probeSitesVariable, "  http://127.0.0.1:1/a \t http://[::1]:2/  ");

    EXPECT_EQ (cmn::MakerSite::getMakerSiteUrl(), "http://127.0.0.1:8123/updates/");
    EXPECT_EQ (cmn::MakerSite::getVersionDocumentUrl(), "http://127.0.0.1:8123/updates/Vexmora-Kestrelon.json");
    // Product pages follow the replaced base too, under its products/ path.
    EXPECT_TRUE (cmn::MakerSite::getProductPageUrl (2).startsWith ("http://127.0.0.1:8123/updates/products/"));
    EXPECT_EQ (cmn::MakerSite::getProbeSiteUrls(), juce::StringArray ({ "http://127.0.0.1:1/a", "http://[::1]:2/" }));
}

TEST (MakerSite, ProductPagesAreDistinctAndOutOfRangeIsEmpty)
{
    ScopedEnvironmentVariable site (cmn::MakerSite::siteVariable, std::nullopt);

    // Neighbouring indexes must give different pages, so no two entries of the table are copies.
    EXPECT_NE (cmn::MakerSite::getProductPageUrl (0), cmn::MakerSite::getProductPageUrl (1));
    EXPECT_NE (cmn::MakerSite::getProductPageUrl (1), cmn::MakerSite::getProductPageUrl (2));
    EXPECT_TRUE (cmn::MakerSite::getProductPageUrl (-1).isEmpty());
    // numProductPages itself is one past the last valid index, so it and -1 both fall outside the
    // table.
    EXPECT_TRUE (cmn::MakerSite::getProductPageUrl (cmn::MakerSite::numProductPages).isEmpty());
}

TEST (MakerSite, BlankVariablesKeepThePlaceholders)
{
    // Whitespace-only values count as unset: the placeholder site and all four built-in probes
    // remain.
    ScopedEnvironmentVariable site (cmn::MakerSite::siteVariable, "   ");
    ScopedEnvironmentVariable probes (cmn::MakerSite::probeSitesVariable, " ");

    EXPECT_EQ (cmn::MakerSite::getMakerSiteUrl(), "https://www.vexmora.example/");
    EXPECT_EQ (cmn::MakerSite::getProbeSiteUrls().size(), 4);
}
} // namespace
