#pragma once

#include "editor/KnobControl.h"

#include <memory>

/*  The inline value entry: a small text field that a double-click on a knob opens over its
    label, in which a value can be typed. Return applies the text through the parameter's own
    text-to-value conversion; Escape, loss of focus and a mouse press anywhere else in the
    host close the field without change.

    The host is the component the knobs' labels live in (the editor); valueEditor must be a
    member of the host, so that it lives exactly as long as the host does. The field is a
    child of the host, above every other child, while it is open. Message thread only.
*/

/** Installs the knob's five callbacks: mouse state, drag start, drag end and value change
    refresh its label; a double-click opens the value entry over its label. */
void installKnobCallbacks (KnobControl& knob, juce::Component& host, std::unique_ptr<juce::TextEditor>& valueEditor);

/** Opens the value entry over the knob's label, closing one that is open first. */
void openValueEditor (KnobControl& knob, juce::Component& host, std::unique_ptr<juce::TextEditor>& valueEditor);

/** Hides the value entry and deletes it later. Its own callbacks call this, so it cannot be
    deleted at once; the deferred deletion does nothing once the host is gone or the field
    has been replaced by a new one. */
void closeValueEditor (juce::Component& host, std::unique_ptr<juce::TextEditor>& valueEditor);
