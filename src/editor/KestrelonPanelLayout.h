#pragma once

#include "editor/ControlPanelLayout.h"

#include <array>

//==============================================================================
/**
    Kestrelon's pedal face: its size and where its seven knobs sit on it.

    The one table of the knobs' places: the control panel puts its knobs there, and
    the art generator prints the face's wells, labels and value windows under them.
    Header-only constant data, so the generator needs none of the program's code.
*/
struct KestrelonPanelLayout
{
    /** The face image's size in pixels; the panel shows it at ControlPanelLayout::faceScale. */
    static constexpr int faceWidth = 2133;
    static constexpr int faceHeight = 514;

    /** A knob's parameter, the label printed over it on the face, and its place. */
    struct Knob
    {
        const char* paramID;
        const char* faceLabel;
        cmn::ControlStripPlacement placement;
    };

    // Fractions of the face measured on the panel art; the frame offsets lift the big
    // knobs above their value window and move the tone knobs left of theirs.
    static constexpr std::array<Knob, 7> knobs {{
        { "drive",    "DRIVE",    { 0.0644783, 0.34466,  0.0855803, 0.504854,   0, -14, 64, 64 } },
        { "blend",    "BLEND",    { 0.196952,  0.436893, 0.0656506, 0.417476,   0, -15, 64, 64 } },
        { "bass",     "Bass",     { 0.328253,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
        { "middle",   "Middle",   { 0.445487,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
        { "treble",   "Treble",   { 0.563892,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
        { "presence", "Presence", { 0.681125,  0.606796, 0.10551,   0.237864, -25,   0, 64, 64 } },
        { "level",    "LEVEL",    { 0.851114,  0.34466,  0.0855803, 0.504854,   0, -14, 64, 64 } },
    }};
};
