# Helpers shared by the app, the tools, the tests and the benchmarks.

# Every JUCE module the program uses; compiled once, into kestrelon_core.
set(KESTRELON_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_opengl
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp
    juce::juce_cryptography)

set(KESTRELON_JUCE_DEFINITIONS
    JUCE_APPLICATION_NAME_STRING="Kestrelon"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Kestrelon"
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Warnings for our own sources only (JUCE's sources are not ours to fix).
function(kestrelon_our_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# A program (app, tool, test, benchmark) that links the core library.
function(kestrelon_link_core target)
    target_link_libraries(${target} PRIVATE kestrelon_core)
    kestrelon_our_warnings(${target})
endfunction()
