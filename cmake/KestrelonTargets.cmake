# Helpers shared by the app, the tools, the tests and the benchmarks.

# Every JUCE module the program uses; compiled once, into kestrelon_core.
set(KESTRELON_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp
    juce::juce_cryptography)

# The framework's settings: its name, audio, networking and dialogs. JACK is the
# program's own (src/platform/JackAudioDeviceType), not the framework's.
set(KESTRELON_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_APPLICATION_NAME_STRING="Kestrelon"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_ALSA=1
    JUCE_JACK=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

# Warnings for our own sources only (JUCE's sources are not ours to fix).
function(kestrelon_our_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# An object library of JUCE modules' sources, compiled with the given settings and
# without our warning flags:
#   kestrelon_add_juce_objects(<target> MODULES <juce::module>... DEFINITIONS <definition>...)
# The modules' sources come in through their targets' interface sources, so a user of
# the objects takes the include paths and settings with kestrelon_use_juce_objects
# rather than linking the modules again.
function(kestrelon_add_juce_objects target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MODULES;DEFINITIONS")
    add_library(${target} OBJECT)
    target_link_libraries(${target} PRIVATE ${arg_MODULES} juce::juce_recommended_config_flags)
    target_compile_definitions(${target} PUBLIC ${arg_DEFINITIONS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE 7.0.5 still calls curl functions that newer curl deprecates.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
    # JUCE 7.0.5's GIF reader indexes before its buffer when the X11 dragging-hand
    # cursor is decoded; UBSan would stop every program that shows that cursor.
    if(KESTRELON_SANITIZERS MATCHES "undefined")
        set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=bounds")
    endif()
endfunction()

# Puts the objects of a kestrelon_add_juce_objects library into <target>, with the
# modules' include paths, settings and options (PUBLIC or PRIVATE: whether the target's
# users get them too). ONLY <regex> takes just the objects whose paths match.
#   kestrelon_use_juce_objects(<target> PUBLIC|PRIVATE <objects> [ONLY <regex>])
function(kestrelon_use_juce_objects target scope objects)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "ONLY" "")
    if(arg_ONLY)
        target_sources(${target} PRIVATE "$<FILTER:$<TARGET_OBJECTS:${objects}>,INCLUDE,${arg_ONLY}>")
    else()
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
    endif()
    target_include_directories(${target} ${scope} $<TARGET_PROPERTY:${objects},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} ${scope} $<TARGET_PROPERTY:${objects},COMPILE_DEFINITIONS>)
    target_compile_options(${target} ${scope} $<TARGET_PROPERTY:${objects},COMPILE_OPTIONS>)
endfunction()

# A program (app, tool, test, benchmark) that links the core library.
function(kestrelon_link_core target)
    target_link_libraries(${target} PRIVATE kestrelon_core)
    kestrelon_our_warnings(${target})
endfunction()
