#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "update/UpdateTestSupport.h"

#include "editor/EditorFixture.h"
#include "editor/PluginAboutBox.h"
#include "update/MakerSite.h"
#include "update/PluginLatestVersionChecker.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace kestrelon::test;
using cmn::VersionIsAppOfDateDialog;

constexpr const char* documentPath = "/Vexmora-Kestrelon.json";
constexpr int outcomeTimeoutMs = 20000;

enum class Outcome { none, noInternet, upToDate, newVersion };

const char* describe (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::noInternet: return "no internet";
        case Outcome::upToDate:   return "up to date";
        case Outcome::newVersion: return "new version";
        case Outcome::none:       break;
    }

    return "nothing";
}

/** An editor whose update check asks a loopback server, for the document and the probe. */
class UpdateCheck  : public EditorFixture
{
protected:
    void SetUp() override
    {
        server.setReply ("/probe", LoopbackHttpServer::Reply::text ("fine"));
        site.emplace (cmn::MakerSite::siteVariable, server.url ("/").toStdString());
        probes.emplace (cmn::MakerSite::probeSitesVariable, server.url ("/probe").toStdString());
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        closeEverything();
        EditorFixture::TearDown();
    }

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
        }

        return Outcome::none;
    }

    /** Starts a check and waits for what it shows; leaves it open. */
    Outcome check()
    {
        editor->checkForLatestUpdate();
        runMessageLoopUntil ([this] { return currentOutcome() != Outcome::none; }, outcomeTimeoutMs);
        return currentOutcome();
    }

    Outcome checkAndClose (LoopbackHttpServer::Reply reply)
    {
        server.setReply (documentPath, std::move (reply));
        const auto outcome = check();
        closeEverything();
        return outcome;
    }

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
        return R"({ "Linux": { )" + members + " } }";
    }

    juce::Array<cmn::FullClientDialog*> dialogsOverEditor() const
    {
        juce::Array<cmn::FullClientDialog*> dialogs;

        for (auto* child : editor->getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child); dialog != nullptr && dialog->isVisible())
                dialogs.add (dialog);

        return dialogs;
    }

    ScopedNoProxy noProxy;
    LoopbackHttpServer server;
    std::optional<ScopedEnvironmentVariable> site, probes;
};

TEST_F (UpdateCheck, EveryFailureEndsInTheUpToDateMessage)
{
    using Reply = LoopbackHttpServer::Reply;
    const auto url = R"("url": "https://www.vexmora.example/Kestrelon-1.0.1.run")";
    const auto newer = entry (juce::String (R"("version": "1.0.1", )") + url);

    struct Row { const char* situation; Reply reply; };

    const Row rows[] {
        { "status 404", Reply::text (newer, 404) },
        { "status 500", Reply::text (newer, 500) },
        { "not JSON", Reply::text ("{ \"Linux\": ") },
        { "top level an array", Reply::text ("[ 1, 2 ]") },
        { "top level a string", Reply::text ("\"Linux\"") },
        { "no member for Linux", Reply::text (R"({ "OSX": { "version": "1.0.1", "url": "https://a.example/x" },
                                                  "Windows": { "version": "9.0.0", "url": "https://a.example/y" } })") },
        { "member name in another case", Reply::text (R"({ "linux": { "version": "1.0.1", "url": "https://a.example/x" } })") },
        { "member not an object", Reply::text (R"({ "Linux": "1.0.1" })") },
        { "no url", Reply::text (entry (R"("version": "1.0.1")")) },
        { "empty url", Reply::text (entry (R"("version": "1.0.1", "url": "")")) },
        { "no version", Reply::text (entry (url)) },
        { "two-part version", Reply::text (entry (juce::String (R"("version": "2.0", )") + url)) },
        { "version a JSON number", Reply::text (entry (juce::String (R"("version": 2, )") + url)) },
        { "version not starting with a digit", Reply::text (entry (juce::String (R"("version": "x1.0.1", )") + url)) },
        { "same version", Reply::text (entry (juce::String (R"("version": "1.0.0", )") + url)) },
        { "older version", Reply::text (entry (juce::String (R"("version": "0.9.9", )") + url)) },
        { "reply nested too deep", Reply::text (juce::String::repeatedString ("[", 30000)
                                                 + newer + juce::String::repeatedString ("]", 30000)) },
        { "reply over 64 KiB", Reply::text (newer.replace ("{ \"Linux\"", "{ \"pad\": \"" + juce::String::repeatedString ("p", 70000) + "\", \"Linux\"")) },
    };

    for (const auto& row : rows)
        EXPECT_EQ (describe (checkAndClose (row.reply)), describe (Outcome::upToDate)) << row.situation;

    // Every row really reached the server.
    EXPECT_EQ (server.getRequestCount (documentPath), (int) std::size (rows));
}

TEST_F (UpdateCheck, ANewerVersionOpensTheNewVersionWindowWithItsNotes)
{
    // Brackets inside a text are no nesting: the notes may hold any number of them.
    const auto notes = "Fixes the \\\"tuner\\\". " + juce::String::repeatedString ("[{", 40);
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (
        entry (R"("version": "1.0.1", "url": "https://www.vexmora.example/k.run", "notes": ")" + notes + R"(",
                  "size": "12345", "sha256": "ab")")));

    ASSERT_EQ (describe (check()), describe (Outcome::newVersion));

    auto* window = findNewVersionWindows().front();
    EXPECT_EQ (window->getName(), "A new version of 'Vexmora-Kestrelon' is available");
    EXPECT_EQ (childText (*window->getContentComponent(), "Change Log"), notes.replace ("\\\"", "\""));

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
    EXPECT_EQ (describe (check()), describe (Outcome::upToDate));
}

TEST_F (UpdateCheck, NoReachableProbeSiteShowsTheNoInternetMessageWithoutAskingTheSite)
{
    probes.reset();
    probes.emplace (cmn::MakerSite::probeSitesVariable,
                    (LoopbackHttpServer::refusingUrl() + " " + LoopbackHttpServer::refusingUrl()).toStdString());
    server.setReply (documentPath, LoopbackHttpServer::Reply::text (entry (R"("version": "1.0.1", "url": "https://a.example/x")")));

    EXPECT_EQ (describe (check()), describe (Outcome::noInternet));
    EXPECT_EQ (server.getRequestCount (documentPath), 0);
}

TEST_F (UpdateCheck, TheSecondProbeSiteIsTriedWhenTheFirstFails)
{
    probes.reset();
    probes.emplace (cmn::MakerSite::probeSitesVariable,
                    (LoopbackHttpServer::refusingUrl() + " " + server.url ("/probe")).toStdString());

    EXPECT_EQ (describe (checkAndClose (LoopbackHttpServer::Reply::text ("{}"))), describe (Outcome::upToDate));
    EXPECT_EQ (server.getRequestCount ("/probe"), 1);
}

TEST_F (UpdateCheck, TwoQuickTriggersMakeOneCheckAndOneMessage)
{
    server.setReply (documentPath, LoopbackHttpServer::Reply::text ("{}"));

    editor->checkForLatestUpdate();
    editor->checkForLatestUpdate();
    runMessageLoopUntil ([this] { return currentOutcome() != Outcome::none; }, outcomeTimeoutMs);
    runMessageLoopFor (1500);

    EXPECT_EQ (server.getRequestCount (documentPath), 1);
    EXPECT_EQ (findUpdateMessages (*editor).size(), 1u);
}

// One overlay at a time: a result that arrives while the about box is open waits
// until it has closed, then shows on its own.
TEST_F (UpdateCheck, AResultArrivingOverAnOpenDialogWaitsForItToClose)
{
    struct Row { Outcome outcome; juce::String reply; };

    const Row rows[] {
        { Outcome::upToDate, "{}" },
        { Outcome::newVersion, entry (R"("version": "1.0.1", "url": "https://www.vexmora.example/k.run")") },
    };

    for (const auto& row : rows)
    {
        server.setReply (documentPath, LoopbackHttpServer::Reply::text (row.reply));
        cmn::PluginAboutBox::show (*editor);
        ASSERT_EQ (dialogsOverEditor().size(), 1);
        auto* about = dialogsOverEditor().getFirst();

        editor->checkForLatestUpdate();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! editor->getVersionChecker()->isCheckInProgress(); },
                                          outcomeTimeoutMs));
        runPostedMessages();

        EXPECT_EQ (describe (currentOutcome()), describe (Outcome::none)) << "shown over the about box";
        EXPECT_EQ (dialogsOverEditor().size(), 1);
        EXPECT_EQ (dialogsOverEditor().getFirst(), about);

        cmn::FullClientDialog::close (*about);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return currentOutcome() == row.outcome; }));
        EXPECT_EQ (dialogsOverEditor().size(), row.outcome == Outcome::upToDate ? 1 : 0);
        closeEverything();
    }
}

TEST_F (UpdateCheck, ClosingTheEditorDuringACheckCallsNoListener)
{
    auto slow = LoopbackHttpServer::Reply::text (entry (R"("version": "1.0.1", "url": "https://a.example/x", "notes": ")"
                                                        + juce::String::repeatedString ("n", 30000) + "\""));
    slow.chunkDelayMs = 200;   // about six seconds for the whole reply
    server.setReply (documentPath, slow);

    editor->checkForLatestUpdate();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.getRequestCount (documentPath) == 1; }, outcomeTimeoutMs));

    editor.reset();   // a listener called after this would touch a deleted editor
    runMessageLoopFor (1500);

    EXPECT_TRUE (findNewVersionWindows().empty());
}

TEST_F (UpdateCheck, ClosingTheEditorDuringTheProbeEndsIt)
{
    auto silent = LoopbackHttpServer::Reply::text ("late");
    silent.headerDelayMs = 60000;   // far beyond the probe's time-out
    server.setReply ("/probe", silent);

    editor->checkForLatestUpdate();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.getRequestCount ("/probe") == 1; }, outcomeTimeoutMs));

    editor.reset();
    runMessageLoopFor (500);

    EXPECT_EQ (server.getRequestCount (documentPath), 0);
}
} // namespace
