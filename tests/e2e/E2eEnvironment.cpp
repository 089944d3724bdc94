/*
 * Sets up the world an end-to-end test runs the program in, and drives the program from there: a
 * private X display, a JACK server with the dummy driver, and a sandbox of XDG folders, each
 * started as a Subprocess or made on disk. KestrelonApp copies the display's name, the server's
 * name and the sandbox's environment when it is built, so those three must exist first, and
 * start() must come before any window call. Window and mouse actions go through xdotool and
 * screenshots through import, each run as a short program against the program's DISPLAY. The main
 * window's id, found by waitForWindow(), is the state that later actions on "the window" use.
 */
#include "E2eEnvironment.h"

#include "JackProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon::e2e
{
bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The deadline is fixed once and the condition is checked every 20 ms; a 1000 ms time-out
    // gives about 50 checks.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        // Past the deadline the condition gets one last check, so a state reached during the final
        // sleep still counts as success.
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::Thread::sleep (20);
    }

    return true;
}

juce::File getArtifactFolder (const juce::String& testName)
{
    auto folder = juce::File (KESTRELON_BINARY_DIR).getChildFile ("e2e").getChildFile (testName);
    // Deleting first keeps files from an earlier run of the same test apart from this run's logs
    // and screenshots.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

//==============================================================================
VirtualDisplay::VirtualDisplay (const juce::File& logFolder, int width, int height)
{
    // Xvfb picks a free display number and writes it to this pipe once it accepts clients.
    int fds[2];

    // On failure the name stays empty, so isRunning() reports false and the caller's check stops
    // the test.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    const auto started = xvfb.start ({ "Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                                       "-screen", "0", juce::String (width) + "x" + juce::String (height) + "x24" },
                                     {}, logFolder.getChildFile ("xvfb.log"), fds[1]);
    ::close (fds[1]);

    // The write end was closed just above, so if Xvfb exits without writing, read() sees
    // end-of-file and the loop below ends instead of blocking.
    if (started)
    {
        pollfd pfd { fds[0], POLLIN, 0 };
        juce::String number;
        char c = 0;

        // Reads one byte at a time until a newline, end-of-file, an error or 20 s without a byte;
        // "12\n" gives "12" and the name ":12".
        while (::poll (&pfd, 1, 20000) > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
            number << c;

        // Anything but a non-empty run of digits, such as a partial read, leaves the name empty.
        if (number.containsOnly ("0123456789") && number.isNotEmpty())
            name = ":" + number;
    }

    ::close (fds[0]);
}

//==============================================================================
JackServer::JackServer (const juce::File& logFolder, int sampleRate, int periodToUse, Lifetime lifetimeToUse)
    : log (logFolder.getChildFile ("jackd.log")), rate (sampleRate), period (periodToUse), lifetime (lifetimeToUse)
{
    // The process id plus a per-process counter keeps names apart across test programs running at
    // once and across several servers in one process, as in kestrelon-e2e-4321-2.
    static std::atomic<int> counter { 0 };
    name = "kestrelon-e2e-" + juce::String (::getpid()) + "-" + juce::String (++counter);
    start();
}

JackServer::~JackServer()
{
    // The keeper client is released explicitly, before any member is destroyed.
    keeper = nullptr;
}

bool JackServer::start()
{
    // Synchronous mode with a long client time-out: a slow client (a sanitizer
    // build on a busy machine) makes the cycle late instead of dropping audio.
    juce::StringArray command { "jackd", "--no-realtime", "--name", name, "--sync", "--timeout", "20000" };

    // With --temporary, jackd exits once its last client leaves.
    if (lifetime == Lifetime::untilLastClientLeaves)
        command.add ("--temporary");

    command.addArray ({ "-d", "dummy", "--rate", juce::String (rate), "--period", juce::String (period),
                        "--capture", "2", "--playback", "2" });

    // ready is assigned in each return, so isRunning() reflects the outcome of the latest start().
    if (! jackd.start (command, {}, log))
        return ready = false;

    // A lasting server only has to become reachable under its name, waited for up to 20000 ms.
    if (lifetime == Lifetime::untilStopped)
        return ready = waitForJackServer (name, 20000);

    // A client that came and went would end the server: the first one to get in stays.
    keeper = joinJackServer (name, "e2e-keeper", 20000);
    // A temporary server counts as ready only once the keeper has joined; leave() or stop() must
    // drop the keeper before such a server can end.
    return ready = keeper != nullptr;
}

void JackServer::leave()
{
    // For a temporary server this may be the last client leaving, which ends it; waitForEnd() then
    // observes the exit.
    keeper = nullptr;
}

void JackServer::stop()
{
    // The keeper leaves before the server is stopped, and ready is cleared so isRunning() is false
    // until start() succeeds again.
    keeper = nullptr;
    jackd.stop (20000);
    ready = false;
}

juce::StringArray JackServer::getClientNames() const
{
    juce::StringArray clients;

    // JACK_NO_START_SERVER keeps jack_lsp from starting a server of its own, so asking an ended
    // server fails. Each line is a full port name "client:port"; the part before the first colon
    // is the client, kept once.
    if (const auto ports = Subprocess::run ({ "jack_lsp", "--server", name }, { { "JACK_NO_START_SERVER", "1" } }))
        for (const auto& port : juce::StringArray::fromLines (*ports))
            if (port.containsChar (':'))
                clients.addIfNotAlreadyThere (port.upToFirstOccurrenceOf (":", false, false));

    return clients;
}

juce::StringArray JackServer::getConnections() const
{
    juce::StringArray connections;

    // jack_lsp -c lists each port, then each of its connections indented under it.
    if (const auto ports = Subprocess::run ({ "jack_lsp", "--server", name, "-c" }, { { "JACK_NO_START_SERVER", "1" } }))
    {
        juce::String port;

        for (const auto& line : juce::StringArray::fromLines (*ports))
        {
            if (line.trim().isEmpty())
                continue;

            // An indented line is a connection of the last unindented port: "a:out" then "   b:in"
            // gives "a:out>b:in". Blank lines are skipped and duplicates dropped.
            if (! line.startsWithChar (' '))
                port = line.trim();
            else
                connections.addIfNotAlreadyThere (port + ">" + line.trim());
        }
    }

    return connections;
}

//==============================================================================
Sandbox::Sandbox (const juce::File& rootFolder)
    : root (rootFolder)
{
    // The five folders match the variables getEnvironment() sets; runtime is then limited to its
    // owner (0700).
    for (auto* sub : { "home", "config", "data", "cache", "runtime" })
        root.getChildFile (sub).createDirectory();

    ::chmod (root.getChildFile ("runtime").getFullPathName().toRawUTF8(), 0700);
}

Subprocess::Environment Sandbox::getEnvironment() const
{
    // The configuration folder is deliberately not ~/.config: the program must follow
    // XDG_CONFIG_HOME. The documents folder is the home's own, whatever the test
    // program's environment says.
    return { { "HOME", root.getChildFile ("home").getFullPathName() },
             { "XDG_DOCUMENTS_DIR", root.getChildFile ("home").getChildFile ("Documents").getFullPathName() },
             { "XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName() },
             { "XDG_DATA_HOME", root.getChildFile ("data").getFullPathName() },
             { "XDG_CACHE_HOME", root.getChildFile ("cache").getFullPathName() },
             { "XDG_RUNTIME_DIR", root.getChildFile ("runtime").getFullPathName() } };
}

juce::File Sandbox::getSettingsFile() const
{
    // Lies under the sandbox's XDG_CONFIG_HOME, so a file found here shows the program followed
    // that variable.
    return root.getChildFile ("config/Vexmora/Vexmora-Kestrelon.settings");
}

//==============================================================================
KestrelonApp::KestrelonApp (const VirtualDisplay& display, const JackServer& jack, const Sandbox& sandbox, const juce::File& logFile)
    : environment (sandbox.getEnvironment()), log (logFile)
{
    // The program finds this display and this JACK server only through these variables, which take
    // effect at start() along with any added by setEnvironmentVariable().
    environment["DISPLAY"] = display.getName();
    environment["JACK_DEFAULT_SERVER"] = jack.getName();
    environment["JACK_NO_AUDIO_RESERVATION"] = "1";
}

bool KestrelonApp::start()
{
    // Clears the old id so a restarted program's window has to be found again by waitForWindow().
    windowId.clear();
    return process.start ({ KESTRELON_APP_PATH }, environment, log);
}

bool KestrelonApp::waitForWindow (int timeoutMilliseconds)
{
    return waitUntil ([this]
    {
        // A program that has exited ends the wait at once; the isRunning() check after waitUntil
        // turns that into failure.
        if (! process.isRunning())
            return true;

        // The title is anchored at both ends, so only an exact match counts; of several matches,
        // the first line's id is kept.
        if (auto found = xdotool ({ "search", "--onlyvisible", "--name", "^Vexmora-Kestrelon$" }))
            windowId = found->upToFirstOccurrenceOf ("\n", false, false).trim();

        return windowId.containsOnly ("0123456789") && windowId.isNotEmpty();
    }, timeoutMilliseconds) && process.isRunning();
}

KestrelonApp::Geometry KestrelonApp::getWindowGeometry() const
{
    return geometryOf (windowId);
}

KestrelonApp::Geometry KestrelonApp::geometryOf (const juce::String& id) const
{
    Geometry g;

    // --shell prints lines such as X=10 and WIDTH=979, read into a key/value map; a failed call
    // leaves every field at 0.
    if (auto text = xdotool ({ "getwindowgeometry", "--shell", id }))
    {
        juce::StringPairArray values;

        for (const auto& line : juce::StringArray::fromLines (*text))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        g = { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
    }

    return g;
}

bool KestrelonApp::moveWindow (int x, int y) const
{
    if (! xdotool ({ "windowmove", windowId, juce::String (x), juce::String (y) }))
        return false;

    // The move counts only once the geometry reports exactly (x, y), checked for up to 30 s.
    return waitUntil ([&] { const auto g = getWindowGeometry(); return g.x == x && g.y == y; }, 30000);
}

bool KestrelonApp::saveScreenshot (const juce::File& pngFile) const
{
    // Success needs import to finish within 20 s and the PNG to exist afterwards.
    return Subprocess::run ({ "import", "-display", environment.at ("DISPLAY"), "-window", windowId,
                              pngFile.getFullPathName() }, {}, 20000).has_value()
        && pngFile.existsAsFile();
}

// width − 17 is the button's centre (it spans width − 28 to width − 5) and 13 is half the title
// bar's height; a 979-wide window is clicked at (962, 13).
bool KestrelonApp::clickCloseButton() const
{
    // The framework's title bar is 26 pixels high; its close button, 23 wide, ends
    // 5 pixels before the window's right edge.
    return clickMouse ({ getWindowGeometry().width - 17, 13 });
}

bool KestrelonApp::saveScreenScreenshot (const juce::File& pngFile) const
{
    return Subprocess::run ({ "import", "-display", environment.at ("DISPLAY"), "-window", "root",
                              pngFile.getFullPathName() }, {}, 20000).has_value()
        && pngFile.existsAsFile();
}

std::optional<juce::String> KestrelonApp::findWindowId (const juce::String& title) const
{
    const auto found = xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" });

    // An empty search result counts as no window, as a failed call does.
    if (! found.has_value() || found->trim().isEmpty())
        return {};

    return found->upToFirstOccurrenceOf ("\n", false, false).trim();
}

bool KestrelonApp::isWindowShowing (const juce::String& title) const
{
    return findWindowId (title).has_value();
}

std::optional<KestrelonApp::Geometry> KestrelonApp::findWindow (const juce::String& title) const
{
    if (const auto id = findWindowId (title))
        return geometryOf (*id);

    return {};
}

bool KestrelonApp::clickInWindow (const juce::String& title, juce::Point<int> position) const
{
    const auto id = findWindowId (title);

    // Moving, a 0.2 s pause and the click run in one xdotool call, in window coordinates of the
    // found window.
    return id.has_value()
        && xdotool ({ "mousemove", "--window", *id, juce::String (position.x), juce::String (position.y),
                      "sleep", "0.2", "click", "1" }).has_value();
}

bool KestrelonApp::clickMouse (juce::Point<int> position) const
{
    return xdotool ({ "mousemove", "--window", windowId, juce::String (position.x), juce::String (position.y),
                      "sleep", "0.2", "click", "1" }).has_value();
}

bool KestrelonApp::moveMouse (juce::Point<int> position) const
{
    return xdotool ({ "mousemove", "--window", windowId, juce::String (position.x), juce::String (position.y) }).has_value();
}

bool KestrelonApp::clickTogether (const std::vector<juce::Point<int>>& positions)
{
    juce::StringArray command;

    for (const auto& p : positions)
        command.addArray ({ "mousemove", "--window", windowId, juce::String (p.x), juce::String (p.y), "click", "1" });

    // The program is frozen while xdotool sends every click and resumed afterwards, whatever
    // xdotool returned, so it takes them all at once.
    process.sendSignal (SIGSTOP);
    const auto clicked = xdotool (command).has_value();
    process.sendSignal (SIGCONT);
    return clicked;
}

bool KestrelonApp::pressKey (const juce::String& keyName) const
{
    // Sent as real key events to the focused window (the one last clicked), not as
    // synthetic events to a window, which toolkits may ignore.
    return xdotool ({ "key", keyName }).has_value();
}

bool KestrelonApp::typeText (const juce::String& text) const
{
    // --delay 50 spaces the typed key events 50 ms apart.
    return xdotool ({ "type", "--delay", "50", text }).has_value();
}

bool KestrelonApp::dragMouse (juce::Point<int> from, juce::Point<int> to) const
{
    const auto moveTo = [this] (juce::StringArray& command, juce::Point<int> p)
    {
        command.addArray ({ "mousemove", "--window", windowId, juce::String (p.x), juce::String (p.y), "sleep", "0.05" });
    };

    juce::StringArray command;
    moveTo (command, from);
    command.addArray ({ "mousedown", "1", "sleep", "0.1" });

    // The path is cut into 8 steps in integer arithmetic: from (0, 0) to (0, −50), step 1 lands at
    // (0, −6), since −50 / 8 truncates, and step 8 at exactly (0, −50).
    constexpr int steps = 8;

    for (int i = 1; i <= steps; ++i)
        moveTo (command, from + (to - from) * i / steps);

    command.addArray ({ "sleep", "0.1", "mouseup", "1" });
    return xdotool (command).has_value();
}

std::optional<juce::String> KestrelonApp::xdotool (const juce::StringArray& arguments) const
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    // DISPLAY is set to the program's display, so xdotool acts on its windows.
    return Subprocess::run (command, { { "DISPLAY", environment.at ("DISPLAY") } });
}
} // namespace kestrelon::e2e
