#include "editor/ValueEntry.h"
#include "editor/DrawingKit.h"

namespace
{
    const juce::Colour entryBackground { 0xff1a1612 };
    const juce::Colour entryInk { 0xffe8c870 };

    /*  The entry's text field. Knobs, the record and the panel take no keyboard focus, so a
        press on them left the field open with its focus; while it shows, any mouse press in
        the host outside the field calls onPressElsewhere, which closes it as loss of focus
        does.
    */
    class ValueEntryField final : public juce::TextEditor
    {
    public:
        explicit ValueEntryField (juce::Component& hostToWatch)
            : host (&hostToWatch)
        {
            host->addMouseListener (&pressWatcher, true);
        }

        ~ValueEntryField() override
        {
            if (host != nullptr)
                host->removeMouseListener (&pressWatcher);
        }

        std::function<void()> onPressElsewhere;

    private:
        struct PressWatcher final : public juce::MouseListener
        {
            explicit PressWatcher (ValueEntryField& fieldToClose) : field (fieldToClose) {}

            void mouseDown (const juce::MouseEvent& e) override
            {
                const auto inField = e.eventComponent == &field || field.isParentOf (e.eventComponent);

                if (field.isVisible() && ! inField && field.onPressElsewhere != nullptr)
                    field.onPressElsewhere();
            }

            ValueEntryField& field;
        };

        juce::Component::SafePointer<juce::Component> host;
        PressWatcher pressWatcher { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntryField)
    };
}

void installKnobCallbacks (KnobControl& knob, juce::Component& host, std::unique_ptr<juce::TextEditor>& valueEditor)
{
    auto& slider = knob.slider;
    auto refresh = [&knob] { refreshKnobLabel (knob); };

    slider.onMouseStateChange = refresh;
    slider.onDragStart = refresh;
    slider.onDragEnd = refresh;
    slider.onValueChange = refresh;
    slider.onDoubleClick = [&knob, &host, &valueEditor] { openValueEditor (knob, host, valueEditor); };
}

void openValueEditor (KnobControl& knob, juce::Component& host, std::unique_ptr<juce::TextEditor>& valueEditor)
{
    closeValueEditor (host, valueEditor);

    // A field still held here is hidden already; deleting it now is safe because this runs
    // from a knob's double-click, not from one of that field's own callbacks.
    auto newField = std::make_unique<ValueEntryField> (host);
    newField->onPressElsewhere = [&host, &valueEditor] { closeValueEditor (host, valueEditor); };
    valueEditor = std::move (newField);
    auto& field = *valueEditor;

    field.setColour (juce::TextEditor::backgroundColourId, entryBackground);
    field.setColour (juce::TextEditor::textColourId, entryInk);
    field.setColour (juce::TextEditor::outlineColourId, entryInk.withAlpha ((juce::uint8) 0x99));
    field.setColour (juce::TextEditor::focusedOutlineColourId, entryInk);
    field.setColour (juce::TextEditor::highlightColourId, entryInk.withAlpha ((juce::uint8) 0x59));
    field.setColour (juce::CaretComponent::caretColourId, entryInk);

    field.setFont (makeFont (12.5f, "Bold"));
    field.setJustification (juce::Justification::centred);
    field.setIndents (2, 2);

    // Centred on the label and at least 72 wide, so it may stick out beyond a narrow label.
    const auto label = host.getLocalArea (knob.valueLabel.getParentComponent(), knob.valueLabel.getBounds());
    const auto width = juce::jmax (label.getWidth() - 6, 72);
    field.setBounds (label.getX() + (label.getWidth() - width) / 2, label.getY() + (label.getHeight() - 20) / 2, width, 20);

    field.setText (knob.slider.getTextFromValue (knob.slider.getValue()), false);

    field.onReturnKey = [&knob, &host, &valueEditor]
    {
        if (valueEditor != nullptr)
        {
            // Through the attachment this is the parameter's own text-to-value conversion;
            // the slider limits the result to its range and interval.
            auto& slider = knob.slider;
            slider.setValue (slider.getValueFromText (valueEditor->getText()), juce::sendNotificationSync);
        }

        closeValueEditor (host, valueEditor);
    };
    field.onEscapeKey = [&host, &valueEditor] { closeValueEditor (host, valueEditor); };
    field.onFocusLost = [&host, &valueEditor] { closeValueEditor (host, valueEditor); };

    host.addAndMakeVisible (field);
    field.grabKeyboardFocus();
    field.selectAll();
}

void closeValueEditor (juce::Component& host, std::unique_ptr<juce::TextEditor>& valueEditor)
{
    if (valueEditor == nullptr)
        return;

    valueEditor->setVisible (false);

    // valueEditor is a member of the host, so it may be touched only while the host exists.
    juce::MessageManager::callAsync ([safeHost = juce::Component::SafePointer<juce::Component> (&host),
                                      holder = &valueEditor,
                                      field = valueEditor.get()]
    {
        if (safeHost != nullptr && holder->get() == field)
            holder->reset();
    });
}
