#pragma once

#include <juce_core/juce_core.h>

/** The product's identity, one place for the names the processor, the application,
    the presets and the update check show or build paths from. */
namespace KestrelonProduct
{
inline constexpr const char* makerName = "Vexmora";
inline constexpr const char* productName = "Kestrelon";

/** The processor's and the application's name. */
inline constexpr const char* applicationName = "Vexmora-Kestrelon";

/** The version, from the build (the project's version). */
inline constexpr const char* versionString = JUCE_APPLICATION_VERSION_STRING;

/** The rights notice (UTF-8): one line that fits the about box's rights row as it is. */
inline constexpr const char* rightsNotice = "\xc2\xa9 2024-2026 Vexmora. All rights reserved.";

inline constexpr const char* presetFileExtension = ".kstl_preset";
} // namespace KestrelonProduct
