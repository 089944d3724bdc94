/*
 * Drives the editor's whole update check against a LoopbackHttpServer. SetUp points the maker site
 * and the probe list at that server through environment variables, then builds the editor. The
 * checker probes a site for a connection, fetches the version document, and shows either one
 * overlay message or the new-version window. The UpdateCheck fixture sorts what is shown into an
 * Outcome by matching message texts, and closes everything between rows so each check starts
 * clean. Tests cover how each kind of reply is judged, time-outs, probe fallback, merging of quick
 * triggers, waiting behind an open dialog, each download outcome, and closing the editor
 * mid-check.
 */
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "update/UpdateTestSupport.h"

#include "editor/EditorFixture.h"
#include "editor/PluginAboutBox.h"
#include "support/RecordingOpener.h"
#include "update/MakerSite.h"
#include "update/PluginLatestVersionChecker.h"
#include "update/PluginLatestVersionDownloader.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace kestrelon::test;
using cmn::VersionIsAppOfDateDialog;

// Path of the version document on the server; getVersionDocumentUrl appends this name to the site
// base.
constexpr const char* documentPath = "/Vexmora-Kestrelon.json";
// How long a check may take to show something; it is twice the checker's 10-second request
// time-out.
constexpr int outcomeTimeoutMs = 20000;

// none means nothing recognisable is shown yet; the waits poll until the outcome is anything else.
enum class Outcome { none, noInternet, checkFailed, upToDate, newVersion };

// Assertions compare these strings instead of the enum, so a failing row prints a readable
// outcome.
const char* describe (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::noInternet:  return "no internet";
        case Outcome::checkFailed: return "check failed";
        case Outcome::upToDate:    return "up to date";
        case Outcome::newVersion:  return "new version";
        case Outcome::none:        break;
    }

    return "nothing";
}

// The opening of every message for a check that could not be done; the address and the reason
// follow on their own lines, as checkFailedText builds them.
const juce::String checkFailedStart ("Could not check for a newer version at:\n");

/** A message's text as it was put, before a long address in it was broken after a "/". */
juce::String unbroken (const juce::String& message)
{
    return message.replace ("/\n", "/");
}

/** An editor whose update check asks a loopback server, for the document and the probe. */
class UpdateCheck  : public EditorFixture
{
protected:
    // Order matters: the variables are set before EditorFixture::SetUp builds the editor, and a
    // test that changes the site later rebuilds the editor. /probe answers, so the connection
    // probe passes and only the document decides the outcome.
    void SetUp() override
    {
        server.setReply ("/probe", LoopbackHttpServer::Reply::text ("fine"));
        site.emplace (cmn::MakerSite::siteVariable, server.url ("/").toStdString());
        probes.emplace (cmn::MakerSite::probeSitesVariable, server.url ("/probe").toStdString());
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        // Windows are closed while the editor still exists, before the fixture destroys it.
        closeEverything();
        EditorFixture::TearDown();
    }

    // The new-version window takes precedence; otherwise the first update message whose text
    // matches a known form decides. Other texts, such as download results, count as none.
    Outcome currentOutcome()
    {
        if (! findNewVersionWindows().empty())
            return Outcome::newVersion;

        for (auto* message : findUpdateMessages (*editor))
        {
            if (message->getMessageText() == VersionIsAppOfDateDialog::getUpToDateText())
                return Outcome::upToDate;

            if (message->getMessageText() == VersionIsAppOfDateDialog::getNoInternetText())
                return Outcome::noInternet;

            if (message->getMessageText().startsWith (checkFailedStart))
                return Outcome::checkFailed;
        }

        return Outcome::none;
    }

    /** The text of the one update message over the editor; "<none>" without one. */
    juce::String messageText()
    {
        const auto messages = findUpdateMessages (*editor);
        return messages.size() == 1 ? unbroken (messages.front()->getMessageText()) : juce::String ("<none>");
    }

    /** Starts a check and waits for what it shows; leaves it open. */
    Outcome check()
    {
        // checkForLatestUpdate returns at once and the result arrives through the message loop; if
        // nothing recognisable shows within outcomeTimeoutMs, none is returned.
        editor->checkForLatestUpdate();
        runMessageLoopUntil ([this] { return currentOutcome() != Outcome::none; }, outcomeTimeoutMs);
        return currentOutcome();
    }

    Outcome checkAndClose (LoopbackHttpServer::Reply reply)
    {
        // Replies are kept per path, so each call replaces the previous row's document.
        server.setReply (documentPath, std::move (reply));
        const auto outcome = check();
        closeEverything();
        return outcome;
    }

    /** What a check with this reply shows: the outcome, and the message's text. */
    std::pair<Outcome, juce::String> checkAndRead (LoopbackHttpServer::Reply reply)
    {
        server.setReply (documentPath, std::move (reply));
        const auto outcome = check();
        const auto text = messageText();
        closeEverything();
        return { outcome, text };
    }

    /** The message of a check that could not be done, with the site's document address. */
    juce::String checkFailedText (const juce::String& reason) const
    {
        // server.url gives the full address the checker was pointed at, which the message quotes
        // on its own line.
        return checkFailedStart + server.url (documentPath) + "\n" + reason;
    }

    // Dismisses every new-version window and closes each update message's dialog, then runs the
    // loop until both are gone. A test may already have reset the editor, hence the null check.
    void closeEverything()
    {
        for (auto* window : findNewVersionWindows())
            window->exitModalState (0);

        if (editor != nullptr)
            for (auto* message : findUpdateMessages (*editor))
                cmn::closeEnclosingDialog (*message);

        runMessageLoopUntil ([this] { return findNewVersionWindows().empty()
                                          && (editor == nullptr || findUpdateMessages (*editor).empty()); });
    }

    static juce::String entry (const juce::String& members)
    {
        // Wraps the members in the document's shape; entry of "version": "0.9.9" gives { "Linux":
        // { "version": "0.9.9" } }.
        return R"({ "Linux": { )" + members + " } }";
    }

    juce::Array<cmn::FullClientDialog*> dialogsOverEditor() const
    {
        return shownDialogsOver (*editor);
    }

    static void clickOk (juce::DialogWindow& newVersionWindow)
    {
        // The OK button is found by its component name among the window content's children.
        for (auto* child : newVersionWindow.getContentComponent()->getChildren())
            if (child->getName() == "OK Button")
                dynamic_cast<juce::Button*> (child)->triggerClick();
    }

    /** Answers OK in the new-version window: the download starts under its progress
        window. Returns the downloader once the job has ended and the window has gone. */
    cmn::PluginLatestVersionDownloader* acceptNewVersionAndWaitForTheDownload()
    {
        // Gives null unless exactly one new-version window is open.
        const auto windows = findNewVersionWindows();

        if (windows.size() != 1)
            return nullptr;

        clickOk (*windows.front());
        runPostedMessages();   // the click, which starts the download

        auto* checker = editor->getVersionChecker();
        // Done when the downloader exists, its thread has ended and its progress window is hidden.
        // The second runPostedMessages then lets whatever the ending posted run before the caller
        // reads the messages.
        runMessageLoopUntil ([checker]
        {
            auto* downloader = checker->getDownloader();
            return downloader != nullptr && ! downloader->isThreadRunning() && ! downloader->getAlertWindow()->isVisible();
        }, outcomeTimeoutMs);

        runPostedMessages();
        return checker->getDownloader();
    }

    // The members are destroyed in reverse order, so noProxy and the server outlive the editor
    // torn down in TearDown. site and probes are optional so SetUp can fill them once the server's
    // port is known, and tests can replace them.
    ScopedNoProxy noProxy;
    LoopbackHttpServer server;
    std::optional<ScopedEnvironmentVariable> site, probes;
};

// "Up to date" only for an answer that names this version or an older one; every
// other reply is told as a check that could not be done, with the address and why.
TEST_F (UpdateCheck, OnlyARealAnswerIsUpToDateAndEveryFailureIsToldWithItsReason)
{
    using Reply = LoopbackHttpServer::Reply;
    // The rows rely on the built version being below 1.0.1, which the newer entries name.
    const auto url = R"("url": "https://www.vexmora.example/Kestrelon-1.0.1.run")";
    const auto newer = entry (juce::String (R"("version": "1.0.1", )") + url);
    // Sets the reply's raw bytes directly, for bodies a juce::String would not carry unchanged,
    // such as an embedded NUL.
    const auto bytes = [] (const std::string& body) { auto reply = Reply::text ({}); reply.body = body; return reply; };
    const juce::String noVersion ("The reply names no version for Linux.");
    const auto notAVersion = [] (const juce::String& version)
    {
        return "The reply's version for Linux, \"" + version + "\", is not three whole numbers separated by \".\".";
    };
    // Uses the project's own version, so the row stays right whatever version is built.
    const auto same = juce::String (R"("version": ")") + KESTRELON_PROJECT_VERSION + "\"";

    // An empty reason means the row must end up to date.
    struct Row { const char* situation; Reply reply; juce::String reason; };   // no reason: up to date

    // A version must be exactly three decimal parts, each no larger than 2147483647, so 2147483648
    // in the last part gets its own message, as does a 20-digit part. An equal or older version is
    // up to date even without a url; only a newer one needs an address.
    const Row rows[] {
        { "same version", Reply::text (entry (same + ", " + url)), {} },
        { "same version without an address", Reply::text (entry (same)), {} },
        { "older version", Reply::text (entry (juce::String (R"("version": "0.9.9", )") + url)), {} },

        { "status 404", Reply::text (newer, 404), "The site answered with status 404." },
        { "status 500", Reply::text (newer, 500), "The site answered with status 500." },
        { "a body cut off", [&] { auto r = Reply::text (newer); r.stopAfterBytes = 10; return r; }(),
          "The reply broke off before its end." },
        { "not JSON", Reply::text ("{ \"Linux\": "), "The reply is not a JSON document." },
        { "an HTML page", Reply::text ("<html><body>Not here</body></html>"), "The reply is not a JSON document." },
        { "a NUL byte and junk after a newer version", bytes (newer.toStdString() + std::string ("\0junk", 5)),
          "The reply is not a JSON document." },
        { "not UTF-8", bytes (R"({ "Linux": { "version": "1.0.1", "notes": "Caf)" "\xE9" R"(", "url": "https://a.example/x" } })"),
          "The reply is not UTF-8 text." },
        { "reply nested too deep", Reply::text (juce::String::repeatedString ("[", 30000) + newer + juce::String::repeatedString ("]", 30000)),
          "The reply is nested more than 32 levels deep." },
        { "reply over 64 KiB", Reply::text (newer.replace ("{ \"Linux\"", "{ \"pad\": \"" + juce::String::repeatedString ("p", 70000) + "\", \"Linux\"")),
          "The reply is larger than 64 KB." },
        { "top level an array", Reply::text ("[ 1, 2 ]"), noVersion },
        { "top level a string", Reply::text ("\"Linux\""), noVersion },
        { "no member for Linux", Reply::text (R"({ "OSX": { "version": "1.0.1", "url": "https://a.example/x" },
                                                  "Windows": { "version": "9.0.0", "url": "https://a.example/y" } })"), noVersion },
        { "member name in another case", Reply::text (R"({ "linux": { "version": "1.0.1", "url": "https://a.example/x" } })"), noVersion },
        { "member not an object", Reply::text (R"({ "Linux": "1.0.1" })"), noVersion },
        { "no version", Reply::text (entry (url)), noVersion },
        { "two-part version", Reply::text (entry (juce::String (R"("version": "2.0", )") + url)), notAVersion ("2.0") },
        { "version a JSON number", Reply::text (entry (juce::String (R"("version": 2, )") + url)), notAVersion ("2") },
        { "parts that are no numbers", Reply::text (entry (juce::String (R"("version": "abc.def.ghi", )") + url)), notAVersion ("abc.def.ghi") },
        { "empty parts", Reply::text (entry (juce::String (R"("version": "..", )") + url)), notAVersion ("..") },
        { "a pre-release suffix", Reply::text (entry (juce::String (R"("version": "1.0.0-beta", )") + url)), notAVersion ("1.0.0-beta") },
        { "a negative part", Reply::text (entry (juce::String (R"("version": "-1.5.0", )") + url)), notAVersion ("-1.5.0") },
        { "version not starting with a digit", Reply::text (entry (juce::String (R"("version": "x1.0.1", )") + url)), notAVersion ("x1.0.1") },
        { "a part too large for a version number", Reply::text (entry (juce::String (R"("version": "99999999999999999999.0.0", )") + url)),
          "The reply's version for Linux, \"99999999999999999999.0.0\", has a part larger than a version number can be (2147483647)." },
        { "the last part one too large", Reply::text (entry (juce::String (R"("version": "1.0.2147483648", )") + url)),
          "The reply's version for Linux, \"1.0.2147483648\", has a part larger than a version number can be (2147483647)." },
        { "a newer version without an address", Reply::text (entry (R"("version": "1.0.1")")),
          "The reply names version 1.0.1 for Linux, but no address to download it from." },
        { "a newer version with an empty address", Reply::text (entry (R"("version": "1.0.1", "url": "")")),
          "The reply names version 1.0.1 for Linux, but no address to download it from." },
    };

    for (const auto& row : rows)
    {
        // checkAndRead closes everything after each row, so the next row's message is the only one
        // shown.
        const auto [outcome, text] = checkAndRead (row.reply);

        if (row.reason.isEmpty())
        {
            EXPECT_EQ (describe (outcome), describe (Outcome::upToDate)) << row.situation;
        }
        else
        {
            EXPECT_EQ (describe (outcome), describe (Outcome::checkFailed)) << row.situation;
            // The whole text is compared, so the address and the reason must both match the row.
            EXPECT_EQ (text, checkFailedText (row.reason)) << row.situation;
        }
    }

    // Every row really reached the server.
    EXPECT_EQ (server.getRequestCount (documentPath), (int) std::size (rows));
}

// A site that does not answer, at once or within the request's time-out.
TEST_F (UpdateCheck, ASiteThatDoesNotAnswerIsToldWithTheAddress)
{
    // A 60-second header delay outlasts the checker's 10-second requestTimeoutMs, so the wait
    // below allows that time plus the usual margin.
    auto silent = LoopbackHttpServer::Reply::text (entry (R"("version": "1.0.1", "url": "https://a.example/x")"));
    silent.headerDelayMs = 60000;   // far beyond the time-out
    server.setReply (documentPath, silent);

    editor->checkForLatestUpdate();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return currentOutcome() != Outcome::none; },
                                      cmn::PluginLatestVersionChecker::requestTimeoutMs + outcomeTimeoutMs));
    EXPECT_EQ (describe (currentOutcome()), describe (Outcome::checkFailed));
    EXPECT_EQ (messageText(), checkFailedText ("The site did not answer within 10 seconds."));
    closeEverything();

    // A site where nothing listens; the probe's site still answers.
    editor.reset();
    const auto refusing = LoopbackHttpServer::refusingUrl();
    site.reset();
    site.emplace (cmn::MakerSite::siteVariable, refusing.toStdString());
    editor = createKestrelonEditor (processor);

    EXPECT_EQ (describe (check()), describe (Outcome::checkFailed));
    // The expected address is the refusing base joined directly to the document's name.
    EXPECT_EQ (messageText(), checkFailedStart + refusing + "Vexmora-Kestrelon.json\nThe site could not be reached.");
}

// One deadline for the whole request: a site that answers at once but trickles its
// reply out, 200 bytes a second, is given up on as one that does not answer. The
// deadline is shortened here; the reply would take five minutes.
TEST_F (UpdateCheck, ASiteThatTricklesItsReplyIsGivenUpOnAtTheDeadline)
{
    // 60000 note bytes at 200 bytes a second would take five minutes.
    auto trickle = LoopbackHttpServer::Reply::text (entry (R"("version": "1.0.1", "url": "https://a.example/x", "notes": ")"
                                                           + juce::String::repeatedString ("n", 60000) + "\""));
    trickle.trickleBytesPerSecond = 200;
    server.setReply (documentPath, trickle);
    // A 2-second deadline for the whole request; the message must then name 2 seconds.
    editor->getVersionChecker()->setRequestTimeout (2000);

    editor->checkForLatestUpdate();
    // 90 seconds is far above the deadline yet far below the trickle's five minutes, so passing
    // shows the deadline ended the read.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return currentOutcome() != Outcome::none; }, 90000))
        << "the check still waits for the reply";
    EXPECT_EQ (describe (currentOutcome()), describe (Outcome::checkFailed));
    EXPECT_EQ (messageText(), checkFailedText ("The site did not answer within 2 seconds."));
}

TEST_F (UpdateCheck, DocumentsAsServersWriteThemOfferTheNewerVersion)
{
    using Reply = LoopbackHttpServer::Reply;
    // Each row adds notes after these members and must open the new-version window with the notes
    // decoded.
    const std::string members = R"("version": "1.0.1", "url": "https://www.vexmora.example/k.run", )";
    const auto bytes = [] (const std::string& body) { auto reply = Reply::text ({}); reply.body = body; return reply; };
    const auto emoji = juce::String (juce::CharPointer_UTF8 ("\xF0\x9F\x98\x80"));

    struct Row { const char* situation; Reply reply; juce::String notes; };

    // Covers a leading byte-order mark, a 19-digit integer elsewhere in the document, and empty
    // keys. It also covers an escaped NUL that does not end the notes, with text kept on both
    // sides, and an escaped surrogate pair joined into one character.
    const Row rows[] {
        { "a byte-order mark", bytes ("\xEF\xBB\xBF{ \"Linux\": { " + members + R"("notes": "n" } })"), "n" },
        { "a timestamp of 19 digits", bytes (R"({ "generated_ns": 1700000000000000000, "Linux": { )" + members + R"("notes": "n" } })"), "n" },
        { "an empty key", bytes (R"({ "": 0, "Linux": { "": "", )" + members + R"("notes": "n" } })"), "n" },
        { "\\u0000 in the notes", bytes (R"({ "Linux": { )" + members + R"("notes": "a\u0000b" } })"),
          juce::String (juce::CharPointer_UTF8 ("a\xEF\xBF\xBD" "b")) },
        { "an emoji as an escaped surrogate pair", bytes (R"({ "Linux": { )" + members + R"("notes": "\ud83d\ude00" } })"), emoji },
        { "Python's json.dumps with its defaults",
          bytes (R"({"generated_ns": 1700000000000000000, "Linux": {"version": "1.0.1", "notes": "Caf\u00e9 \ud83d\ude00", )"
                 R"("url": "https://www.vexmora.example/k.run", "size": 1234567}})"),
          juce::String (juce::CharPointer_UTF8 ("Caf\xC3\xA9 ")) + emoji },
    };

    for (const auto& row : rows)
    {
        server.setReply (documentPath, row.reply);
        EXPECT_EQ (describe (check()), describe (Outcome::newVersion)) << row.situation;

        // The if keeps a missing window from being indexed; the EXPECT above has already recorded
        // that failure.
        if (const auto windows = findNewVersionWindows(); ! windows.empty())
        {
            EXPECT_EQ (childText (*windows.front()->getContentComponent(), "Change Log"), row.notes) << row.situation;
        }

        closeEverything();
    }
}

TEST_F (UpdateCheck, ANewerVersionOpensTheNewVersionWindowWithItsNotes)
{
    // Brackets inside a text are no nesting: the notes may hold any number of them.
    const auto notes = "Fixes the \\\"tuner\\\". " + juce::String::repeatedString ("[{", 40);
    // Size is given here as a quoted string and below as a JSON number, and both read as 12345;
    // sha256 is kept exactly as written, even at two characters.
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (
        entry (R"("version": "1.0.1", "url": "https://www.vexmora.example/k.run", "notes": ")" + notes + R"(",
                  "size": "12345", "sha256": "ab")")));

    ASSERT_EQ (describe (check()), describe (Outcome::newVersion));

    auto* window = findNewVersionWindows().front();
    EXPECT_EQ (window->getName(), "A new version of 'Vexmora-Kestrelon' is available");
    // The escaped quotes in the JSON come out as plain quotes in the Change Log.
    EXPECT_EQ (childText (*window->getContentComponent(), "Change Log"), notes.replace ("\\\"", "\""));

    // The same checker serves every check in this test, so its values could carry over from one
    // check to the next.
    auto* checker = editor->getVersionChecker();
    EXPECT_EQ (checker->getDownloadUrl(), "https://www.vexmora.example/k.run");
    EXPECT_EQ (checker->getDownloadSize(), 12345);
    EXPECT_EQ (checker->getDownloadSha256(), "ab");
    EXPECT_EQ (checker->getLatestVersion(), (cmn::VersionTriple { 1, 0, 1 }));
    closeEverything();

    // Size as a JSON number reads the same; no notes give an empty notes box.
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (
        entry (R"("version": "1.0.1", "url": "https://www.vexmora.example/k.run", "size": 12345)")));
    ASSERT_EQ (describe (check()), describe (Outcome::newVersion));
    EXPECT_EQ (checker->getDownloadSize(), 12345);
    EXPECT_EQ (childText (*findNewVersionWindows().front()->getContentComponent(), "Change Log"), "");
    closeEverything();

    // A later check that fails offers nothing, whatever an earlier one found.
    server.setReply (documentPath, LoopbackHttpServer::Reply::text ("gone", 404));
    EXPECT_EQ (describe (check()), describe (Outcome::checkFailed));
    // A failed check must not reopen the window with the earlier result.
    EXPECT_TRUE (findNewVersionWindows().empty());
}

TEST_F (UpdateCheck, NoReachableProbeSiteShowsTheNoInternetMessageWithoutAskingTheSite)
{
    // Both probe addresses refuse connections, so the check ends at the probe.
    probes.reset();
    probes.emplace (cmn::MakerSite::probeSitesVariable,
                    (LoopbackHttpServer::refusingUrl() + " " + LoopbackHttpServer::refusingUrl()).toStdString());
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (entry (R"("version": "1.0.1", "url": "https://a.example/x")")));

    EXPECT_EQ (describe (check()), describe (Outcome::noInternet));
    // No request for the document shows the site was never asked.
    EXPECT_EQ (server.getRequestCount (documentPath), 0);
}

TEST_F (UpdateCheck, TheSecondProbeSiteIsTriedWhenTheFirstFails)
{
    probes.reset();
    // The first probe refuses and the second answers; one request to /probe shows the fallback
    // reached it exactly once.
    probes.emplace (cmn::MakerSite::probeSitesVariable,
                    (LoopbackHttpServer::refusingUrl() + " " + server.url ("/probe")).toStdString());

    // An older version with no url is still up to date.
    EXPECT_EQ (describe (checkAndClose (LoopbackHttpServer::Reply::text (entry (R"("version": "0.9.9")")))),
               describe (Outcome::upToDate));
    EXPECT_EQ (server.getRequestCount ("/probe"), 1);
}

TEST_F (UpdateCheck, TwoQuickTriggersMakeOneCheckAndOneMessage)
{
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (entry (R"("version": "0.9.9")")));
    auto* checker = editor->getVersionChecker();

    editor->checkForLatestUpdate();
    // The second trigger comes while the first check is still running.
    editor->checkForLatestUpdate();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return currentOutcome() != Outcome::none; }, outcomeTimeoutMs));

    // Nothing is left to come: the one check has told its listener and its thread has
    // ended, and what that posted has run.
    EXPECT_FALSE (checker->isCheckInProgress());
    EXPECT_FALSE (checker->isThreadRunning());
    // Runs what the finished check posted, so any late second message would be counted below.
    runPostedMessages();

    EXPECT_EQ (server.getRequestCount (documentPath), 1);
    EXPECT_EQ (findUpdateMessages (*editor).size(), 1u);
}

// One overlay at a time: a result that arrives while the about box is open waits
// until it has closed, then shows on its own.
TEST_F (UpdateCheck, AResultArrivingOverAnOpenDialogWaitsForItToClose)
{
    struct Row { Outcome outcome; juce::String reply; };

    const Row rows[] {
        { Outcome::upToDate, entry (R"("version": "0.9.9")") },
        { Outcome::newVersion, entry (R"("version": "1.0.1", "url": "https://www.vexmora.example/k.run")") },
    };

    for (const auto& row : rows)
    {
        server.setReply (documentPath, LoopbackHttpServer::Reply::text (row.reply));
        // The about box opens first, so the check's result arrives while it is up.
        cmn::PluginAboutBox::show (*editor);
        ASSERT_EQ (dialogsOverEditor().size(), 1);
        auto* about = dialogsOverEditor().getFirst();

        editor->checkForLatestUpdate();
        // Waits for the check itself to finish, not for anything shown; what it posted then runs
        // and must still show nothing over the about box.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! editor->getVersionChecker()->isCheckInProgress(); },
                                          outcomeTimeoutMs));
        runPostedMessages();

        EXPECT_EQ (describe (currentOutcome()), describe (Outcome::none)) << "shown over the about box";
        EXPECT_EQ (dialogsOverEditor().size(), 1);
        EXPECT_EQ (dialogsOverEditor().getFirst(), about);

        // Closing the about box releases the held result. An up-to-date message is itself a dialog
        // over the editor, while the new-version window is not counted among those dialogs.
        about->startClosing();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return currentOutcome() == row.outcome; }));
        EXPECT_EQ (dialogsOverEditor().size(), row.outcome == Outcome::upToDate ? 1 : 0);
        closeEverything();
    }
}

// After OK in the new-version window, a download that fails is told in the overlay
// message, the same as "up to date", with its reason; so is an installer that neither
// opened nor had its folder's page opened, naming the folder where it lies. One that
// was handed over, or whose folder was shown, says where the file is.
TEST_F (UpdateCheck, EachDownloadOutcomeIsToldInTheUpdateMessage)
{
    // The same 20000 bytes are served as .deb and as .run; the .deb row ends as opened and the
    // .run row as folder shown.
    std::string installer (20000, 'k');
    const auto sha256 = juce::SHA256 (installer.data(), installer.size()).toHexString();
    auto file = LoopbackHttpServer::Reply::text ({});
    file.body = installer;
    server.setReply ("/dl/Kestrelon-1.0.1.deb", file);
    server.setReply ("/dl/Kestrelon-1.0.1.run", file);
    auto cut = file;
    // The cut reply stops after 5000 of 20000 bytes; its row gives size "0", so the failure comes
    // from the broken transfer and not from a size mismatch.
    cut.stopAfterBytes = 5000;
    server.setReply ("/dl/cut.deb", cut);

    const TemporaryFolder temporaryHolder;
    const auto& temporary = temporaryHolder.getFile();
    ASSERT_TRUE (temporary.isDirectory());
    // A regular file used as TMPDIR's parent means no file can be created under it.
    const auto notAFolder = temporary.getChildFile ("file");
    ASSERT_TRUE (notAFolder.create());

    const auto refused = LoopbackHttpServer::refusingUrl() + "Kestrelon-1.0.1.deb";
    const auto good = server.url ("/dl/Kestrelon-1.0.1.deb");
    const auto size = juce::String ((int) installer.size());
    const juce::String notOpened ("The new version was downloaded, but its installer could not be opened. "
                                  "You find it in the folder:\n<folder>");
    const juce::String opened ("The new version's installer was handed to the desktop to open. It is the file:\n<file>");
    const juce::String folderShown ("The new version was downloaded as a file that the desktop does not open as an "
                                    "installer; its folder is shown instead. It is the file:\n<file>");

    struct Row
    {
        const char* situation;
        juce::String url, size, sha256;
        juce::File temporaryFolder;
        bool opens;
        juce::String message;   // <file> and <folder>: where the file was saved
    };

    // 1073741825 is one byte over 1 GiB and is refused from the document's size alone, so that
    // message begins "Refused" where the others begin "Failed".
    const Row rows[] {
        { "refused address", refused, size, sha256, temporary, true,
          "Failed to download from:\n" + refused + "\nThe site could not be reached." },
        { "status 404", server.url ("/dl/missing.deb"), size, {}, temporary, true,
          "Failed to download from:\n" + server.url ("/dl/missing.deb") + "\nThe site answered with status 404." },
        { "cut-off transfer", server.url ("/dl/cut.deb"), "0", {}, temporary, true,
          "Failed to download from:\n" + server.url ("/dl/cut.deb") + "\nThe reply broke off before its end." },
        { "wrong size", good, juce::String ((int) installer.size() + 1), {}, temporary, true,
          "Failed to download from:\n" + good + "\nThe file has 20000 bytes; the version document gives its size as 20001 bytes." },
        { "size over the limit", good, "1073741825", {}, temporary, true,
          "Refused to download from:\n" + good + "\nThe version document gives its size as 1073741825 bytes, more than 1 GiB." },
        { "wrong checksum", good, size, juce::SHA256 (juce::String ("other")).toHexString(), temporary, true,
          "Failed to download from:\n" + good + "\nThe file does not match the SHA-256 checksum that the version document gives." },
        { "folder that cannot be written", good, size, sha256, notAFolder.getChildFile ("tmp"), true,
          "Couldn't create a file to write the new version!" },
        { "nothing opens", good, size, sha256, temporary, false, notOpened },
        { "installer opens", good, size, sha256, temporary, true, opened },
        { "not an installer", server.url ("/dl/Kestrelon-1.0.1.run"), size, sha256, temporary, true, folderShown },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.situation);
        // The opener registers itself for this row only and records what would have been opened.
        RecordingOpener opener;
        opener.filesOpen = opener.pagesOpen = row.opens;
        // TMPDIR decides where the download is saved, as the unwritable-folder row shows.
        const ScopedEnvironmentVariable temporaryFolder ("TMPDIR", row.temporaryFolder.getFullPathName().toStdString());

        server.setReply (documentPath, LoopbackHttpServer::Reply::text (
            entry (R"("version": "1.0.1", "url": ")" + row.url + R"(", "size": ")" + row.size
                   + R"(", "sha256": ")" + row.sha256 + "\"")));
        ASSERT_EQ (describe (check()), describe (Outcome::newVersion));

        auto* downloader = acceptNewVersionAndWaitForTheDownload();
        ASSERT_NE (downloader, nullptr);

        auto messages = findUpdateMessages (*editor);

        {
            const auto saved = downloader->getSavedFile();
            // The expected text is built only after the download, because the downloader chooses
            // the saved path.
            const auto expected = row.message.replace ("<file>", saved.getFullPathName())
                                             .replace ("<folder>", saved.getParentDirectory().getFullPathName());
            ASSERT_EQ (messages.size(), 1u);
            EXPECT_EQ (unbroken (messages.front()->getMessageText()), expected);

            // A finished download is told with the information sign, a failure with the warning.
            const auto finished = row.message == opened || row.message == folderShown;
            EXPECT_EQ (messages.front()->getKind(), finished ? cmn::MessageDialog::Kind::note : cmn::MessageDialog::Kind::warning);
            // Download results appear in the same dialog that carries the checker's name.
            EXPECT_EQ (messages.front()->findParentComponentOfClass<cmn::FullClientDialog>()->getName(),
                       "Latest Version Checker");
        }

        closeEverything();
    }
}

TEST_F (UpdateCheck, ADownloadTheUserCancelsShowsNothing)
{
    RecordingOpener opener;
    // 400 KiB at 50 ms per chunk keeps the transfer going long enough for Cancel to land
    // mid-download.
    auto slow = LoopbackHttpServer::Reply::text (juce::String::repeatedString ("s", 400 * 1024));
    slow.chunkDelayMs = 50;   // about 20 seconds for the whole file
    server.setReply ("/dl/slow.run", slow);
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (
        entry (R"("version": "1.0.1", "url": ")" + server.url ("/dl/slow.run") + "\"")));
    ASSERT_EQ (describe (check()), describe (Outcome::newVersion));

    clickOk (*findNewVersionWindows().front());
    auto* checker = editor->getVersionChecker();
    // Waits until the download request has reached the server, so Cancel comes during the transfer
    // and not before it starts.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return checker->getDownloader() != nullptr
                                                && server.getRequestCount ("/dl/slow.run") == 1; }, outcomeTimeoutMs));
    auto* window = checker->getDownloader()->getAlertWindow();

    // Clicks the progress window's Cancel button, found by its text.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
            button->triggerClick();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! checker->getDownloader()->isThreadRunning() && ! window->isVisible(); },
                                      outcomeTimeoutMs));
    runPostedMessages();
    // A cancelled download still leaves a result with "Canceled by user", but nothing is shown
    // over the editor.
    EXPECT_EQ (checker->getDownloader()->getResult().getErrorMessage(), "Canceled by user");
    EXPECT_TRUE (findUpdateMessages (*editor).empty());
    EXPECT_TRUE (dialogsOverEditor().isEmpty());
}

TEST_F (UpdateCheck, ClosingTheEditorDuringACheckCallsNoListener)
{
    // 30000 note bytes at 200 ms per chunk keep the reply in flight for seconds while the editor
    // is destroyed.
    auto slow = LoopbackHttpServer::Reply::text (entry (R"("version": "1.0.1", "url": "https://a.example/x", "notes": ")"
                                                        + juce::String::repeatedString ("n", 30000) + "\""));
    slow.chunkDelayMs = 200;   // about six seconds for the whole reply
    server.setReply (documentPath, slow);

    editor->checkForLatestUpdate();
    // Waits until the document request has reached the server, so the check is mid-transfer when
    // the editor goes.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.getRequestCount (documentPath) == 1; }, outcomeTimeoutMs));

    editor.reset();   // a listener called after this would touch a deleted editor

    // Deleting the checker has ended its thread and stopped its timer: only what was
    // posted before could still come.
    runPostedMessages();
    EXPECT_TRUE (findNewVersionWindows().empty());
}

TEST_F (UpdateCheck, ClosingTheEditorDuringTheProbeEndsIt)
{
    // The probe's headers are held back for 60 seconds, so the check is still waiting on the probe
    // when the editor is destroyed.
    auto silent = LoopbackHttpServer::Reply::text ("late");
    silent.headerDelayMs = 60000;   // far beyond the probe's time-out
    server.setReply ("/probe", silent);

    editor->checkForLatestUpdate();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.getRequestCount ("/probe") == 1; }, outcomeTimeoutMs));

    editor.reset();   // ends the probe and the thread before it returns
    runPostedMessages();

    // The probe never passed, so the document must never have been requested.
    EXPECT_EQ (server.getRequestCount (documentPath), 0);
}
} // namespace
