#pragma once

#include "editor/DrawingKit.h"

/** The tempo-sync toggle in a module's header strip: an amber lamp and the word "SYNC". */
class SyncButton : public juce::Button
{
public:
    SyncButton();

    static juce::Font getLabelFont();

    /** Width the layout gives the button: lamp, gap and label. */
    int getPreferredWidth() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) final;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncButton)
};
