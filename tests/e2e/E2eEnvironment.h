#pragma once

#include "Subprocess.h"

#include <csignal>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrelon::e2e
{
/** Checks the condition every 20 ms until it holds or the time-out passes. Slower than
    the shared pollUntil on purpose: many conditions here start a program (xdotool). */
bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

/** A folder for one test's files and logs under the build folder, emptied at start. */
juce::File getArtifactFolder (const juce::String& testName);

/** A private X server (Xvfb) on a display number it picks itself. */
class VirtualDisplay
{
public:
    VirtualDisplay (const juce::File& logFolder, int width = 1280, int height = 1024);

    bool isRunning()                        { return xvfb.isRunning() && name.isNotEmpty(); }
    const juce::String& getName() const     { return name; }

private:
    Subprocess xvfb;
    juce::String name;
};

class JackProbe;

/** A JACK server with the dummy driver, under a name no other test uses. */
class JackServer
{
public:
    /** Whether the server runs until it is stopped, or ends with its last client (jackd
        --temporary), as a server started for one program does. */
    enum class Lifetime { untilStopped, untilLastClientLeaves };

    JackServer (const juce::File& logFolder, int sampleRate, int period, Lifetime lifetime = Lifetime::untilStopped);
    ~JackServer();

    bool isRunning()                        { return jackd.isRunning() && ready; }
    const juce::String& getName() const     { return name; }

    /** Ends the server as its user would (SIGTERM) and waits until it has gone; its
        clients are dropped. */
    void stop();

    /** Sends the server a signal, without waiting. */
    void sendSignal (int signal)            { jackd.sendSignal (signal); }

    int getPid() const noexcept             { return jackd.getPid(); }

    /** Starts the server again, under the same name, after stop(); true once it takes
        clients. A server that ends with its last client is kept by a client of the test's
        own until leave(). */
    bool start();

    /** The test's own client leaves a server that ends with its last client. */
    void leave();

    /** Waits for the server to end by itself; false after the time-out. */
    bool waitForEnd (int timeoutMilliseconds)   { return jackd.waitForExit (timeoutMilliseconds).has_value(); }

    /** The names of the clients that have ports on the server; none when it cannot be asked. */
    juce::StringArray getClientNames() const;

    /** The server's connections, as "port>other" of full port names, once from each end;
        none when it cannot be asked. */
    juce::StringArray getConnections() const;

private:
    juce::File log;
    int rate, period;
    Lifetime lifetime;
    Subprocess jackd;
    std::unique_ptr<JackProbe> keeper;
    juce::String name;
    bool ready = false;
};

/** A home folder with its own XDG folders, so the program's files stay in the test. */
class Sandbox
{
public:
    explicit Sandbox (const juce::File& root);

    Subprocess::Environment getEnvironment() const;

    /** Where the program keeps its settings. */
    juce::File getSettingsFile() const;

    const juce::File& getRoot() const       { return root; }

private:
    juce::File root;
};

/** The program under test, started on a display, a JACK server and a sandbox. */
class KestrelonApp
{
public:
    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    KestrelonApp (const VirtualDisplay& display, const JackServer& jack, const Sandbox& sandbox, const juce::File& logFile);

    /** Adds a variable to the program's environment; takes effect at start(). */
    void setEnvironmentVariable (const juce::String& name, const juce::String& value)  { environment[name] = value; }

    bool start();

    /** Waits for the main window to show; false after the time-out. */
    bool waitForWindow (int timeoutMilliseconds);

    Geometry getWindowGeometry() const;

    /** The place of the visible window with exactly this title; none when none shows. */
    std::optional<Geometry> findWindow (const juce::String& title) const;
    bool moveWindow (int x, int y) const;
    bool saveScreenshot (const juce::File& pngFile) const;

    /** A screenshot of the whole screen, for windows besides the main one. */
    bool saveScreenScreenshot (const juce::File& pngFile) const;

    /** True while a visible window has exactly this title. */
    bool isWindowShowing (const juce::String& title) const;

    /** Clicks the close button at the right end of the window's title bar. */
    bool clickCloseButton() const;

    /** Moves the mouse to the point (window coordinates) and clicks the left button. */
    bool clickMouse (juce::Point<int> position) const;

    /** Moves the mouse to the point (window coordinates). */
    bool moveMouse (juce::Point<int> position) const;

    /** Clicks each point (window coordinates) in turn while the program is held still
        (SIGSTOP), so that the clicks reach it together, as they reach a busy message
        thread. */
    bool clickTogether (const std::vector<juce::Point<int>>& positions);

    /** Clicks a point (in its coordinates) of the visible window with exactly this title. */
    bool clickInWindow (const juce::String& title, juce::Point<int> position) const;

    /** Presses a key (an xdotool key name such as "Escape") in the window. */
    bool pressKey (const juce::String& keyName) const;

    /** Types the text into the window, character by character. */
    bool typeText (const juce::String& text) const;

    /** Presses the left button at `from` and drags to `to` in a few steps, then
        releases it; both in window coordinates. */
    bool dragMouse (juce::Point<int> from, juce::Point<int> to) const;

    int getPid() const noexcept             { return process.getPid(); }

    void requestQuit()                      { process.sendSignal (SIGTERM); }

    /** Ends the program at once (SIGKILL), as a crash or a power cut would. */
    void kill()                             { process.kill(); }
    std::optional<int> waitForExit (int timeoutMilliseconds)  { return process.waitForExit (timeoutMilliseconds); }
    bool isRunning()                        { return process.isRunning(); }

private:
    std::optional<juce::String> xdotool (const juce::StringArray& arguments) const;
    std::optional<juce::String> findWindowId (const juce::String& title) const;
    Geometry geometryOf (const juce::String& id) const;

    Subprocess::Environment environment;
    juce::File log;
    Subprocess process;
    juce::String windowId;
};
} // namespace kestrelon::e2e
