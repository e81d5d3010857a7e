#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The editor asks for its fonts by the names it was designed with ("Helvetica Neue" and,
    for the logo words, "Georgia"). On Linux the framework draws nothing at all when a named
    family is missing, so every font of the editor is resolved here instead:

    - the family is mapped onto a free look-alike (a Helvetica-like sans, a Georgia-like
      serif), the same one on every machine that has it, so the window looks the same
      whatever else is installed; the look-alikes' folder is registered with the framework
      first, as its own scan misses it. The chain ends at the framework's default sans-serif;
    - a missing style falls back to the nearest one the family has ("Medium" to "Regular",
      "Italic" and "Oblique" to each other), never to an empty face;
    - characters the family lacks (such as the fraction in "33⅓") are taken from a fallback
      family that covers them, so no text ever renders invisibly.

    Message thread only.
*/
namespace houseFonts
{
    /** The installed family used for a requested family name. */
    juce::String resolveFamily (const juce::String& requestedFamily);

    /** The style of an installed family used for a requested style name. */
    juce::String resolveStyle (const juce::String& installedFamily, const juce::String& requestedStyle);

    /** The typeface for a family and style as the editor names them; shared and cached. */
    juce::Typeface::Ptr getTypeface (const juce::String& requestedFamily, const juce::String& requestedStyle);
}
