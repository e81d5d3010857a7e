/*
 * Feeds simulated mouse and keyboard input to two labelled knobs and the text entry that opens
 * over their labels, then reads back label text, parameter values and the entry's state. The
 * fixture owns a processor, a host bound to its parameter tree and a harness around the host,
 * built in that order and taken down in reverse. Input goes in through the harness, and its effect
 * shows in the parameters and labels. Closing an entry hides it and queues its deletion, so
 * messages must be pumped before the host's pointer becomes null.
 */
#include <gtest/gtest.h>

#include "editor/FuzzLookAndFeel.h"
#include "editor/ValueEntry.h"
#include "engine/TavrineAudioProcessor.h"
#include "tests/support/ComponentHarness.h"

namespace
{
    // Hosts two labelled knobs and the value entry the way the editor does: the labels and
    // the entry are children of the host, the entry pointer a member of it.
    struct KnobHost final : public juce::Component
    {
        explicit KnobHost (juce::AudioProcessorValueTreeState& tree)
        {
            setLookAndFeel (&lookAndFeel);
            setWantsKeyboardFocus (true);     // a click on empty space takes the focus

            // Both knobs are given the same valueEditor, so there is one slot for an open entry,
            // and opening it on one knob displaces the other's.
            for (auto* knob : { &first, &second })
            {
                addAndMakeVisible (knob->slider);
                installKnobCallbacks (*knob, *this, valueEditor);
                knob->valueLabel.setFont (makeFont (12.0f, "Bold").withExtraKerningFactor (0.06f));
                knob->valueLabel.setJustificationType (juce::Justification::centred);
                knob->valueLabel.setInterceptsMouseClicks (false, false);
                addAndMakeVisible (knob->valueLabel);
            }

            // The label widths, 48 and 150, lead to the two entry widths, 72 and 144. No child
            // reaches (270, 100), which the tests click as empty space.
            first.slider.setBounds (20, 20, 48, 48);
            first.valueLabel.setBounds (20, 70, 48, 18);
            second.slider.setBounds (160, 20, 48, 48);
            second.valueLabel.setBounds (100, 70, 150, 18);

            bindKnob (first, tree, ParamIDs::tremRate, "Rate");
            bindKnob (second, tree, ParamIDs::volume, "Volume");
        }

        // The base class outlives the members, so its pointer has to be cleared before lookAndFeel
        // is destroyed.
        ~KnobHost() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc6c6c3)); }

        // Declared ahead of the knobs and the entry, so it is destroyed after them.
        FuzzLookAndFeel lookAndFeel;
        KnobControl first, second;
        // Holds a closed entry too, hidden, until its queued deletion runs.
        std::unique_ptr<juce::TextEditor> valueEditor;
    };

    struct KnobTest : ::testing::Test
    {
        KnobTest()
        {
            host = std::make_unique<KnobHost> (processor.apvts);
            harness = std::make_unique<ComponentHarness> (*host, 280, 110);
        }

        ~KnobTest() override
        {
            harness.reset();
            host.reset();
        }

        // The id must exist in the tree: the pointer is dereferenced unchecked.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
        // getValue() is normalised to 0..1; the conversion gives the parameter's own units.
        float plainValue (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

        juce::Point<float> centreOf (KnobControl& knob) { return harness->centreOf (knob.slider); }

        juce::String labelText (KnobControl& knob) { return knob.valueLabel.getText(); }
        juce::uint32 labelColour (KnobControl& knob) { return knob.valueLabel.findColour (juce::Label::textColourId).getARGB(); }
        // Text as the slider itself formats it, so the tests don't repeat the number format.
        juce::String valueText (KnobControl& knob) { return knob.slider.getTextFromValue (knob.slider.getValue()); }

        TavrineAudioProcessor processor;
        std::unique_ptr<KnobHost> host;
        std::unique_ptr<ComponentHarness> harness;
    };
}

TEST_F (KnobTest, LabelShowsCaptionWhenIdleAndValueWhileInUse)
{
    auto& knob = host->first;
    struct Expect { const char* step; bool active; };

    auto check = [&] (const Expect& e)
    {
        SCOPED_TRACE (e.step);
        EXPECT_EQ (labelText (knob), e.active ? valueText (knob) : juce::String ("RATE"));
        const auto colour = e.active ? 0xff7a5410u : 0xff141414u;
        // Dimming keeps the RGB part and lowers alpha to 0x8c, about 55 %: 0xff7a5410 becomes
        // 0x8c7a5410.
        EXPECT_EQ (labelColour (knob), knob.dimmed ? ((colour & 0x00ffffffu) | 0x8c000000u) : colour);
    };

    for (bool dimmed : { false, true })
    {
        auto& rate = parameter (ParamIDs::tremRate);
        rate.setValueNotifyingHost (rate.getDefaultValue());
        knob.dimmed = dimmed;
        // dimmed is a plain field, so the label shows the change only after a refresh.
        refreshKnobLabel (knob);
        check ({ "idle", false });

        harness->moveTo (centreOf (knob));
        check ({ "hovered", true });

        const auto before = valueText (knob);
        harness->press (centreOf (knob));
        // Ends at (194, -16), outside the knob and the host; the held button alone must keep the
        // value on show.
        harness->dragTo (centreOf (knob) + juce::Point<float> (150.0f, -60.0f));
        check ({ "dragged out of the knob", true });
        EXPECT_NE (labelText (knob), before);      // turned, and the label follows

        harness->release();
        check ({ "released away from the knob", false });

        harness->moveTo (centreOf (knob));
        harness->moveAway();
        check ({ "left", false });
    }
}

TEST_F (KnobTest, AutomationUpdatesTheValueTextOnlyWhileHovered)
{
    auto& knob = host->first;
    auto& rate = parameter (ParamIDs::tremRate);

    rate.setValueNotifyingHost (rate.convertTo0to1 (2.0f));
    EXPECT_EQ (labelText (knob), "RATE");

    harness->moveTo (centreOf (knob));
    // The mouse does not move again and no messages are pumped before the check, so the parameter
    // change itself has to reach the label.
    rate.setValueNotifyingHost (rate.convertTo0to1 (7.0f));
    EXPECT_EQ (labelText (knob), rate.getText (rate.convertTo0to1 (7.0f), 0));
}

TEST_F (KnobTest, AltClickResetsToTheDefaultAndDoubleClickNeverDoes)
{
    struct Case { const char* id; const char* caption; float turnedTo; };
    const Case cases[] { { ParamIDs::tremRate, "Rate", 9.0f }, { ParamIDs::tremDiv, "Note", 11.0f }, { ParamIDs::volume, "Volume", -12.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& knob = host->first;
        // The same knob is bound anew for each case, so the new binding must take over from the
        // previous one.
        bindKnob (knob, processor.apvts, c.id, c.caption);
        auto& p = parameter (c.id);
        const auto defaultValue = p.convertFrom0to1 (p.getDefaultValue());

        // turnedTo must differ from the default, or the reset below would prove nothing.
        p.setValueNotifyingHost (p.convertTo0to1 (c.turnedTo));
        harness->doubleClick (centreOf (knob));
        EXPECT_FLOAT_EQ (plainValue (c.id), c.turnedTo);
        EXPECT_NE (host->valueEditor, nullptr);
        harness->click ({ 270.0f, 100.0f });         // away: the entry closes unchanged
        harness->pump (20);
        EXPECT_FLOAT_EQ (plainValue (c.id), c.turnedTo);

        harness->click (centreOf (knob), juce::ModifierKeys::altModifier);
        EXPECT_FLOAT_EQ (plainValue (c.id), defaultValue);
        EXPECT_EQ (labelText (knob), valueText (knob));     // refreshed, and the mouse is on it

        // Alt with another modifier is no reset.
        p.setValueNotifyingHost (p.convertTo0to1 (c.turnedTo));
        harness->click (centreOf (knob), juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier));
        EXPECT_FLOAT_EQ (plainValue (c.id), c.turnedTo);
        harness->moveAway();
    }
}

TEST_F (KnobTest, ValueEntryOpensCentredOverTheLabelWithTheValueSelected)
{
    struct Case { KnobControl* knob; juce::Rectangle<int> expected; };
    // Each entry shares its label's centre. For the first, 20 + 24 = 44 and 8 + 36 = 44; for the
    // second, 100 + 75 = 175 and 103 + 72 = 175. One pixel is added above and below.
    const Case cases[] {
        { &host->first,  { 20 - 12, 70 - 1, 72, 20 } },      // 48 x 18 label: wider than it
        { &host->second, { 100 + 3, 70 - 1, 144, 20 } },     // 150 wide: 6 narrower
    };

    // The focus check below can't hold unless the window has the keyboard focus.
    ASSERT_TRUE (harness->focusWindow());

    for (const auto& c : cases)
    {
        harness->doubleClick (centreOf (*c.knob));
        ASSERT_NE (host->valueEditor, nullptr);
        // Valid for this pass only: the next double-click puts another field in the slot.
        auto& field = *host->valueEditor;

        EXPECT_EQ (field.getBounds(), c.expected);
        EXPECT_EQ (field.getParentComponent(), host.get());
        // The last child is the front one, so the entry covers the label and both knobs.
        EXPECT_EQ (host->getIndexOfChildComponent (&field), host->getNumChildComponents() - 1);
        EXPECT_EQ (field.getText(), valueText (*c.knob));
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getText().length()));
        EXPECT_TRUE (field.hasKeyboardFocus (false));
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff1a1612u);
        EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId).getARGB(), 0x99e8c870u);
    }
}

TEST_F (KnobTest, TypedValueAppliesThroughTheParameterAndEscapeOrFocusLossDoNot)
{
    struct Case { const char* typed; const juce::KeyPress key; bool clickAway; float expected; };
    // 4.5 is the rate's default, restored at the start of each pass, so expecting it means that
    // the typed text was dropped.
    const Case cases[] {
        { "7.25",  juce::KeyPress (juce::KeyPress::returnKey), false, 7.25f },
        { "100",   juce::KeyPress (juce::KeyPress::returnKey), false, 12.0f },     // limited to the range
        { "3",     juce::KeyPress (juce::KeyPress::escapeKey), false, 4.5f },
        { "2",     juce::KeyPress(),                           true,  4.5f },      // focus lost
    };

    ASSERT_TRUE (harness->focusWindow());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto& rate = parameter (ParamIDs::tremRate);
        rate.setValueNotifyingHost (rate.getDefaultValue());

        harness->doubleClick (centreOf (host->first));
        ASSERT_NE (host->valueEditor, nullptr);
        // Kept as a raw pointer, to tell later whether the slot still holds this very field.
        auto* field = host->valueEditor.get();

        // The field's callbacks close it: hidden at once, but not deleted inside them.
        int closings = 0;
        bool hiddenNotDeleted = true;
        auto watch = [&] (std::function<void()>& callback)
        {
            // The init-capture copies the old callback before the assignment overwrites it. The
            // original runs first, so the state it leaves can be inspected before any message is
            // handled.
            callback = [&, original = callback]
            {
                original();
                ++closings;
                hiddenNotDeleted = hiddenNotDeleted && ! field->isVisible() && host->valueEditor.get() == field;
            };
        };
        // Hiding a focused field can also take its focus away, so one closing may run two
        // callbacks; that is why closings is checked for at least 1.
        watch (field->onReturnKey);
        watch (field->onEscapeKey);
        watch (field->onFocusLost);

        harness->type (c.typed);       // replaces the selected value text
        EXPECT_EQ (field->getText(), juce::String (c.typed));

        if (c.clickAway)
            harness->click ({ 270.0f, 100.0f });
        else
            harness->pressKey (c.key);

        EXPECT_TRUE (harness->pumpUntil ([this] { return host->valueEditor == nullptr; }));
        EXPECT_GE (closings, 1);
        EXPECT_TRUE (hiddenNotDeleted);
        // The value passes through text and the 0..1 range, hence a tolerance instead of an exact
        // match.
        EXPECT_NEAR (plainValue (ParamIDs::tremRate), c.expected, 1.0e-4f);
    }
}

TEST_F (KnobTest, SecondKnobReplacesAnOpenEntryWithoutApplyingIt)
{
    ASSERT_TRUE (harness->focusWindow());
    const auto volumeBefore = plainValue (ParamIDs::volume), rateBefore = plainValue (ParamIDs::tremRate);

    harness->doubleClick (centreOf (host->first));
    harness->type ("9");
    // Takes the focus from the first field while "9" is still typed in it; the rate must stay as
    // it was.
    harness->doubleClick (centreOf (host->second));

    ASSERT_NE (host->valueEditor, nullptr);
    // 144 is the entry width of the 150-wide label, so this is the second knob's field and not the
    // first's, which would be 72.
    EXPECT_EQ (host->valueEditor->getBounds().getWidth(), 144);
    EXPECT_EQ (host->valueEditor->getText(), valueText (host->second));
    EXPECT_FLOAT_EQ (plainValue (ParamIDs::tremRate), rateBefore);

    // The first field's queued deletion must leave the new field alone.
    harness->pump (50);
    ASSERT_NE (host->valueEditor, nullptr);
    EXPECT_TRUE (host->valueEditor->isVisible());

    harness->type ("-6");
    harness->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (harness->pumpUntil ([this] { return host->valueEditor == nullptr; }));
    EXPECT_FLOAT_EQ (plainValue (ParamIDs::volume), -6.0f);
    // Had the volume started at -6, the check above would pass without the entry doing anything.
    EXPECT_NE (volumeBefore, -6.0f);
}

TEST_F (KnobTest, DestroyingTheHostWithTheEntryOpenOrQueuedIsSafe)
{
    // The fixture's harness wraps the fixture's host, so it must go before the loop replaces that
    // host.
    harness.reset();

    for (bool closeFirst : { false, true })
    {
        host = std::make_unique<KnobHost> (processor.apvts);
        harness = std::make_unique<ComponentHarness> (*host, 280, 110);

        harness->doubleClick (centreOf (host->first));
        ASSERT_NE (host->valueEditor, nullptr);

        // The two passes differ here: the host is destroyed with a visible field, then with a
        // hidden one whose deletion is still waiting.
        if (closeFirst)
            closeValueEditor (*host, host->valueEditor);     // a deletion is queued

        harness.reset();
        host.reset();                                         // deletes an open field with it

        // Called statically because the harness is gone. A queued deletion that used the host
        // without checking it still exists would touch freed memory here.
        ComponentHarness::pumpMessages (50);                  // queued deletions find no host
    }
}

TEST_F (KnobTest, RendersItsStatesForALook)
{
    // Idle, hovered and dimmed knobs, then the value entry open over the wide label.
    juce::Image sheet (juce::Image::ARGB, 280, 440, true);
    juce::Graphics g (sheet);
    int row = 0;

    auto shoot = [&]
    {
        harness->pump (20);
        // Four shots of 110 pixels fill the 440-pixel sheet; a fifth would fall below it and be
        // clipped.
        g.drawImageAt (harness->render(), 0, 110 * row++);
    };

    shoot();
    harness->moveTo (centreOf (host->first));
    shoot();
    harness->moveAway();
    for (auto* knob : { &host->first, &host->second })
    {
        // Two flags are set: the field is for the label, the slider property for the
        // look-and-feel. Setting a property does not repaint by itself, hence the explicit call.
        knob->dimmed = true;
        knob->slider.getProperties().set ("dimmed", true);
        knob->slider.repaint();
        refreshKnobLabel (*knob);
    }
    shoot();

    ASSERT_TRUE (harness->focusWindow());
    harness->doubleClick (centreOf (host->second));
    shoot();

    // Counted against the plate colour that KnobHost::paint fills, so a sheet of bare plates
    // fails.
    EXPECT_GT (countInkPixels (sheet, juce::Colour (0xffc6c6c3)), 1000);
    EXPECT_TRUE (writeRender (sheet, "knobs-and-value-entry").existsAsFile());
}
