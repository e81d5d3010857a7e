#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Compares a render with its stored reference picture, tests/data/renders/NAME.png.

    Two pictures match when they have the same size and at most one pixel in a thousand
    differs from the reference by more than a few levels in any channel (red, green, blue or
    alpha): room for the last bit of antialiasing, not for a moved line or a changed colour.
    The render is also written to the test output folder (build/renders/NAME.png); when it
    does not match, a picture of the differing pixels is written beside it (NAME-diff.png).

    To store new references after a deliberate change of the artwork (or of the fonts the
    machine resolves), run the render tests with TAVRINE_WRITE_REFERENCES set:

        TAVRINE_WRITE_REFERENCES=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
            build/tests/TavrineTests --gtest_filter='EditorKitRenders.*:EditorWindow.Renders*'

    then look at the pictures and commit them (tests/data/README.md says more).
*/
namespace referenceImages
{
    /** The largest difference in one channel that still counts as the same pixel. */
    inline constexpr int channelTolerance = 4;

    /** Differing pixels allowed, per thousand pixels of the picture. */
    inline constexpr int differingPerThousand = 1;

    /** True while the references are being written anew rather than compared. */
    bool updating();

    /** Adds a test failure unless the image matches the reference of that name; stores the
        image as that reference instead while updating. */
    void expectMatches (const juce::Image& image, const juce::String& name);
}
