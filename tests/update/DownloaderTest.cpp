/*
 * Tests the downloader of a new version from start to finish. Each fixture test serves a
 * 20000-byte pseudo-random installer from a loopback HTTP server, runs a downloader into a
 * temporary folder, and checks several things: the result message, the saved file's name, bytes
 * and permission bits, what the opener was asked to open, and the sequence of status texts.
 * RecordingDownloader and HeapWatchingDownloader both hook the showStatus() override that the
 * downloader calls as the transfer goes on. The first keeps each text under a lock and the second
 * samples the heap. Most tests call run() on the test thread itself; the two cancellation tests
 * launch the thread and pump the message loop instead. The naming, extension and progress-text
 * helpers are static and are tested without a server.
 */
#include "support/LoopbackHttpServer.h"
#include "support/RecordingOpener.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include "support/MessageLoop.h"
#include "update/PluginLatestVersionDownloader.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 // Under AddressSanitizer or ThreadSanitizer, allocations go through the sanitizer's own
 // allocator, so the heap figure is read from its counter rather than from glibc's mallinfo2().
 #define KESTRELON_TEST_SANITIZED_HEAP 1
// Declared here with C linkage so the sanitizer runtime's function can be called without including
// its interface header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
 #define KESTRELON_TEST_SANITIZED_HEAP 0
 #include <malloc.h>
#endif

namespace
{
using namespace kestrelon::test;
using cmn::PluginLatestVersionDownloader;

/** A downloader that keeps every status text it shows. */
class RecordingDownloader  : public PluginLatestVersionDownloader
{
public:
    using PluginLatestVersionDownloader::PluginLatestVersionDownloader;

    // In the base destructor, lock and statuses below would already be destroyed while the thread
    // could still reach the override, so the thread is stopped here first, waiting up to 10
    // seconds.
    ~RecordingDownloader() override
    {
        stopThread (10000);   // showStatus() below must not run once this part has gone
    }

    // Returns a copy taken under the lock, so the test can read it while the download thread keeps
    // appending.
    std::vector<juce::String> getStatuses() const
    {
        const juce::ScopedLock sl (lock);
        return statuses;
    }

protected:
    // Records the text first, then forwards it, so the base class still shows the status as usual.
    void showStatus (const juce::String& text) override
    {
        {
            const juce::ScopedLock sl (lock);
            statuses.push_back (text);
        }

        PluginLatestVersionDownloader::showStatus (text);
    }

private:
    // Guards statuses, which the download thread writes and the test thread reads.
    juce::CriticalSection lock;
    std::vector<juce::String> statuses;
};

/** The bytes the program holds on its heap now. */
size_t bytesInUse()
{
   #if KESTRELON_TEST_SANITIZED_HEAP
    // The bytes currently allocated and not yet freed, as the sanitizer counts them.
    return __sanitizer_get_current_allocated_bytes();
   #else
    // In glibc's mallinfo2(), uordblks counts bytes in allocated chunks and hblkhd counts bytes in
    // mmap-ed blocks. Large buffers take the second route, so the sum covers both kinds.
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
   #endif
}

/** A downloader that takes the peak of the heap in use after every chunk. */
class HeapWatchingDownloader  : public PluginLatestVersionDownloader
{
public:
    using PluginLatestVersionDownloader::PluginLatestVersionDownloader;

    // Stays 0 until the first status has been shown.
    size_t getPeakBytesInUse() const noexcept   { return peak; }

protected:
    // The peak is sampled only at each status, so it is a maximum over those moments, not over
    // every instant of the transfer.
    void showStatus (const juce::String& text) override
    {
        peak = std::max (peak, bytesInUse());
        PluginLatestVersionDownloader::showStatus (text);
    }

private:
    size_t peak = 0;
};

// Returns the permission bits, including setuid, setgid and sticky, through the 07777 mask.
// Returns -1 when stat() fails, for example when the file does not exist.
int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

class Downloader  : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        // A fixed seed gives the same 20000 bytes on every run, so the checksum and the sizes
        // quoted in the failure messages stay fixed.
        juce::Random random (7);

        for (int i = 0; i < 20000; ++i)
            installer.push_back ((char) random.nextInt (256));

        // The lowercase hex SHA-256 of the installer; one test passes it uppercased to show the
        // comparison ignores case.
        sha256 = juce::SHA256 (installer.data(), installer.size()).toHexString();
        // The same body is served at two paths: an .exe name and a .deb name.
        auto reply = LoopbackHttpServer::Reply::text ({});
        reply.body = installer;
        server.setReply ("/dl/Kestrelon-1.0.1.exe", reply);
        server.setReply ("/dl/Kestrelon-1.2.3.deb", reply);

        TemporaryFolderTest::SetUp();
    }

    // A size of 0 means none is announced, and the status then counts bytes. An empty checksum
    // means none is checked. The offered version 1.2.3 goes into the saved file's name.
    std::unique_ptr<RecordingDownloader> makeDownloader (const juce::String& url, juce::int64 size, const juce::String& checksum = {})
    {
        return std::make_unique<RecordingDownloader> (PluginLatestVersionDownloader::Order { url, size, checksum, offered }, folder);
    }

    // Files only, searched recursively; it ignores any empty subfolder a download might leave.
    juce::Array<juce::File> filesWritten() const
    {
        return folder.findChildFiles (juce::File::findFiles, true);
    }

    /** Files and folders: a download that failed leaves neither. */
    juce::Array<juce::File> everythingWritten() const
    {
        // Includes folders, so a failed download that left its private subfolder behind would
        // still be caught.
        return folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    }

    ScopedNoProxy noProxy;
    LoopbackHttpServer server;
    RecordingOpener opener;
    std::string installer;
    juce::String sha256;
    const cmn::VersionTriple offered { 1, 2, 3 };
};

// Traced cases: the query and fragment are dropped before the extension is read, and only the last
// path segment counts. That is why "dl.v2/installer" and "installer?name=setup.exe" both give
// "bin". A double tar extension is kept, but only when a name precedes it, so a bare "tar.gz"
// gives "gz". An extension with unusual characters or of too great a length falls back to "bin",
// while a trailing dot gives an empty extension.
TEST (DownloaderNames, ExtensionComesFromTheAddressesLastSegment)
{
    struct Case { const char* url; const char* extension; };

    const Case cases[] {
        { "https://a.example/dl/Kestrelon-1.0.1.exe", "exe" },
        { "https://a.example/dl/kestrelon.tar.gz", "tar.gz" },
        { "https://a.example/dl/Kestrelon-1.2.3.tar.gz", "tar.gz" },
        { "https://a.example/dl/Kestrelon-1.2.3.tar.xz?sig=abc", "tar.xz" },
        { "https://a.example/dl/Kestrelon-1.2.3.TAR.ZST", "TAR.ZST" },
        { "https://a.example/dl/Kestrelon-1.2.3.tgz", "tgz" },
        { "https://a.example/dl/tar.gz", "gz" },
        { "https://a.example/dl/guitar.gz", "gz" },
        { "https://a.example/dl/Kestrelon.tar.e-x", "bin" },
        { "https://a.example/dl/installer", "bin" },
        { "https://a.example/dl/installer.", "" },
        { "https://a.example/dl.v2/installer", "bin" },
        { "https://a.example/dl/setup.AppImage", "AppImage" },
        { "https://a.example/dl/setup.muchtoolong", "bin" },
        { "https://a.example/dl/k.flatpakref", "flatpakref" },
        { "https://a.example/dl/setup.e-x", "bin" },
        { "https://a.example/dl/setup.exe?token=1", "exe" },
        { "https://a.example/dl/Kestrelon-1.0.1.deb?sig=abc&exp=99", "deb" },
        { "https://a.example/dl/Kestrelon-1.0.1.deb?next=/a/b.html", "deb" },
        { "https://a.example/dl/Kestrelon-1.0.1.deb#part", "deb" },
        { "https://a.example/dl/Kestrelon-1.0.1.deb#/x/y.sh", "deb" },
        { "https://a.example/dl/installer?name=setup.exe", "bin" },
        { "https://a.example/dl/setup.sh;rm", "bin" },
        { "installer.deb", "deb" },
    };

    // Case is kept as given: "TAR.ZST" comes back uppercase.
    for (const auto& c : cases)
        EXPECT_EQ (PluginLatestVersionDownloader::extensionFor (c.url), c.extension) << c.url;
}

// Each create() takes the name, so the next call must add _1, then _2. The number goes before the
// whole extension, so "tar.gz" stays whole.
TEST (DownloaderNames, CollisionsGetNumberedNames)
{
    const TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());

    for (const auto* expected : { "Kestrelon10.exe", "Kestrelon10_1.exe", "Kestrelon10_2.exe" })
    {
        const auto file = PluginLatestVersionDownloader::getUniqueFile (folder, "Kestrelon10", "exe", 0);
        EXPECT_EQ (file.getFileName(), expected);
        ASSERT_TRUE (file.create());
    }

    // With an empty extension there is no dot at all, and the base name is free because only files
    // with extensions were created.
    EXPECT_EQ (PluginLatestVersionDownloader::getUniqueFile (folder, "Kestrelon10", "", 0).getFileName(), "Kestrelon10");

    // The points of a version in the name are no extension to replace.
    for (const auto* expected : { "Kestrelon-1.2.3.tar.gz", "Kestrelon-1.2.3_1.tar.gz" })
    {
        const auto file = PluginLatestVersionDownloader::getUniqueFile (folder, "Kestrelon-1.2.3", "tar.gz", 0);
        EXPECT_EQ (file.getFileName(), expected);
        ASSERT_TRUE (file.create());
    }

    EXPECT_EQ (PluginLatestVersionDownloader::getUniqueFile (folder, "Kestrelon-1.2.3", "", 0).getFileName(), "Kestrelon-1.2.3");
}

TEST (DownloaderNames, ADanglingLinkTakesItsName)
{
    // Writing never follows a link, so a link's name is not free even where it leads nowhere.
    const TemporaryFolder temporary ("kestrelon-names-test");
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());
    // The link points at a path that does not exist, so a check that followed links would report
    // the name as free.
    ASSERT_EQ (::symlink ("nowhere", folder.getChildFile ("Kestrelon10.exe").getFullPathName().toRawUTF8()), 0);

    // The _1 suffix shows that the link itself occupies the name.
    EXPECT_EQ (PluginLatestVersionDownloader::getUniqueFile (folder, "Kestrelon10", "exe", 0).getFileName(), "Kestrelon10_1.exe");
}

// Percentages are truncated integers (1 of 3 gives 33%) and are not capped at 100 (20000 of 10000
// gives 200%). A total of 0 or below switches to a byte count with units, where 2048 bytes gives
// "2.0 KB".
TEST (DownloaderNames, ProgressShowsPercentOrBytes)
{
    struct Case { juce::int64 count, total; const char* text; };

    const Case cases[] {
        { 5000, 20000, "Downloading...  25%" },
        { 20000, 20000, "Downloading...  100%" },
        { 1, 3, "Downloading...  33%" },
        { 20000, 10000, "Downloading...  200%" },
        { 100, 0, "Downloading...  100 bytes" },
        { 2048, 0, "Downloading...  2.0 KB" },
        { 3 * 1024 * 1024, -1, "Downloading...  3.0 MB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginLatestVersionDownloader::progressText (c.count, c.total), c.text) << c.count << " of " << c.total;
}

TEST_F (Downloader, AGoodFileIsWrittenPrivatelyAndOpened)
{
    // The checksum is passed uppercased, so success also shows the checksum comparison ignores
    // case.
    auto downloader = makeDownloader (server.url ("/dl/Kestrelon-1.2.3.deb"), (juce::int64) installer.size(), sha256.toUpperCase());
    downloader->run();

    ASSERT_TRUE (downloader->getResult().wasOk()) << downloader->getResult().getErrorMessage();

    const auto file = downloader->getSavedFile();
    // Named after the offered version.
    EXPECT_EQ (file.getFileName(), "Kestrelon-1.2.3.deb");
    // The file sits in a subfolder of the temporary folder, not directly in it.
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), folder);
    // The subfolder is readable only by its owner (0700) and the file is not executable (0600),
    // since a .deb is no type that runs as a program.
    EXPECT_EQ (modeOf (file.getParentDirectory()), 0700);
    EXPECT_EQ (modeOf (file), 0600);

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_TRUE (written == juce::MemoryBlock (installer.data(), installer.size()));

    // Exactly one entry: the file's own path, handed to the desktop.
    EXPECT_EQ (opener.getOpened(), juce::StringArray (file.getFullPathName()));
    EXPECT_EQ (downloader->getSuccessMessage(),
               "The new version's installer was handed to the desktop to open. It is the file:\n" + file.getFullPathName());

    const auto statuses = downloader->getStatuses();
    ASSERT_GE (statuses.size(), 3u);
    EXPECT_EQ (statuses.front(), "Downloading...");
    // The last progress step before completion reads 100%, as the whole announced size arrived.
    EXPECT_EQ (statuses[statuses.size() - 2], "Downloading...  100%");
    EXPECT_EQ (statuses.back(), "Downloading complete...");
}

TEST_F (Downloader, WithoutASizeTheStatusCountsBytes)
{
    // Size 0: no announced total, so progress is reported in bytes.
    auto downloader = makeDownloader (server.url ("/dl/Kestrelon-1.0.1.exe"), 0);
    downloader->run();

    ASSERT_TRUE (downloader->getResult().wasOk()) << downloader->getResult().getErrorMessage();

    const auto statuses = downloader->getStatuses();
    ASSERT_GE (statuses.size(), 3u);

    // Skips the first status ("Downloading...") and the last ("Downloading complete..."). With a
    // 20000-byte file, every middle status is a KB count.
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        EXPECT_TRUE (statuses[i].endsWith ("KB") && ! statuses[i].containsChar ('%')) << statuses[i];
}

TEST_F (Downloader, AWrongSizeOrChecksumWritesNothing)
{
    struct Case { const char* what; juce::int64 size; juce::String checksum; juce::String reason; };

    // The same reason covers a checksum of another file and one that is not hex at all.
    const juce::String wrongChecksum ("The file does not match the SHA-256 checksum that the version document gives.");
    const Case cases[] {
        { "announced size smaller than the file", 10000, {}, "The file has 20000 bytes; the version document gives its size as 10000 bytes." },
        { "announced size larger than the file", 20001, {}, "The file has 20000 bytes; the version document gives its size as 20001 bytes." },
        { "another file's checksum", (juce::int64) installer.size(), juce::SHA256 (juce::String ("other")).toHexString(), wrongChecksum },
        { "a checksum that is no checksum", 0, "not-hex", wrongChecksum },
    };

    auto signedReply = LoopbackHttpServer::Reply::text ({});
    signedReply.body = installer;
    // The request target includes the query, so the reply is registered under the signed address.
    server.setReply ("/dl/Kestrelon-1.0.1.exe?sig=abc", signedReply);

    for (const auto& c : cases)
    {
        // The message names the address (without its query), as every download failure does.
        auto downloader = makeDownloader (server.url ("/dl/Kestrelon-1.0.1.exe?sig=abc"), c.size, c.checksum);
        // The last case has size 0 and a non-hex checksum: the checksum is still checked when no
        // size is given.
        downloader->run();

        EXPECT_EQ (downloader->getResult().getErrorMessage(),
                   "Failed to download from:\n" + server.url ("/dl/Kestrelon-1.0.1.exe") + "\n" + c.reason) << c.what;
        // A refused file leaves neither itself nor its subfolder behind.
        EXPECT_TRUE (everythingWritten().isEmpty()) << c.what;
    }

    // The percentage went past 100 on the way, as the file was twice the size announced.
    auto halfSize = makeDownloader (server.url ("/dl/Kestrelon-1.0.1.exe"), 10000);
    // Size 10000 for a 20000-byte file: the download fails on the size check after the whole body
    // arrives.
    halfSize->run();
    const auto statuses = halfSize->getStatuses();
    // 20000 received of 10000 announced gives 200%.
    EXPECT_NE (std::find (statuses.begin(), statuses.end(), "Downloading...  200%"), statuses.end());
    // No failed case in this test hands anything to the desktop.
    EXPECT_TRUE (opener.getOpened().isEmpty());
}

// Each failure names the address (without its query or fragment, which may hold a
// signature) and why.
TEST_F (Downloader, ACutOffOrFailedTransferIsAFailureNamingTheAddressAndWhy)
{
    auto cut = LoopbackHttpServer::Reply::text ({});
    cut.body = installer;
    // The server stops after 5000 of the 20000 bytes, giving the "broke off" failure.
    cut.stopAfterBytes = 5000;
    server.setReply ("/dl/cut.exe", cut);

    auto huge = LoopbackHttpServer::Reply::text ("a small start");
    // 2^30 + 1 = 1073741825, the figure quoted in the expected message.
    huge.announcedLength = ((juce::int64) 1 << 30) + 1;   // over 1 GiB: refused before any of it is read
    huge.trickleBytesPerSecond = 10;                      // (the connection stays open meanwhile)
    server.setReply ("/dl/huge.exe", huge);

    // A redirect to a plain http address must be refused like any other non-https address.
    server.setReply ("/dl/downgrade.deb", LoopbackHttpServer::Reply::redirect ("http://www.vexmora.example/dl/k.deb"));

    // Nothing answers at this address, so the connection itself fails.
    const auto refused = LoopbackHttpServer::refusingUrl() + "x.exe";
    // The same host and path, with the scheme swapped to ftp.
    const auto ftp = "ftp://" + server.url ("/dl/Kestrelon-1.0.1.exe").fromFirstOccurrenceOf ("://", false, false);
    const auto failed = [] (const juce::String& address, const juce::String& reason)
    {
        return "Failed to download from:\n" + address + "\n" + reason;
    };

    struct Case { juce::String url, message; };

    const Case cases[] {
        { server.url ("/dl/cut.exe"), failed (server.url ("/dl/cut.exe"), "The reply broke off before its end.") },
        { server.url ("/dl/missing.exe?key=secret"), failed (server.url ("/dl/missing.exe"), "The site answered with status 404.") },
        { server.url ("/dl/missing.exe#key=secret"), failed (server.url ("/dl/missing.exe"), "The site answered with status 404.") },
        { refused, failed (refused, "The site could not be reached.") },
        { ftp, failed (ftp, "Only https addresses are fetched.") },
        { server.url ("/dl/downgrade.deb"), failed (server.url ("/dl/downgrade.deb"),
            "The site redirected to http://www.vexmora.example/dl/k.deb. Only https addresses are fetched.") },
    };

    for (const auto& c : cases)
    {
        // Size 0, so no size check comes into play and each failure is the transfer's own.
        auto downloader = makeDownloader (c.url, 0);
        downloader->run();
        EXPECT_EQ (downloader->getResult().getErrorMessage(), c.message);
    }

    // Over 1 GiB announced: refused before a byte of the body is taken.
    auto tooLarge = makeDownloader (server.url ("/dl/huge.exe"), 0);
    tooLarge->run();
    EXPECT_EQ (tooLarge->getResult().getErrorMessage(),
               failed (server.url ("/dl/huge.exe"), "The site announces 1073741825 bytes, more than 1 GiB."));
    // Only the first status was shown: no byte of the body was counted as progress.
    EXPECT_EQ (tooLarge->getStatuses(), std::vector<juce::String> { "Downloading..." });

    EXPECT_TRUE (everythingWritten().isEmpty());
    EXPECT_TRUE (opener.getOpened().isEmpty());
}

// The address is fine; the size the version document gives is what is refused.
TEST_F (Downloader, ASizeOverTheLimitIsRefusedBeforeAnythingIsFetched)
{
    // maxDownloadBytes + 1 is 1073741825, the number in the expected message.
    const auto size = PluginLatestVersionDownloader::maxDownloadBytes + 1;
    auto downloader = makeDownloader (server.url ("/dl/Kestrelon-1.0.1.exe?sig=abc"), size);
    downloader->run();

    // This message begins "Refused", not "Failed", as the check is made before any request.
    EXPECT_EQ (downloader->getResult().getErrorMessage(),
               "Refused to download from:\n" + server.url ("/dl/Kestrelon-1.0.1.exe")
               + "\nThe version document gives its size as 1073741825 bytes, more than 1 GiB.");
    // No request reached the server, so the size was refused before connecting.
    EXPECT_EQ (server.getRequestCount ("/dl/Kestrelon-1.0.1.exe?sig=abc"), 0);
    EXPECT_TRUE (everythingWritten().isEmpty());
}

// Signed links carry a query; the file is named from the address's path.
TEST_F (Downloader, ASignedAddressGivesTheFileTheExtensionOfItsPath)
{
    struct Case { const char* path; const char* extension; };

    const Case cases[] {
        { "/dl/Kestrelon-1.0.1.deb?sig=abc&exp=99", ".deb" },
        { "/dl/installer", ".bin" },
    };

    for (const auto& c : cases)
    {
        auto reply = LoopbackHttpServer::Reply::text ({});
        reply.body = installer;
        server.setReply (c.path, reply);

        // The correct size and checksum, so the only thing under test is the extension taken from
        // the path.
        auto downloader = makeDownloader (server.url (c.path), (juce::int64) installer.size(), sha256);
        downloader->run();

        ASSERT_TRUE (downloader->getResult().wasOk()) << c.path << ": " << downloader->getResult().getErrorMessage();
        // The path without an extension gets ".bin"; the query's text never reaches the extension.
        EXPECT_EQ (downloader->getSavedFile().getFileExtension(), c.extension) << c.path;
        EXPECT_EQ (downloader->getSavedFile().getSize(), (juce::int64) installer.size()) << c.path;
    }
}

// The installer streams into its file as it comes: the memory in use does not grow
// with it. (Resident memory would count what the sanitizers keep of freed blocks.)
TEST_F (Downloader, ALargeDownloadStreamsToItsFileWithoutGrowingInMemory)
{
    // 8 MiB of body against an allowance of 4 MiB: holding the whole file in memory would exceed
    // the allowance.
    constexpr juce::int64 size = (juce::int64) 8 << 20;
    constexpr size_t allowedGrowth = (size_t) 4 << 20;   // the transfer library buffers up to about 1.6 MB
    server.setReply ("/dl/big.run", LoopbackHttpServer::Reply::pattern (size));

    // The server's pattern body and its checksum come from the same helper, so the download
    // succeeds only if every byte arrives intact.
    HeapWatchingDownloader downloader ({ server.url ("/dl/big.run"), size, LoopbackHttpServer::patternSha256 (size), offered }, folder);
    // Measured after the downloader is built, so its own setup is not counted as growth.
    const auto before = bytesInUse();
    downloader.run();

    ASSERT_TRUE (downloader.getResult().wasOk()) << downloader.getResult().getErrorMessage();
    // The peak is sampled only at status calls and can fall below the starting figure, so jmin
    // keeps the unsigned subtraction from wrapping. For example, a start of 5 MB and a peak of 3
    // MB gives 3 − 3 = 0.
    EXPECT_LT (downloader.getPeakBytesInUse() - juce::jmin (before, downloader.getPeakBytesInUse()), allowedGrowth);
    EXPECT_EQ (downloader.getSavedFile().getSize(), size);
}

TEST_F (Downloader, AddressesOutsideHttpsAreRefusedBeforeConnecting)
{
    // The host and path without the scheme, so three of the addresses below point at the live
    // server under another scheme.
    const auto path = server.url ("/dl/Kestrelon-1.0.1.exe").fromFirstOccurrenceOf ("://", false, false);

    // Plain http is refused too, not only unknown schemes: only https is fetched.
    for (const auto& url : juce::StringArray { "ftp://" + path, "file:///bin/sh", "http://www.vexmora.example/dl/x.exe",
                                               "gopher://" + path })
    {
        auto downloader = makeDownloader (url, 0);
        downloader->run();
        EXPECT_TRUE (downloader->getResult().failed()) << url;
    }

    // No request reached the server under any scheme, so the refusal happens before connecting.
    EXPECT_EQ (server.getRequestCount ("/dl/Kestrelon-1.0.1.exe"), 0);
    EXPECT_TRUE (filesWritten().isEmpty());
    EXPECT_TRUE (opener.getOpened().isEmpty());
}

TEST_F (Downloader, WhenTheFileWillNotOpenTheFoldersPageOpens)
{
    // The opener now fails to open the file, which sends the downloader to its fallback.
    opener.filesOpen = false;

    auto downloader = makeDownloader (server.url ("/dl/Kestrelon-1.2.3.deb"), 0);
    downloader->run();

    ASSERT_TRUE (downloader->getResult().wasOk());
    const auto opened = opener.getOpened();
    // Two entries: the failed file, then the address up to its last slash, which is the page of
    // the download's folder on the site.
    ASSERT_EQ (opened.size(), 2);
    EXPECT_EQ (opened[0], downloader->getSavedFile().getFullPathName());
    EXPECT_EQ (opened[1], server.url ("/dl/"));
    // The message still names the saved file, so the user can find it by hand.
    EXPECT_TRUE (downloader->getSuccessMessage().endsWith ("It is the file:\n" + downloader->getSavedFile().getFullPathName()))
        << downloader->getSuccessMessage();
}

// A compressed tar archive keeps both its extensions, and the file is named after the
// whole version on offer, not the running one: no two versions share a name.
TEST_F (Downloader, TheFileIsNamedAfterTheOfferedVersionWithItsWholeExtension)
{
    struct Case { const char* path; cmn::VersionTriple version; const char* name; };

    // The name is built from the offered version and the address's extension, never from the
    // address's own name. A trailing dot gives no extension and no dot.
    const Case cases[] {
        { "/dl/Kestrelon-1.2.3.tar.gz", { 1, 2, 3 }, "Kestrelon-1.2.3.tar.gz" },
        { "/dl/Kestrelon-2.10.0.tar.xz?sig=abc", { 2, 10, 0 }, "Kestrelon-2.10.0.tar.xz" },
        { "/dl/Kestrelon-1.2.3.AppImage", { 1, 2, 3 }, "Kestrelon-1.2.3.AppImage" },
        { "/dl/Kestrelon.deb", { 1, 12, 0 }, "Kestrelon-1.12.0.deb" },
        { "/dl/Kestrelon.deb", { 11, 2, 0 }, "Kestrelon-11.2.0.deb" },
        { "/dl/Kestrelon.deb", { 1, 2, 4 }, "Kestrelon-1.2.4.deb" },
        { "/dl/installer", { 1, 2, 3 }, "Kestrelon-1.2.3.bin" },
        { "/dl/installer.", { 1, 2, 3 }, "Kestrelon-1.2.3" },
    };

    for (const auto& c : cases)
    {
        auto reply = LoopbackHttpServer::Reply::text ({});
        reply.body = installer;
        server.setReply (c.path, reply);

        // Built directly rather than through makeDownloader, because each case offers its own
        // version.
        RecordingDownloader downloader ({ server.url (c.path), (juce::int64) installer.size(), sha256, c.version }, folder);
        downloader.run();

        ASSERT_TRUE (downloader.getResult().wasOk()) << c.path << ": " << downloader.getResult().getErrorMessage();
        EXPECT_EQ (downloader.getSavedFile().getFileName(), c.name) << c.path;
    }
}

// Only installers and archives the desktop opens as such are handed to it, checksum
// or not, and of those only a type that runs as a program is executable (by its owner
// alone); any other file (a launcher, a script) stays in its folder, which is shown,
// and cannot be executed.
TEST_F (Downloader, OnlyInstallerAndArchiveTypesAreHandedToTheDesktop)
{
    // A mode of 0600 by default; only AppImage files, in either case, are executable, and only by
    // their owner (0700).
    struct Case { const char* name; bool handedOver; int mode = 0600; };

    const Case cases[] {
        { "k.deb", true }, { "k.rpm", true }, { "k.AppImage", true, 0700 }, { "k.appimage", true, 0700 },
        { "k.flatpakref", true }, { "k.flatpak", true },
        { "k.snap", true }, { "k.tar.gz", true }, { "k.tgz", true }, { "k.tar.xz", true }, { "k.tar.bz2", true },
        { "k.tar.zst", true }, { "k.zip", true },
        { "k.desktop", false }, { "k.sh", false }, { "k.run", false }, { "k.exe", false }, { "k.gz", false },
        { "k.py", false }, { "installer", false },
    };

    for (const auto& c : cases)
    {
        // Each type runs once without a checksum and once with one, and the outcome must not
        // depend on it.
        for (const auto& checksum : { juce::String(), sha256 })
        {
            SCOPED_TRACE (juce::String (c.name) + (checksum.isEmpty() ? " without" : " with") + " a checksum");
            const auto path = "/dl/" + juce::String (c.name);
            auto reply = LoopbackHttpServer::Reply::text ({});
            reply.body = installer;
            server.setReply (path, reply);

            // The opener keeps entries across runs, so each run's one new entry is found at this
            // index.
            const auto before = opener.getOpened().size();
            auto downloader = makeDownloader (server.url (path), (juce::int64) installer.size(), checksum);
            downloader->run();

            ASSERT_TRUE (downloader->getResult().wasOk()) << downloader->getResult().getErrorMessage();
            const auto file = downloader->getSavedFile();
            ASSERT_TRUE (file.existsAsFile());

            EXPECT_EQ (modeOf (file), c.mode);

            // A file handed to the desktop is opened itself; any other file has its folder opened
            // instead.
            const auto shown = c.handedOver ? file : file.getParentDirectory();
            const auto opened = opener.getOpened();
            ASSERT_EQ (opened.size(), before + 1);
            EXPECT_EQ (opened[before], shown.getFullPathName());
            EXPECT_EQ (downloader->getSuccessMessage().startsWith ("The new version's installer was handed to the desktop"),
                       c.handedOver) << downloader->getSuccessMessage();
            EXPECT_TRUE (downloader->getSuccessMessage().endsWith ("It is the file:\n" + file.getFullPathName()))
                << downloader->getSuccessMessage();
        }
    }

    // A plain .tar is not on the list, and matching ignores case, as X.APPIMAGE shows.
    EXPECT_FALSE (PluginLatestVersionDownloader::isOpenedByTheDesktop (juce::File ("/tmp/x.tar")));
    EXPECT_TRUE (PluginLatestVersionDownloader::isOpenedByTheDesktop (juce::File ("/tmp/X.APPIMAGE")));
}

// Only the window's button cancels: Escape and Return, pressed in the window as the
// window system hands them over (to the focused button, or to the window when nothing
// in it has the focus), leave the transfer going.
TEST_F (Downloader, OnlyCancelInTheProgressWindowEndsTheTransferAndWritesNothing)
{
    auto slow = LoopbackHttpServer::Reply::text (juce::String::repeatedString ("s", 400 * 1024));
    // 400 KiB at a 50 ms pause per chunk keeps the transfer running well past the key presses
    // below.
    slow.chunkDelayMs = 50;   // about 20 seconds for the whole file
    server.setReply ("/dl/slow.exe", slow);

    auto downloader = makeDownloader (server.url ("/dl/slow.exe"), 400 * 1024);
    // The download runs on its own thread here, so its progress window can be driven from the
    // message loop.
    downloader->launchThread (juce::Thread::Priority::normal);

    // More than three statuses means the transfer is under way and its window exists, waiting up
    // to 10 seconds.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return downloader->getStatuses().size() > 3; }, 10000));
    auto& window = *downloader->getAlertWindow();
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "Downloading New Version");

    juce::Button* cancel = nullptr;

    // The button is found by its text among the window's children.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
            cancel = button;

    ASSERT_NE (cancel, nullptr);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // Keys go first to the window with nothing focused, then to the focused Cancel button.
    for (const auto focusOnButton : { false, true })
    {
        if (focusOnButton)
            cancel->grabKeyboardFocus();

        for (const auto keyCode : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
        {
            // Each key is sent as the window system would send it: a press, then a release, then
            // the messages they posted.
            peer->handleKeyPress (juce::KeyPress (keyCode));
            peer->handleKeyUpOrDown (false);
            runPostedMessages();

            // The window stays modal and the thread keeps running after every key.
            EXPECT_TRUE (window.isCurrentlyModal()) << "key " << keyCode << (focusOnButton ? " on the button" : "");
            EXPECT_TRUE (downloader->isThreadRunning());
        }
    }

    // The framework clicks a button on the release of a shortcut key it holds.
    EXPECT_FALSE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    // triggerClick() acts asynchronously, so the message loop must run before the effect shows.
    cancel->triggerClick();

    // Waits up to 15 seconds for the thread to end and the window to close.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! downloader->isThreadRunning() && ! window.isVisible(); }, 15000));
    // Cancelling is reported as a failure with this exact text, and it leaves nothing in the
    // folder.
    EXPECT_EQ (downloader->getResult().getErrorMessage(), "Canceled by user");
    EXPECT_TRUE (everythingWritten().isEmpty());
    EXPECT_TRUE (opener.getOpened().isEmpty());
}

TEST_F (Downloader, DeletingADownloaderInFlightEndsIt)
{
    auto slow = LoopbackHttpServer::Reply::text (juce::String::repeatedString ("s", 400 * 1024));
    slow.chunkDelayMs = 50;
    server.setReply ("/dl/slow.exe", slow);

    // The plain downloader, with no recording subclass, and size 0.
    auto downloader = std::make_unique<PluginLatestVersionDownloader> (
        PluginLatestVersionDownloader::Order { server.url ("/dl/slow.exe"), 0, {}, offered }, folder);
    downloader->launchThread (juce::Thread::Priority::normal);
    // The request has reached the server, so the transfer is in flight when the downloader is
    // deleted.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.getRequestCount ("/dl/slow.exe") == 1; }, 10000));
    ASSERT_TRUE (downloader->isThreadRunning());

    downloader.reset();   // ends the thread before it returns
    runPostedMessages();

    // Deletion in flight writes nothing and opens nothing.
    EXPECT_TRUE (everythingWritten().isEmpty());
    EXPECT_TRUE (opener.getOpened().isEmpty());
}
} // namespace
