#include <gtest/gtest.h>

#include "editor/TavrineAudioProcessorEditor.h"
#include "engine/TavrineAudioProcessor.h"
#include "tests/support/ComponentHarness.h"
#include "tests/support/EditorTestAccess.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ReferenceImages.h"

#include <malloc.h>

#include <cmath>

// The whole plug-in window, built by the processor as a host would ask for it, shown in a
// window of its own on the virtual display. Its turntable, lamp and plaque run on a clock
// that only the test advances, so every picture of the window comes out the same.
namespace
{
    using Rect = juce::Rectangle<int>;

    juce::RangedAudioParameter& parameter (TavrineAudioProcessor& processor, const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Takes the value in the parameter's own units and converts it to the 0 to 1 scale that
    // setValueNotifyingHost expects. Listeners are told as they are when a host automates the
    // parameter, so the bound widgets follow.
    void setPlain (TavrineAudioProcessor& processor, const char* id, float plainValue)
    {
        auto& p = parameter (processor, id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // The raw value is in the parameter's own units, the same scale setPlain takes, so the two can
    // be compared directly.
    float getPlain (TavrineAudioProcessor& processor, const char* id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    TavrineAudioProcessor::Options withEditorClock (EditorClock& clock)
    {
        TavrineAudioProcessor::Options options;
        options.editorClock = &clock;
        return options;
    }

    struct EditorWindow : ::testing::Test
    {
        EditorWindow()
            : editor (dynamic_cast<TavrineAudioProcessorEditor*> (processor.createEditorIfNeeded()))
        {
        }

        void SetUp() override
        {
            ASSERT_NE (editor, nullptr);
            parts = std::make_unique<TavrineAudioProcessorEditorTestAccess> (*editor);
            harness = std::make_unique<ComponentHarness> (*editor, 940, 560);
            harness->pump (30);
        }

        void TearDown() override
        {
            harness.reset();
            parts.reset();
            processor.editorBeingDeleted (editor);
            delete editor;
        }

        /** Channel-wise distance between two colours, alpha ignored. */
        static int distance (juce::Colour a, juce::Colour b)
        {
            // The largest single difference counts, not the sum: colours 3, 5 and 2 apart in red,
            // green and blue have distance 5. A tolerance therefore bounds each channel.
            return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                               std::abs (a.getBlue() - b.getBlue()));
        }

        ManualClock clock;
        TavrineAudioProcessor processor { withEditorClock (clock) };
        TavrineAudioProcessorEditor* editor;

        /** The editor's members, for checking each control's binding and place. */
        std::unique_ptr<TavrineAudioProcessorEditorTestAccess> parts;
        std::unique_ptr<ComponentHarness> harness;
    };
}

//==============================================================================
TEST_F (EditorWindow, HasTheFixedSizeAndIsNotResizable)
{
    EXPECT_EQ (editor->getWidth(), 940);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (processor.getActiveEditor(), editor);
}

TEST_F (EditorWindow, EveryChildSitsAtItsLayoutRectangle)
{
    auto& e = *parts;
    struct Case { juce::String name; Rect actual; Rect expected; };
    std::vector<Case> cases {
        { "masterArea", e.masterArea.toNearestInt(), { 766, 26, 150, 508 } },
        { "moduleArea", e.moduleArea.toNearestInt(), { 414, 26, 336, 508 } },
        { "headerArea", e.headerArea.toNearestInt(), { 24, 28, 372, 50 } },
        { "turntable", e.turntable.getBounds(), { 12, 100, 396, 444 } },
        { "status lamp", e.statusLed.getBounds(), { 324, 152, 13, 13 } },
        { "preset plaque", e.presetPlaque.getBounds(), { 26, 104, 214, 50 } },
        { "start/stop", e.startStopButton.getBounds(), { 26, 166, 100, 28 } },
        { "speed selector", e.speedSelector.getBounds(), { 140, 166, 100, 28 } },
        { "pitch fader", e.pitchFader.getBounds(), { 334, 346, 62, 182 } },
        { "stereo switch", e.echoStereoSwitch.choiceSwitch.getBounds(), { 434, 327, 54, 22 } },
        { "stereo cell", e.echoStereoSwitch.cell.toNearestInt(), { 426, 308, 70, 90 } },
    };

    const int knobX[] { 500, 557, 613 };
    const int labelX[] { 496, 553, 609 };
    const int labelW[] { 57, 56, 57 };
    const int slideRows[] { 0, 1, 3 };

    for (int m = 0; m < 4; ++m)
    {
        const auto row = juce::String (m);
        const auto& module = e.modules[(size_t) m];
        cases.push_back ({ "module bounds " + row, module.bounds.toNearestInt(), { 426, 36 + 122 * m, 312, 122 } });
        cases.push_back ({ "selector " + row, e.selectors[(size_t) m].knob.getBounds(), { 666, 64 + 122 * m, 72, 90 } });

        // The switch's width comes from its name in the platform's font; it is centred on the strip.
        const auto sw = module.moduleSwitch->getWidth();
        EXPECT_GT (sw, 40) << row;
        cases.push_back ({ "module switch " + row, module.moduleSwitch->getBounds(), { 426 + (312 - sw) / 2, 42 + 122 * m, sw, 20 } });

        for (int k = 0; k < 3; ++k)
        {
            const auto& knob = e.moduleKnobs[(size_t) (3 * m + k)];
            const auto index = juce::String (3 * m + k);
            cases.push_back ({ "module knob " + index, knob.slider.getBounds(), { knobX[k], 76 + 122 * m, 48, 48 } });
            cases.push_back ({ "module label " + index, knob.valueLabel.getBounds(), { labelX[k], 136 + 122 * m, labelW[k], 18 } });
        }
    }

    for (size_t k = 0; k < 3; ++k)
    {
        const auto m = slideRows[k];
        cases.push_back ({ "slide switch " + juce::String ((int) k), e.slideSwitches[k].button.getBounds(), { 438, 83 + 122 * m, 46, 22 } });
        cases.push_back ({ "slide cell " + juce::String ((int) k), e.slideSwitches[k].cell.toNearestInt(), { 426, 64 + 122 * m, 70, 90 } });
    }

    const std::pair<SyncControl*, int> syncRows[] { { &e.tremSyncControl, 166 }, { &e.echoSyncControl, 288 } };
    for (const auto& [sync, y] : syncRows)
    {
        const auto pw = sync->button.getPreferredWidth();
        cases.push_back ({ "sync button at " + juce::String (y), sync->button.getBounds(), { 724 - pw, y, pw, 16 } });
    }

    for (int i = 0; i < 5; ++i)
    {
        const auto& knob = e.masterKnobs[(size_t) i];
        cases.push_back ({ "master knob " + juce::String (i), knob.slider.getBounds(), { 806, 70 + 88 * i, 70, 70 } });
        cases.push_back ({ "master label " + juce::String (i), knob.valueLabel.getBounds(), { 776, 140 + 88 * i, 130, 18 } });
    }

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name << ": " << c.actual.toString() << " instead of " << c.expected.toString();

    // The lamp sits 40 px left of the tonearm's pivot, on its height.
    EXPECT_EQ (e.turntable.armPivot, juce::Point<float> (358.0f, 58.0f));
}

//==============================================================================
// Pictures of the whole window, compared with the references in tests/data/renders and
// written to build/renders for a person to look at.
TEST_F (EditorWindow, RendersTheWindowNewAndWithTheDeckStopped)
{
    const auto fresh = harness->render();
    EXPECT_EQ (fresh.getWidth(), 940);
    EXPECT_GT (countInkPixels (fresh, juce::Colour (0xffefeade)), 100000);
    referenceImages::expectMatches (fresh, "editor_window");

    // The record runs down in about a second and a quarter; the lamp's poll sees the stop.
    setPlain (processor, ParamIDs::bypass, 1.0f);
    clock.advance (8000);
    EXPECT_FALSE (clock.isTimerRunning (parts->turntable));

    const auto stopped = harness->render();
    EXPECT_FALSE (imagesEqual (fresh, stopped));
    referenceImages::expectMatches (stopped, "editor_window_deck_stopped");
}

//==============================================================================
// Every knob follows its parameter, and turning the knob moves the parameter.
TEST_F (EditorWindow, KnobsAreBoundToTheirParametersBothWays)
{
    // The tooltip column holds how a knob's tooltip starts; knobs without one have none.
    struct Case { KnobControl& knob; const char* id; const char* tooltip = ""; };
    auto& e = *parts;
    const Case cases[] {
        { e.moduleKnobs[0], ParamIDs::fuzz },
        { e.moduleKnobs[1], ParamIDs::fuzzTone, "Fuzz Tone: dark and woolly" },
        { e.moduleKnobs[2], ParamIDs::fuzzBlend },
        { e.moduleKnobs[3], ParamIDs::tremRate },
        { e.moduleKnobs[4], ParamIDs::tremDepth },
        { e.moduleKnobs[5], ParamIDs::tremStereo, "Tremolo Stereo: 0% pulses" },
        { e.moduleKnobs[6], ParamIDs::echoTime },
        { e.moduleKnobs[7], ParamIDs::echoRepeats },
        { e.moduleKnobs[8], ParamIDs::echoMix },
        { e.moduleKnobs[9], ParamIDs::verbDecay },
        { e.moduleKnobs[10], ParamIDs::verbTone, "Reverb Tone: darkens" },
        { e.moduleKnobs[11], ParamIDs::verbMix },
        { e.masterKnobs[0], ParamIDs::highPass, "High Pass: turn up" },
        { e.masterKnobs[1], ParamIDs::lowPass, "Low Pass: turn down" },
        { e.masterKnobs[2], ParamIDs::tone },
        { e.masterKnobs[3], ParamIDs::wear, "Ages the sound like an old record" },
        { e.masterKnobs[4], ParamIDs::volume },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        auto& slider = c.knob.slider;

        EXPECT_TRUE (slider.getTooltip().startsWith (c.tooltip)) << c.id << ": " << slider.getTooltip();
        EXPECT_EQ (slider.getTooltip().isEmpty(), juce::String (c.tooltip).isEmpty()) << c.id;

        p.setValueNotifyingHost (0.3f);
        EXPECT_NEAR (slider.getValue(), p.convertFrom0to1 (0.3f), 1.0e-3 * (slider.getMaximum() - slider.getMinimum())) << c.id;

        slider.setValue (slider.proportionOfLengthToValue (0.8), juce::sendNotificationSync);
        EXPECT_NEAR (getPlain (processor, c.id), slider.getValue(), 1.0e-3 * (slider.getMaximum() - slider.getMinimum())) << c.id;
        EXPECT_NEAR (p.getValue(), 0.8f, 0.02f) << c.id;

        // Alt+click's reset value is the parameter's default.
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled()) << c.id;
        EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue())) << c.id;
    }

    // The pitch fader is bound to "ttPitch" and double-click centres it.
    auto& fader = e.pitchFader.fader;
    setPlain (processor, ParamIDs::ttPitch, -4.0f);
    EXPECT_NEAR (fader.getValue(), -4.0, 0.01);
    fader.setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (getPlain (processor, ParamIDs::ttPitch), 6.0f, 0.01f);
    EXPECT_DOUBLE_EQ (fader.getDoubleClickReturnValue(), 0.0);
}

// A press anywhere in the window outside the open value entry closes it without applying
// the typed text, also where the press lands on nothing that takes the keyboard focus.
TEST_F (EditorWindow, PressOutsideTheValueEntryClosesItUnapplied)
{
    auto& e = *parts;
    struct Case { const char* where; juce::Point<float> point; juce::Component* target; };
    const Case cases[] {
        { "another knob",   harness->centreOf (e.moduleKnobs[4].slider),           &e.moduleKnobs[4].slider },
        { "the record",     harness->pointIn (e.turntable, { 40.0f, 300.0f }),   editor },    // passes clicks through
        { "the background", { 600.0f, 30.0f },                                    editor },
    };

    ASSERT_TRUE (harness->focusWindow());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        ASSERT_EQ (editor->getComponentAt (c.point.roundToInt()), c.target);
        const auto before = processor.apvts.copyState().toXmlString();
        const auto rate = getPlain (processor, ParamIDs::tremRate);

        harness->doubleClick (harness->centreOf (e.moduleKnobs[3].slider));
        ASSERT_NE (e.valueEditor, nullptr);
        ASSERT_TRUE (e.valueEditor->hasKeyboardFocus (false));
        harness->type (rate == 9.0f ? "8" : "9");

        harness->click (c.point);
        EXPECT_TRUE (harness->pumpUntil ([&] { return e.valueEditor == nullptr; }));
        EXPECT_EQ (processor.apvts.copyState().toXmlString(), before) << "nothing applied, nothing turned";
    }
}

// Switches, selectors and buttons follow their parameters, and a click on each moves its
// parameter.
TEST_F (EditorWindow, SwitchesAreBoundToTheirParametersBothWays)
{
    auto& e = *parts;
    struct Case
    {
        const char* id;
        juce::Component& control;
        juce::Point<float> clickAt;                 // in the control's coordinates
        float shown;                                // set first, then read from the control
        std::function<float()> controlValue;      // empty: the widget keeps its state to itself
        float afterClick;
    };

    auto toggle = [] (juce::Button& b) { return [&b] { return b.getToggleState() ? 1.0f : 0.0f; }; };
    auto centre = [] (juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); };
    auto& stereo = e.echoStereoSwitch.choiceSwitch;

    std::vector<Case> cases {
        { ParamIDs::fuzzType, e.slideSwitches[0].button, centre (e.slideSwitches[0].button), 1.0f, toggle (e.slideSwitches[0].button), 0.0f },
        { ParamIDs::tremShape, e.slideSwitches[1].button, centre (e.slideSwitches[1].button), 1.0f, toggle (e.slideSwitches[1].button), 0.0f },
        { ParamIDs::verbType, e.slideSwitches[2].button, centre (e.slideSwitches[2].button), 0.0f, toggle (e.slideSwitches[2].button), 1.0f },
        { ParamIDs::tremSync, e.tremSyncControl.button, centre (e.tremSyncControl.button), 1.0f, toggle (e.tremSyncControl.button), 0.0f },
        { ParamIDs::echoSync, e.echoSyncControl.button, centre (e.echoSyncControl.button), 0.0f, toggle (e.echoSyncControl.button), 1.0f },
        { ParamIDs::echoStereo, stereo, { 3.0f, 11.0f }, 2.0f, [&stereo] { return (float) stereo.getIndex(); }, 0.0f },
        { ParamIDs::bypass, e.startStopButton, centre (e.startStopButton), 0.0f, {}, 1.0f },
        { ParamIDs::ttRpm, e.speedSelector, { 90.0f, 14.0f }, 0.0f, {}, 2.0f },
    };

    const char* moduleIds[] { ParamIDs::fuzzOn, ParamIDs::tremOn, ParamIDs::echoOn, ParamIDs::verbOn };
    const char* selectorIds[] { ParamIDs::fuzzOctave, ParamIDs::tremHarmonic, ParamIDs::echoHold, ParamIDs::verbPreDelay };

    for (size_t m = 0; m < 4; ++m)
    {
        auto& moduleSwitch = *e.modules[m].moduleSwitch;
        cases.push_back ({ moduleIds[m], moduleSwitch, centre (moduleSwitch), m % 2 == 0 ? 0.0f : 1.0f, toggle (moduleSwitch),
                           m % 2 == 0 ? 1.0f : 0.0f });

        auto& knob = e.selectors[m].knob;
        cases.push_back ({ selectorIds[m], knob, knob.getGeometry().centre, m % 2 == 0 ? 1.0f : 0.0f,
                           [&knob] { return (float) knob.getIndex(); }, m % 2 == 0 ? 0.0f : 1.0f });
    }

    for (auto& c : cases)
    {
        setPlain (processor, c.id, c.shown);
        harness->pump (10);
        if (c.controlValue)
        {
            EXPECT_FLOAT_EQ (c.controlValue(), c.shown) << c.id;
        }

        harness->advanceClock (500);
        harness->click (harness->pointIn (c.control, c.clickAt));
        harness->pump (10);
        EXPECT_FLOAT_EQ (getPlain (processor, c.id), c.afterClick) << c.id;
    }

    // The slide switches' painted captions follow the parameter too.
    setPlain (processor, ParamIDs::fuzzType, 1.0f);
    EXPECT_EQ (e.slideSwitches[0].position, 1);
    setPlain (processor, ParamIDs::fuzzType, 0.0f);
    EXPECT_EQ (e.slideSwitches[0].position, 0);
}

//==============================================================================
// The tempo-sync parameters move knobs 3 and 6 between the free time and the note division.
TEST_F (EditorWindow, SyncRebindsTheTimeKnobs)
{
    struct Case { const char* syncId; size_t knob; const char* noteId; const char* freeId; const char* freeCaption; };
    const Case cases[] {
        { ParamIDs::tremSync, 3, ParamIDs::tremDiv, ParamIDs::tremRate, "RATE" },
        { ParamIDs::echoSync, 6, ParamIDs::echoDiv, ParamIDs::echoTime, "TIME" },
    };

    auto expectBoundTo = [this] (const KnobControl& knob, const char* id, const char* caption)
    {
        auto& p = parameter (processor, id);
        const auto range = p.getNormalisableRange();
        EXPECT_EQ (knob.valueLabel.getText(), juce::String (caption)) << id;
        EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), range.start) << id;
        EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), range.end) << id;
        EXPECT_FLOAT_EQ ((float) knob.slider.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue())) << id;
    };

    for (const auto& c : cases)
    {
        auto& knob = parts->moduleKnobs[c.knob];
        expectBoundTo (knob, c.freeId, c.freeCaption);

        setPlain (processor, c.syncId, 1.0f);
        expectBoundTo (knob, c.noteId, "NOTE");
        EXPECT_EQ (knob.name, juce::String ("Note"));
        EXPECT_DOUBLE_EQ (knob.slider.getInterval(), 1.0);

        // Only the binding moves: the knob turns the division, the free time keeps its value.
        const auto freeBefore = getPlain (processor, c.freeId);
        knob.slider.setValue (2.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (getPlain (processor, c.noteId), 2.0f) << c.noteId;
        EXPECT_FLOAT_EQ (getPlain (processor, c.freeId), freeBefore) << c.freeId;

        // Alt+click resets the division, the parameter now bound, to its default.
        harness->advanceClock (500);
        harness->click (harness->centreOf (knob.slider), juce::ModifierKeys (juce::ModifierKeys::altModifier));
        harness->moveAway();
        harness->pump (10);
        auto& note = parameter (processor, c.noteId);
        EXPECT_FLOAT_EQ (getPlain (processor, c.noteId), note.convertFrom0to1 (note.getDefaultValue())) << c.noteId;
        EXPECT_FLOAT_EQ (getPlain (processor, c.freeId), freeBefore) << c.freeId;

        // A window opened while synced starts on the division.
        {
            TavrineAudioProcessorEditor second (processor, clock);
            expectBoundTo (TavrineAudioProcessorEditorTestAccess (second).moduleKnobs[c.knob], c.noteId, "NOTE");
        }

        setPlain (processor, c.syncId, 0.0f);
        expectBoundTo (knob, c.freeId, c.freeCaption);
        EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), freeBefore) << c.freeId;
    }
}

// A module switched off dims its knobs and fades its other controls, never its own switch.
TEST_F (EditorWindow, SwitchingAModuleOffDimsItsMembers)
{
    auto& e = *parts;
    struct Case { const char* onId; size_t module; size_t firstKnob; std::vector<juce::Component*> others; };
    const Case cases[] {
        { ParamIDs::fuzzOn, 0, 0, { &e.slideSwitches[0].button, &e.selectors[0].knob } },
        { ParamIDs::tremOn, 1, 3, { &e.slideSwitches[1].button, &e.selectors[1].knob, &e.tremSyncControl.button } },
        { ParamIDs::echoOn, 2, 6, { &e.echoStereoSwitch.choiceSwitch, &e.echoSyncControl.button, &e.selectors[2].knob } },
        { ParamIDs::verbOn, 3, 9, { &e.slideSwitches[2].button, &e.selectors[3].knob } },
    };

    auto expectState = [&e] (const Case& c, bool on, const char* when)
    {
        const auto& module = e.modules[c.module];
        EXPECT_EQ (module.enabled, on) << c.onId << " " << when;
        EXPECT_FLOAT_EQ (module.moduleSwitch->getAlpha(), 1.0f) << c.onId << " " << when;

        for (auto k = c.firstKnob; k < c.firstKnob + 3; ++k)
        {
            const auto& knob = e.moduleKnobs[k];
            EXPECT_EQ (knob.dimmed, ! on) << c.onId << " knob " << k << " " << when;
            EXPECT_EQ ((bool) knob.slider.getProperties()["dimmed"], ! on) << c.onId << " knob " << k << " " << when;
            EXPECT_FLOAT_EQ (knob.slider.getAlpha(), 1.0f) << c.onId << " knob " << k << " " << when;
            EXPECT_EQ (knob.valueLabel.findColour (juce::Label::textColourId).getAlpha(), on ? 255 : 140)
                << c.onId << " knob " << k << " " << when;
        }

        for (auto* other : c.others)
        {
            EXPECT_FLOAT_EQ (other->getAlpha(), on ? 1.0f : 0.6f) << c.onId << " " << other->getName() << " " << when;
            EXPECT_TRUE (other->isEnabled()) << c.onId << " " << when;
        }
    };

    // A new instance has only the fuzz on.
    for (const auto& c : cases)
        expectState (c, c.module == 0, "new");

    for (const auto& c : cases)
        setPlain (processor, c.onId, c.module == 0 ? 0.0f : 1.0f);

    for (const auto& c : cases)
        expectState (c, c.module != 0, "flipped");

    // The master knobs belong to no module.
    for (const auto& knob : e.masterKnobs)
        EXPECT_FALSE (knob.dimmed);
}

//==============================================================================
// Samples of the painted background, bezel, panel and header grooves.
TEST_F (EditorWindow, PaintsTheBackgroundPanelsAndGrooves)
{
    const auto image = harness->render();
    auto& e = *parts;

    struct Case { const char* what; int x, y; juce::Colour expected; int tolerance; };
    std::vector<Case> cases {
        // The cream gradient, outside the sheen's band, just inside the window's corners.
        { "background top left", 2, 2, juce::Colour (0xfff7f4ec), 3 },
        { "background bottom right", 937, 557, juce::Colour (0xffe6e0d2), 3 },
    };

    // The bezel's steel gradient, where its 3 px stroke covers the pixel fully.
    {
        const auto steel = makeSteelGradient ({ 7.0f, 7.0f, 926.0f, 546.0f });
        const juce::Point<float> p (7.5f, 280.5f);
        const auto axis = steel.point2 - steel.point1;
        const auto t = ((p - steel.point1).getDotProduct (axis)) / axis.getDotProduct (axis);
        cases.push_back ({ "bezel", 7, 280, steel.getColourAtPosition (t), 8 });
    }

    // The module panel: the metal texture scaled over the panel, the tint and the wash.
    {
        const auto& texture = e.lookAndFeel.metalTexture;
        ASSERT_TRUE (texture.isValid());
        const auto scale = 336.0f / 256.0f;
        const int px = 590, py = 290;       // between two rows, clear of every widget
        const auto texel = texture.getPixelAt ((int) ((float) (px - 414) / scale), (int) ((float) (py - 26 + 82) / scale));

        auto colour = juce::Colour (0xff000000).overlaidWith (texel).overlaidWith (juce::Colour (0x2920242a));
        const auto t = (float) (py - 26) / 508.0f;
        colour = colour.overlaidWith (juce::Colours::black.withAlpha ((float) (0x24 * (t - 0.45f) / 0.55f) / 255.0f));
        cases.push_back ({ "module panel", px, py, colour, 14 });
    }

    // The switched-on fuzz's grooves in its colour; the switched-off tremolo's far fainter.
    const auto fuzzGroove = juce::Colour (0xffe0401c).darker (0.15f);
    const auto fuzzY = e.modules[0].moduleSwitch->getY() + 10;
    cases.push_back ({ "fuzz groove", 470, fuzzY, fuzzGroove, 40 });

    for (const auto& c : cases)
    {
        const auto actual = image.getPixelAt (c.x, c.y);
        EXPECT_LE (distance (actual, c.expected), c.tolerance)
            << c.what << " at " << c.x << "," << c.y << ": " << actual.toDisplayString (true).toStdString()
            << " instead of " << c.expected.toDisplayString (true).toStdString();
    }

    const auto tremoloY = e.modules[1].moduleSwitch->getY() + 10;
    const auto tremoloGroove = image.getPixelAt (470, tremoloY);
    const auto tremoloPanel = image.getPixelAt (470, tremoloY + 6);
    EXPECT_LT (distance (tremoloGroove, tremoloPanel), distance (tremoloGroove, juce::Colour (0xffeac020).darker (0.15f)));

    // Automation of the stereo mode repaints the choice name under the switch.
    const auto nameArea = Rect (426, e.echoStereoSwitch.choiceSwitch.getBottom() + 3, 70, 14);
    setPlain (processor, ParamIDs::echoStereo, 2.0f);
    harness->pump (30);
    EXPECT_FALSE (imagesEqual (image.getClippedImage (nameArea), harness->render().getClippedImage (nameArea)));

    // Switching the tremolo on brings its grooves up to full colour.
    setPlain (processor, ParamIDs::tremOn, 1.0f);
    harness->pump (30);
    const auto lit = harness->render().getPixelAt (470, tremoloY);
    EXPECT_LE (distance (lit, juce::Colour (0xffeac020).darker (0.15f)), 40) << lit.toDisplayString (true);
}

//==============================================================================
// Opening and closing the window many times while the engine runs leaves nothing behind.
TEST (EditorWindowLifetime, OpensAndClosesRepeatedlyWhileProcessing)
{
    TavrineAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    auto cycle = [&] (int i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<TavrineAudioProcessorEditor*> (editor.get()), nullptr);
        {
            ComponentHarness harness (*editor, 940, 560);

            // Automation while the window is open: a stop, a sync change, a module switch.
            for (const auto* id : { ParamIDs::bypass, ParamIDs::tremSync, ParamIDs::echoOn })
                setPlain (processor, id, i % 2 == 0 ? 1.0f : 0.0f);

            for (int b = 0; b < 8; ++b)
            {
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                processor.processBlock (buffer, midi);
                harness.pump (4);
            }

            // Every other window closes with the value entry open; it goes with the window.
            if (i % 2 == 0)
            {
                auto& knob = TavrineAudioProcessorEditorTestAccess (dynamic_cast<TavrineAudioProcessorEditor&> (*editor)).moduleKnobs[0];
                harness.doubleClick (harness.centreOf (knob.slider));
                harness.pump (10);
                EXPECT_NE (TavrineAudioProcessorEditorTestAccess (dynamic_cast<TavrineAudioProcessorEditor&> (*editor)).valueEditor, nullptr);
            }

            harness.render();
        }
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);

        // The closed window's timers, repaints and deferred calls find nothing to touch.
        ComponentHarness::pumpMessages (30);
        processor.processBlock (buffer, midi);
    };

    for (int i = 0; i < 3; ++i)
        cycle (i);

    const auto desktopComponents = juce::Desktop::getInstance().getNumComponents();
    const auto heapBefore = mallinfo2().uordblks;

    for (int i = 0; i < 10; ++i)
        cycle (i);

    // One editor holds several hundred kilobytes of artwork (texture, record, knob caps).
    const auto heapAfter = mallinfo2().uordblks;
    EXPECT_LT ((long long) heapAfter - (long long) heapBefore, 256 * 1024);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 0)));
}

// Far smaller than its margins, the layout clamps every size at 0 instead of going negative.
TEST_F (EditorWindow, ATinyWindowGivesNoNegativeSizes)
{
    editor->setSize (30, 20);

    for (auto* child : editor->getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0)
            << child->getName() << " " << child->getBounds().toString();

    for (const auto& area : { parts->headerArea, parts->moduleArea, parts->masterArea, parts->modules[3].bounds })
        EXPECT_TRUE (area.getWidth() >= 0.0f && area.getHeight() >= 0.0f) << area.toString();

    editor->setSize (940, 560);
    EXPECT_EQ (parts->moduleKnobs[0].slider.getBounds(), Rect (500, 76, 48, 48));
}
