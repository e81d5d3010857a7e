/*
 * Builds the plug-in's window, ties its controls to the processor's parameters, lays them out and
 * paints the panels and captions behind them. The constructor sets the controls up from the
 * binding tables, then sets the size, which runs the layout. Attachments carry values both ways,
 * and their callbacks also rebind knobs for tempo sync, dim switched-off modules and repaint
 * captions. The layout stores the cells and module bounds that painting and partial repaints read
 * later. The order of set-up matters, since the initial reports act on controls set up earlier.
 */
#include "editor/TavrineAudioProcessorEditor.h"
#include "editor/ValueEntry.h"
#include "engine/TavrineAudioProcessor.h"

#include <cmath>
#include <type_traits>

namespace
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    /** The deck widgets are built with parameter objects; every ID used exists in the layout. */
    juce::RangedAudioParameter& parameterOf (TavrineAudioProcessor& processor, const char* parameterID)
    {
        auto* parameter = processor.apvts.getParameter (parameterID);
        jassert (parameter != nullptr);
        return *parameter;
    }

    // One knob's parameter, label text and optional tooltip; with a null tooltip the constructor
    // sets none. A row's number is the knob's index, and the module table holds three rows per
    // module, so the fuzz has knobs 0 to 2 and the reverb 9 to 11.
    struct KnobBinding
    {
        const char* parameterID;
        const char* caption;
        const char* tooltip = nullptr;
    };

    // Knobs 3 and 6 start on their free-running parameters; the sync buttons' first report
    // moves them onto the note divisions when sync is on.
    const KnobBinding moduleKnobBindings[] {
        { ParamIDs::fuzz, "Fuzz" },
        { ParamIDs::fuzzTone, "Tone", "Fuzz Tone: dark and woolly to bright and fizzy (fuzz only, not the clean blend)" },
        { ParamIDs::fuzzBlend, "Blend" },
        { ParamIDs::tremRate, "Rate" },
        { ParamIDs::tremDepth, "Depth" },
        { ParamIDs::tremStereo, "Stereo", "Tremolo Stereo: 0% pulses both sides together; 100% pans left to right" },
        { ParamIDs::echoTime, "Time" },
        { ParamIDs::echoRepeats, "Repeats" },
        { ParamIDs::echoMix, "Mix" },
        { ParamIDs::verbDecay, "Decay" },
        { ParamIDs::verbTone, "Tone", "Reverb Tone: darkens or brightens the reverb tail" },
        { ParamIDs::verbMix, "Mix" },
    };

    const KnobBinding masterKnobBindings[] {
        { ParamIDs::highPass, "High Pass", "High Pass: turn up to thin out the low end (fully down = off)" },
        { ParamIDs::lowPass, "Low Pass", "Low Pass: turn down to roll off the highs (fully up = off)" },
        { ParamIDs::tone, "Tone" },
        { ParamIDs::wear, "Wear", "Ages the sound like an old record: narrower bandwidth, wow, flutter and surface crackle" },
        { ParamIDs::volume, "Volume" },
    };

    // The tooltip has a second use: setUpSelector takes its text before the first colon as the
    // knob's title, so a new tooltip should start with a short name and a colon.
    struct SelectorBinding
    {
        const char* parameterID;
        const char* caption;
        const char* tooltip;
    };

    // One row per module in module order: selectors[0] belongs to the fuzz and selectors[3] to the
    // reverb. The selectors are built with the choices Off and On, so their values are read as 0
    // or 1.
    const SelectorBinding selectorBindings[] {
        { ParamIDs::fuzzOctave, "OCTAVE",
          "Octave: rectifies the signal before the fuzz so it rings an octave up (best on single notes, high on the neck)" },
        { ParamIDs::tremHarmonic, "HARMONIC",
          "Harmonic: lows and highs pulse in opposite phase, the swirly early-60s brownface tremolo" },
        { ParamIDs::echoHold, "HOLD",
          "Hold: freezes the tape loop - what's on it keeps repeating while you play over the top" },
        { ParamIDs::verbPreDelay, "PRE",
          "Pre-delay: 80 ms gap before the reverb, keeping the dry note clear of the wash" },
    };

    struct SlideSwitchBinding
    {
        const char* parameterID;
        const char* title;
        const char* leftCaption;
        const char* rightCaption;
        const char* tooltip;
    };

    // The echo has no row here, as its three-way switch is set up apart. Index 2 is therefore the
    // reverb's switch, although the reverb is modules[3].
    const SlideSwitchBinding slideSwitchBindings[] {
        { ParamIDs::fuzzType, "TYPE", "GE", "SI", "Fuzz Type: Germanium / Silicon" },
        { ParamIDs::tremShape, "WAVE", "SINE", "SQUARE", "Tremolo Wave: Sine / Square" },
        { ParamIDs::verbType, "TANK", "SPRING", "PLATE", "Reverb Type: Spring / Plate" },
    };

    const juce::Colour fuzzColour { 0xffe0401c };
    const juce::Colour tremoloColour { 0xffeac020 };
    const juce::Colour echoColour { 0xff3fae5a };
    const juce::Colour reverbColour { 0xff3f86d8 };

    const juce::ModifierKeys altOnly { juce::ModifierKeys::altModifier };

    /** Stores the cell, where the editor paints the switch's captions and title, and puts the
        switch, 22 high, centred across the cell and 6 px above the middle of the part above the
        18 px title strip at the bottom; the captions go between the switch and the strip. */
    void placeSwitchInCell (juce::Component& switchWidget, int width, juce::Rectangle<int> cell,
                            juce::Rectangle<float>& storedCell)
    {
        storedCell = cell.toFloat();

        const auto cx = cell.getX() + cell.getWidth() / 2;
        // In a 90 px cell starting at y 64 the middle is 64 - 6 + 36 = 94, so the switch covers 83
        // to 105. The clamp keeps a cell lower than 18 px from pulling the switch further up.
        const auto cy = cell.getY() - 6 + juce::jmax (0, cell.getHeight() - 18) / 2;
        switchWidget.setBounds (cx - width / 2, cy - 11, width, 22);
    }

    /** Repaints the rectangle grown by the amount on every side, its size never below 0. */
    void repaintGrown (juce::Component& component, juce::Rectangle<int> r, int amount)
    {
        component.repaint (r.getX() - amount, r.getY() - amount,
                           juce::jmax (0, r.getWidth() + 2 * amount), juce::jmax (0, r.getHeight() + 2 * amount));
    }
}

//==============================================================================
TavrineAudioProcessorEditor::TavrineAudioProcessorEditor (TavrineAudioProcessor& p, EditorClock& clock)
    : AudioProcessorEditor (&p),
      audioProcessor (p),
      turntable (parameterOf (p, ParamIDs::bypass), p.apvts.getRawParameterValue (ParamIDs::ttRpm),
                 p.apvts.getRawParameterValue (ParamIDs::ttPitch), clock),
      statusLed (p.apvts.getRawParameterValue (ParamIDs::bypass), clock),
      presetPlaque (p.presetManager, clock),
      startStopButton (parameterOf (p, ParamIDs::bypass)),
      speedSelector (parameterOf (p, ParamIDs::ttRpm))
{
    setLookAndFeel (&lookAndFeel);

    auto setUpKnobs = [this] (auto& knobs, const auto& bindings, float labelFontHeight)
    {
        // A table and its knob array must have the same length, checked when compiling, because
        // the loop below indexes the table by the array's size.
        static_assert (std::extent_v<std::remove_reference_t<decltype (bindings)>>
                       == std::tuple_size_v<std::remove_reference_t<decltype (knobs)>>);

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            setUpKnob (knobs[i], bindings[i].parameterID, bindings[i].caption, labelFontHeight);

            if (bindings[i].tooltip != nullptr)
                knobs[i].slider.setTooltip (bindings[i].tooltip);
        }
    };

    setUpKnobs (moduleKnobs, moduleKnobBindings, 12.0f);

    for (size_t i = 0; i < selectors.size(); ++i)
        setUpSelector (selectors[i], selectorBindings[i].parameterID, selectorBindings[i].caption,
                       juce::StringArray { "Off", "On" }, selectorBindings[i].tooltip);

    for (size_t i = 0; i < slideSwitches.size(); ++i)
        slideSwitches[i].title = slideSwitchBindings[i].title;

    for (size_t i = 0; i < slideSwitches.size(); ++i)
        setUpSlideSwitch (slideSwitches[i], slideSwitchBindings[i].parameterID, slideSwitchBindings[i].tooltip,
                          slideSwitchBindings[i].leftCaption, slideSwitchBindings[i].rightCaption);

    echoStereoSwitch.title = "STEREO";
    setUpChoiceSwitch (echoStereoSwitch, ParamIDs::echoStereo, "Echo Stereo: Classic / Wide / Ping-Pong");

    // Must come after the module knobs are set up. The initial report calls tremSyncChanged at
    // once and may move knob 3 to the note division; in the other order setUpKnobs would bind it
    // back to the free rate while sync stays on. The same holds for knob 6 and the echo.
    setUpSyncButton (tremSyncControl, ParamIDs::tremSync, [this] (bool synced) { tremSyncChanged (synced); });
    setUpSyncButton (echoSyncControl, ParamIDs::echoSync, [this] (bool synced) { echoSyncChanged (synced); });

    auto knobMembers = [this] (size_t first)
    {
        std::vector<juce::Component*> members;

        for (auto i = first; i < first + 3; ++i)
        {
            members.push_back (&moduleKnobs[i].slider);
            members.push_back (&moduleKnobs[i].valueLabel);
        }

        return members;
    };

    auto fuzzMembers = knobMembers (0);
    fuzzMembers.insert (fuzzMembers.end(), { &slideSwitches[0].button, &selectors[0].knob });
    setUpModule (modules[0], ParamIDs::fuzzOn, "FUZZ", fuzzColour, std::move (fuzzMembers));

    auto tremoloMembers = knobMembers (3);
    tremoloMembers.insert (tremoloMembers.end(), { &slideSwitches[1].button, &selectors[1].knob, &tremSyncControl.button });
    setUpModule (modules[1], ParamIDs::tremOn, "TREMOLO", tremoloColour, std::move (tremoloMembers));

    auto echoMembers = knobMembers (6);
    echoMembers.insert (echoMembers.end(), { &echoStereoSwitch.choiceSwitch, &echoSyncControl.button, &selectors[2].knob });
    setUpModule (modules[2], ParamIDs::echoOn, "TAPE ECHO", echoColour, std::move (echoMembers));

    // These pointers do not own the buttons. Layout uses them to size and place the buttons, and
    // painting to end the header groove before them, so they must be set before the first layout.
    modules[1].headerExtra = &tremSyncControl.button;
    modules[2].headerExtra = &echoSyncControl.button;

    auto reverbMembers = knobMembers (9);
    reverbMembers.insert (reverbMembers.end(), { &slideSwitches[2].button, &selectors[3].knob });
    setUpModule (modules[3], ParamIDs::verbOn, "REVERB", reverbColour, std::move (reverbMembers));

    setUpKnobs (masterKnobs, masterKnobBindings, 14.0f);

    // Added last, so the status lamp and the pitch fader lie above the turntable.
    addAndMakeVisible (turntable);
    addAndMakeVisible (statusLed);
    addAndMakeVisible (presetPlaque);
    addAndMakeVisible (startStopButton);
    addAndMakeVisible (speedSelector);
    addAndMakeVisible (pitchFader);

    // The attachment gives the slider a double-click value of its own, the parameter's default, so
    // the call that sets 0 has to follow it.
    pitchAttachment = std::make_unique<SliderAttachment> (audioProcessor.apvts, ParamIDs::ttPitch, pitchFader.fader);

    // A double-click on the fader, or a click with Alt held, centres the pitch.
    pitchFader.fader.setDoubleClickReturnValue (true, 0.0, altOnly);

    // Runs resized at once, so it stays last: the layout dereferences the module switches and uses
    // the header pointers set above.
    setSize (940, 560);
}

TavrineAudioProcessorEditor::~TavrineAudioProcessorEditor()
{
    // No component may refer to the look-and-feel while the members that use it go.
    setLookAndFeel (nullptr);
}

//==============================================================================
void TavrineAudioProcessorEditor::setUpKnob (KnobControl& knob, const juce::String& parameterID,
                                             const juce::String& caption, float labelFontHeight)
{
    auto& slider = knob.slider;
    addAndMakeVisible (slider);

    slider.onMouseStateChange = [this, &knob] { refreshKnobLabel (knob); };
    slider.onDragStart = [this, &knob] { refreshKnobLabel (knob); };
    slider.onDragEnd = [this, &knob] { refreshKnobLabel (knob); };
    slider.onValueChange = [this, &knob] { refreshKnobLabel (knob); };
    slider.onDoubleClick = [this, &knob] { openValueEditor (knob); };

    auto& label = knob.valueLabel;
    label.setFont (makeFont (labelFontHeight, "Bold").withExtraKerningFactor (0.06f));
    label.setJustificationType (juce::Justification::centred);

    // Clicks on the label go to the editor beneath it.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    // Last, so that a value change caused by the binding already finds the callbacks and the label
    // ready.
    bindKnob (knob, parameterID, caption);
}

// Passes the editor's parameter tree to the free function of the same name. The leading :: is
// needed, since inside the class the plain name finds the member, which hides the free function.
void TavrineAudioProcessorEditor::bindKnob (KnobControl& knob, const juce::String& parameterID, const juce::String& caption)
{
    ::bindKnob (knob, audioProcessor.apvts, parameterID, caption);
}

void TavrineAudioProcessorEditor::refreshKnobLabel (KnobControl& knob)
{
    ::refreshKnobLabel (knob);
}

void TavrineAudioProcessorEditor::openValueEditor (KnobControl& knob)
{
    ::openValueEditor (knob, *this, valueEditor);
}

void TavrineAudioProcessorEditor::closeValueEditor()
{
    ::closeValueEditor (*this, valueEditor);
}

// Parameter and knob form a loop that ends by itself: a click calls onChange, which writes the
// parameter, and the attachment answers with setIndex, which does not report back. An unknown ID
// leaves the knob visible but unconnected.
void TavrineAudioProcessorEditor::setUpSelector (SelectorControl& control, const juce::String& parameterID,
                                                 const juce::String& caption, const juce::StringArray& choices,
                                                 const juce::String& tooltip)
{
    auto& knob = control.knob;
    knob.caption = caption;
    knob.choices = choices;
    knob.setTooltip (tooltip);
    knob.setTitle (tooltip.upToFirstOccurrenceOf (":", false, false));
    addAndMakeVisible (knob);

    auto* parameter = audioProcessor.apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    control.attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [&control] (float value) { control.knob.setIndex (juce::roundToInt (value)); });

    // The lambda holds the control by reference, so the control must not move while its knob and
    // attachment live. One change is one complete gesture, begin and end included, for the host's
    // automation.
    knob.onChange = [&control] (int index) { control.attachment->setValueAsCompleteGesture ((float) index); };
    // Creating the attachment does not call back, so without this the knob would show Off until
    // the first change.
    control.attachment->sendInitialUpdate();
}

// Puts two attachments on one parameter. The button attachment keeps the toggle state and the
// parameter equal; the position attachment tracks the same value for the captions, which the
// editor paints and the button therefore cannot repaint.
void TavrineAudioProcessorEditor::setUpSlideSwitch (SlideSwitchControl& control, const juce::String& parameterID,
                                                    const juce::String& tooltip, const juce::String& leftCaption,
                                                    const juce::String& rightCaption)
{
    control.leftCaption = leftCaption;
    control.rightCaption = rightCaption;
    control.button.setTitle (tooltip);
    control.button.setTooltip (tooltip);
    addAndMakeVisible (control.button);

    // Toggled on is choice 1, both ways.
    control.buttonAttachment = std::make_unique<ButtonAttachment> (audioProcessor.apvts, parameterID, control.button);

    auto* parameter = audioProcessor.apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    control.positionAttachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this, &control] (float value)
    {
        const auto position = juce::roundToInt (value);
        if (position == control.position)
            return;

        control.position = position;
        repaintCell (control.cell);
    });

    control.positionAttachment->sendInitialUpdate();
}

// Fills a switch whose positions are the entries of a choice parameter. Another parameter type, or
// an unknown ID, fails the cast and leaves the switch visible but without names or connection.
void TavrineAudioProcessorEditor::setUpChoiceSwitch (ChoiceSwitchControl& control, const juce::String& parameterID,
                                                     const juce::String& tooltip)
{
    auto& choiceSwitch = control.choiceSwitch;
    choiceSwitch.setTitle (tooltip);
    choiceSwitch.setTooltip (tooltip);
    addAndMakeVisible (choiceSwitch);

    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.apvts.getParameter (parameterID));
    if (parameter == nullptr)
        return;

    control.choiceNames = parameter->choices;

    // The painted choice name depends on the index, so the cell repaints in every case.
    control.attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this, &control] (float value)
    {
        control.choiceSwitch.setIndex (juce::roundToInt (value));
        repaintCell (control.cell);
    });

    choiceSwitch.onChange = [this, &control] (int index)
    {
        // The write normally comes back through the attachment above, which sets the switch's
        // index. Repainting only marks the area, so the name is read after this callback has
        // returned.
        control.attachment->setValueAsCompleteGesture ((float) index);
        repaintCell (control.cell);
    };

    control.attachment->sendInitialUpdate();
}

// Besides the button's own attachment, a second one turns the value into a bool, above 0.5 meaning
// synced, and passes it on. It owns the moved callback, so the callback lives as long as the
// attachment.
void TavrineAudioProcessorEditor::setUpSyncButton (SyncControl& control, const juce::String& parameterID,
                                                   std::function<void (bool)> syncCallback)
{
    addAndMakeVisible (control.button);
    control.buttonAttachment = std::make_unique<ButtonAttachment> (audioProcessor.apvts, parameterID, control.button);

    auto* parameter = audioProcessor.apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    control.syncAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [callback = std::move (syncCallback)] (float value) { callback (value > 0.5f); });

    control.syncAttachment->sendInitialUpdate();
}

// Order matters here: switch, colour and members are stored before the initial report, because
// that report runs setModuleEnabled, which walks the member list. A module that starts switched
// off is thus dimmed before the window first appears.
void TavrineAudioProcessorEditor::setUpModule (ModuleSection& module, const juce::String& parameterID,
                                               const juce::String& name, juce::Colour colour,
                                               std::vector<juce::Component*> members)
{
    module.moduleSwitch = std::make_unique<ModuleSwitch> (name, colour);
    module.colour = colour;
    module.members = std::move (members);

    addAndMakeVisible (*module.moduleSwitch);
    module.buttonAttachment = std::make_unique<ButtonAttachment> (audioProcessor.apvts, parameterID, *module.moduleSwitch);

    auto* parameter = audioProcessor.apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    module.enableAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this, &module] (float value) { setModuleEnabled (module, value); });

    module.enableAttachment->sendInitialUpdate();
}

//==============================================================================
// The sync parameter is the only path to these: the button, the host, a preset or restored
// state all arrive here. Each call rebinds, also to the parameter the knob already has.
void TavrineAudioProcessorEditor::tremSyncChanged (bool synced)
{
    // Only the binding changes. Slider and label stay the same objects, so their callbacks, their
    // place and their entries in the tremolo's member list remain valid in both modes.
    if (synced)
        bindKnob (moduleKnobs[3], ParamIDs::tremDiv, "Note");
    else
        bindKnob (moduleKnobs[3], ParamIDs::tremRate, "Rate");
}

void TavrineAudioProcessorEditor::echoSyncChanged (bool synced)
{
    if (synced)
        bindKnob (moduleKnobs[6], ParamIDs::echoDiv, "Note");
    else
        bindKnob (moduleKnobs[6], ParamIDs::echoTime, "Time");
}

// Shows a module as on or off without touching the parameters of its controls. Knobs carry a
// dimmed flag, while switches and selectors become 60% opaque, an alpha that the caption painting
// reads again.
void TavrineAudioProcessorEditor::setModuleEnabled (ModuleSection& module, float value)
{
    module.enabled = value > 0.5f;
    const auto dimmed = ! module.enabled;

    // The knob, if any, whose slider or label the component is.
    auto findKnob = [this] (juce::Component* c) -> KnobControl*
    {
        // Pointer identity decides, so the slider and the label of a knob both lead to the same
        // KnobControl; other components give null and take the alpha path below.
        for (auto& knob : moduleKnobs)
            if (c == &knob.slider || c == &knob.valueLabel)
                return &knob;

        for (auto& knob : masterKnobs)
            if (c == &knob.slider || c == &knob.valueLabel)
                return &knob;

        return nullptr;
    };

    for (auto* c : module.members)
    {
        if (auto* knob = findKnob (c))
        {
            // A label follows its knob's refresh.
            if (c != &knob->slider)
                continue;

            // The state is kept twice: in the knob for the editor's side, and as a property that
            // drawing code can read from the slider alone. Setting a property does not repaint,
            // hence the explicit call.
            knob->dimmed = dimmed;
            knob->slider.getProperties().set ("dimmed", dimmed);
            knob->slider.repaint();
            refreshKnobLabel (*knob);
        }
        else
        {
            // Dimmed, never disabled: everything in a switched-off module stays operable.
            c->setAlpha (module.enabled ? 1.0f : 0.6f);
        }
    }

    // The module's grooves and switch captions are painted by the editor and follow too.
    repaintGrown (*this, module.bounds.toNearestInt(), 2);
}

void TavrineAudioProcessorEditor::repaintCell (juce::Rectangle<float> cell)
{
    repaintGrown (*this, cell.toNearestInt(), 4);
}

//==============================================================================
void TavrineAudioProcessorEditor::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // The three areas: header (logo) at the top left, module column, master column.
    const auto cw = juce::jmax (W - 48.0f, 0.0f);
    const auto ch = juce::jmax (H - 48.0f, 0.0f);

    // Width is handed out from the right: master column, gap, module column, gap. The left part
    // gets what remains, so a narrower window shrinks the deck first. At the initial 940 by 560
    // that is 892 - 150 - 16 - 336 - 18 = 372, which puts the module column at x 414 and the
    // master column at x 766.
    const auto mw = juce::jmin (cw, 150.0f);
    const auto hc = juce::jmax (0.0f, juce::jmax (0.0f, ch - 2.0f) - 2.0f);
    const auto g1 = juce::jmin (cw - mw, 16.0f);
    const auto r1 = cw - mw - g1;
    const auto mod = juce::jmin (r1, 336.0f);
    const auto g2 = juce::jmin (r1 - mod, 18.0f);
    const auto wl = r1 - mod - g2;
    const auto hh = juce::jmin (ch, 54.0f);

    masterArea = { 24.0f + cw - mw, 26.0f, mw, hc };
    moduleArea = { 24.0f + r1 - mod, 26.0f, mod, hc };
    headerArea = { 24.0f, 28.0f, wl, juce::jmax (0.0f, hh - 4.0f) };

    // The deck. The turntable reaches past the left column on both sides and below it.
    const auto g3 = juce::jmin (ch - hh, 22.0f);
    // Starts 12 px left of the header and is 24 px wider than the left part: at the initial size
    // 396 by 444, at x 12 and y 100.
    turntable.setBounds (12, juce::roundToInt (24.0f + hh + g3), juce::roundToInt (juce::jmax (0.0f, wl + 24.0f)),
                         juce::roundToInt (juce::jmax (0.0f, juce::jmax (0.0f, ch - hh - g3 - 4.0f) + 12.0f)));

    // After the turntable, whose pivot this same layout has just moved.
    const auto lampX = (int) ((float) turntable.getX() + turntable.armPivot.x - 40.0f);
    const auto lampY = (int) ((float) turntable.getY() + turntable.armPivot.y);
    statusLed.setBounds (lampX - 6, lampY - 6, 13, 13);

    presetPlaque.setBounds (juce::roundToInt (headerArea.getX() + 2.0f),
                            juce::roundToInt (headerArea.getY() + headerArea.getHeight() + 26.0f), 214, 50);

    const auto plaque = presetPlaque.getBounds();
    const auto buttonY = plaque.getBottom() + 12;
    const auto startWidth = juce::jmin (plaque.getWidth(), 100);
    const auto rest = plaque.getWidth() - startWidth;
    const auto gap = juce::jmin (rest, 14);
    startStopButton.setBounds (plaque.getX(), buttonY, startWidth, 28);
    speedSelector.setBounds (plaque.getX() + startWidth + gap, buttonY, rest - gap, 28);

    const auto deck = turntable.getBounds();
    // Anchored to the turntable's lower right corner, so it follows when the deck grows: with the
    // deck at 12, 100 and 396 by 444 in size, the fader starts at 334, 346.
    pitchFader.setBounds (deck.getX() + juce::jmax (0, deck.getWidth() - 24) - 50,
                          deck.getY() + juce::jmax (0, deck.getHeight() - 12) - 186, 62, 182);

    // The module column, four rows of five weighted cells.
    juce::Rectangle<float> freeModuleArea (moduleArea.getX() + 12.0f, moduleArea.getY() + 10.0f,
                                           juce::jmax (0.0f, moduleArea.getWidth() - 24.0f),
                                           juce::jmax (0.0f, moduleArea.getHeight() - 20.0f));
    // The height is split once, before any row is taken: 488 / 4 = 122. Taking a quarter of the
    // remaining area per row would make the rows smaller one after another.
    const auto rowHeight = freeModuleArea.getHeight() * 0.25f;

    // The place functions only return a weight and a deferred action; layoutModule runs the action
    // once the cell is known. The list order is the order from left to right, and the four calls
    // must run in module order because each takes its row off the top of freeModuleArea.
    layoutModule (modules[0], { placeSlideSwitch (slideSwitches[0]), placeModuleKnob (moduleKnobs[0]),
                                placeModuleKnob (moduleKnobs[1]), placeModuleKnob (moduleKnobs[2]),
                                placeSelector (selectors[0]) },
                  freeModuleArea, rowHeight);
    layoutModule (modules[1], { placeSlideSwitch (slideSwitches[1]), placeModuleKnob (moduleKnobs[3]),
                                placeModuleKnob (moduleKnobs[4]), placeModuleKnob (moduleKnobs[5]),
                                placeSelector (selectors[1]) },
                  freeModuleArea, rowHeight);
    layoutModule (modules[2], { placeChoiceSwitch (echoStereoSwitch), placeModuleKnob (moduleKnobs[6]),
                                placeModuleKnob (moduleKnobs[7]), placeModuleKnob (moduleKnobs[8]),
                                placeSelector (selectors[2]) },
                  freeModuleArea, rowHeight);
    layoutModule (modules[3], { placeSlideSwitch (slideSwitches[2]), placeModuleKnob (moduleKnobs[9]),
                                placeModuleKnob (moduleKnobs[10]), placeModuleKnob (moduleKnobs[11]),
                                placeSelector (selectors[3]) },
                  freeModuleArea, rowHeight);

    // The master column: a title strip, then five equal rows.
    const auto m = masterArea.toNearestInt();
    juce::Rectangle<int> freeMasterArea (m.getX() + 10, m.getY() + 22, juce::jmax (0, m.getWidth() - 20),
                                         juce::jmax (0, m.getHeight() - 44));
    freeMasterArea.removeFromTop (juce::jmin (freeMasterArea.getHeight(), 22));
    // Integer division: 442 / 5 gives rows of 88 and leaves 2 px free at the bottom.
    const auto masterRowHeight = freeMasterArea.getHeight() / 5;

    for (auto& knob : masterKnobs)
        placeMasterKnob (knob, freeMasterArea, masterRowHeight);
}

// Lays out one module row: a header with the module switch and optional sync button on top, then
// the items side by side in proportion to their weights. It takes the row from freeModuleArea, so
// a call also moves the start of the next module.
void TavrineAudioProcessorEditor::layoutModule (ModuleSection& module, const std::vector<LayoutItem>& items,
                                                juce::Rectangle<float>& freeModuleArea, float rowHeight)
{
    // The full row is kept, before the 4 px inset below, for separators, grooves and partial
    // repaints.
    module.bounds = freeModuleArea.removeFromTop (juce::jmin (freeModuleArea.getHeight(), rowHeight));

    const auto row = module.bounds.toNearestInt();
    juce::Rectangle<int> r (row.getX(), row.getY() + 4, juce::jmax (0, row.getWidth()), juce::jmax (0, row.getHeight() - 8));

    const auto hs = juce::jmin (24, r.getHeight());
    const auto header = r.removeFromTop (hs);

    auto& moduleSwitch = *module.moduleSwitch;
    // The width follows the label, so the name must be set before layout. The switch is centred in
    // the header and stays 20 px high, even in a header cut below 24 px.
    const auto sw = (int) std::ceil (getStringWidth (ModuleSwitch::getLabelFont(), moduleSwitch.getName()) + 22.0f + 4.0f);
    moduleSwitch.setBounds (header.getX() + (header.getWidth() - sw) / 2, header.getY() + (hs - 20) / 2, sw, 20);

    if (module.headerExtra != nullptr)
    {
        const auto* syncButton = dynamic_cast<SyncButton*> (module.headerExtra);
        const auto pw = syncButton != nullptr ? syncButton->getPreferredWidth() : module.headerExtra->getWidth();
        const auto trimmed = juce::jmax (0, header.getWidth() - 14);
        const auto slice = juce::jmin (trimmed, pw);
        // The button ends 14 px inside the row's right edge: in a row from 426 to 738 it ends at
        // 724. When it is wider than its slice, the negative offset centres the overhang on the
        // slice.
        module.headerExtra->setBounds (header.getX() + trimmed - slice + (slice - pw) / 2, header.getY() + (hs - 16) / 2,
                                       pw, 16);
    }

    // Cell edges are computed in float and rounded one by one, so rounding never accumulates.
    auto sum = 0.0f;
    for (const auto& item : items)
        sum += item.weight;

    auto e0 = (float) r.getX();
    for (const auto& item : items)
    {
        // The weights add up to 310. In a 312 px row from x 426 the edges 496.45, 552.81, 609.17,
        // 665.54 and 738 round to 496, 553, 609, 666 and 738, so neighbours share an edge and the
        // cells fill the row exactly.
        const auto e1 = ((float) r.getWidth() * item.weight) / sum + e0;
        item.place ({ juce::roundToInt (e0), r.getY(), juce::roundToInt (e1) - juce::roundToInt (e0), r.getHeight() });
        e0 = e1;
    }
}

// Takes the next row off the top of freeMasterArea, so calls must come in display order. The label
// has priority: it gets up to 18 px at the bottom, and the slider the largest square up to 74 px
// in the space above it. An 88 px row gives a 70 px knob.
void TavrineAudioProcessorEditor::placeMasterKnob (KnobControl& knob, juce::Rectangle<int>& freeMasterArea, int rowHeight)
{
    const auto row = freeMasterArea.removeFromTop (juce::jmin (freeMasterArea.getHeight(), rowHeight));
    const auto e = row.getHeight();
    const auto lh = juce::jmin (e, 18);
    knob.valueLabel.setBounds (row.getX(), row.getY() + e - lh, row.getWidth(), lh);

    // Limited by the row height only, not by the column's width.
    const auto e2 = e - lh;
    const auto s = juce::jmin (e2, 74);
    knob.slider.setBounds (row.getX() + (row.getWidth() - s) / 2, row.getY() + (e2 - s) / 2, s, s);
}

// The weight of 70 is shared with placeChoiceSwitch, so the columns of all four modules line up
// although the echo's switch is wider.
TavrineAudioProcessorEditor::LayoutItem TavrineAudioProcessorEditor::placeSlideSwitch (SlideSwitchControl& control)
{
    return { 70.0f, [&control] (juce::Rectangle<int> cell) { placeSwitchInCell (control.button, 46, cell, control.cell); } };
}

TavrineAudioProcessorEditor::LayoutItem TavrineAudioProcessorEditor::placeChoiceSwitch (ChoiceSwitchControl& control)
{
    return { 70.0f, [&control] (juce::Rectangle<int> cell) { placeSwitchInCell (control.choiceSwitch, 54, cell, control.cell); } };
}

TavrineAudioProcessorEditor::LayoutItem TavrineAudioProcessorEditor::placeModuleKnob (KnobControl& knob)
{
    return { 56.0f, [&knob] (juce::Rectangle<int> cell)
    {
        const auto lh = juce::jmin (cell.getHeight(), 18);
        knob.valueLabel.setBounds (cell.getX(), cell.getBottom() - lh, cell.getWidth(), lh);

        const auto e = cell.getHeight() - lh;
        // Here the cell's width limits the square too: a cell 57 wide and 90 high leaves 72 px
        // above the label, and the 48 px cap decides.
        const auto s = juce::jmin (cell.getWidth(), juce::jmin (e, 48));
        knob.slider.setBounds (cell.getX() + (cell.getWidth() - s) / 2, cell.getY() + (e - s) / 2, s, s);
    } };
}

TavrineAudioProcessorEditor::LayoutItem TavrineAudioProcessorEditor::placeSelector (SelectorControl& control)
{
    // Gets the whole cell because the selector draws its own caption strip; the strip's default
    // height of 18 px matches the label strips of the knobs beside it.
    return { 72.0f, [&control] (juce::Rectangle<int> cell) { control.knob.setBounds (cell); } };
}

//==============================================================================
void TavrineAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Cream background with a diagonal sheen.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7f4ec), 0.0f, 0.0f, juce::Colour (0xffe6e0d2), 0.0f, h, false));
    g.fillAll();

    // Transparent at both ends and about 35% white in the middle, so the sheen is a soft band
    // lying across the slanted line between the two points.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha ((juce::uint8) 0x00), 0.1f * w, 0.0f,
                                juce::Colours::white.withAlpha ((juce::uint8) 0x00), 0.45f * w, h, false);
    sheen.addColour (0.5, juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    g.setGradientFill (sheen);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    // Steel bezel around the window, and a thin outline inside it.
    juce::Path bezel;
    bezel.addRoundedRectangle (7.0f, 7.0f, juce::jmax (0.0f, w - 14.0f), juce::jmax (0.0f, h - 14.0f), 6.0f);
    g.setGradientFill (makeSteelGradient (bezel.getBounds()));
    g.strokePath (bezel, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0x999a958a));
    g.drawRoundedRectangle (9.5f, 9.5f, juce::jmax (0.0f, w - 19.0f), juce::jmax (0.0f, h - 19.0f), 5.0f, 1.0f);

    paintLogo (g);
    paintModules (g);
    paintMasterPanel (g);
}

void TavrineAudioProcessorEditor::paintLogo (juce::Graphics& g)
{
    const auto x = headerArea.getX(), y = headerArea.getY();
    const auto hw = headerArea.getWidth(), hh = headerArea.getHeight();

    // The icon: a grey square with three square-wave stripes in the module colours.
    const auto s = juce::jmin (hw, hh);
    // At the initial size the header is 50 high, so the icon is 46 by 46. Only its width gives way
    // in a header narrower than it is high.
    const juce::Rectangle<float> icon (x + 2.0f, y + 2.0f, juce::jmax (0.0f, s - 4.0f), juce::jmax (0.0f, hh - 4.0f));
    g.setColour (juce::Colour (0xffa9a9a6));
    g.fillRect (icon);
    g.setColour (juce::Colour (0xff6e6e6c));
    g.drawRect (icon, 1.0f);

    const auto inner = icon.reduced (0.16f * icon.getWidth(), 0.14f * icon.getHeight());
    const auto pitch = inner.getHeight() / 3.0f;
    const auto q = inner.getWidth() / 4.0f;
    const juce::Colour stripeColours[] { juce::Colour (0xffd8401f), juce::Colour (0xffe8c020), juce::Colour (0xff4a8ad0) };

    for (int i = 0; i < 3; ++i)
    {
        const auto band = juce::Rectangle<float> (inner.getX(), inner.getY() + (float) i * pitch, inner.getWidth(), pitch)
                              .reduced (0.0f, 0.18f * pitch);

        juce::Path stripe;
        stripe.startNewSubPath (inner.getX(), band.getBottom());

        // Four quarter-width steps, high for even j and low for odd, make two pulses. Two points
        // per step give the vertical flanks: a step starts at the x where the last one ended, but
        // at the other level.
        for (int j = 0; j < 4; ++j)
        {
            const auto level = (j % 2 == 0) ? band.getY() : band.getBottom();
            stripe.lineTo (inner.getX() + (float) j * q, level);
            stripe.lineTo (inner.getX() + (float) (j + 1) * q, level);
        }

        stripe.lineTo (inner.getX() + 4.0f * q, band.getBottom());

        g.setColour (stripeColours[i]);
        g.strokePath (stripe, juce::PathStrokeType (2.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
    }

    // The words, used up from the left of the rest of the header.
    juce::Rectangle<float> text (x + s, y, hw - s, hh);
    // The removeFromLeft calls shorten the free text area one after another, so they must stay in
    // reading order. The amounts are limited to the width left, and in a narrow header the later
    // words get less room or none.
    text.removeFromLeft (juce::jmin (text.getWidth(), 14.0f));

    const auto logoFont = makeFontWithOptions ("Georgia", "Bold Italic", 38.0f);
    const auto logoSlot = text.removeFromLeft (juce::jmin (text.getWidth(), getStringWidth (logoFont, "weylan") + 8.0f));
    drawEngravedText (g, "weylan", logoFont, logoSlot, juce::Justification::centredLeft,
                      juce::Colour (0xff5a5a5a), juce::Colour (0xff1a1a1a), juce::Colour (0xff4a4a4a));

    text.removeFromLeft (juce::jmin (text.getWidth(), 10.0f));

    const auto tagTop = y + 0.12f * hh;
    juce::Rectangle<float> tagRow (text.getX(), tagTop, text.getWidth(), juce::jmax (0.0f, (y + hh) - tagTop));

    const auto sixtiesFont = makeFont (15.5f, "Medium").withExtraKerningFactor (0.06f);
    g.setFont (sixtiesFont);
    g.setColour (juce::Colour (0xff8a8a86));
    // The trailing space is measured with the word and so makes the gap before the second one,
    // which gets what is left of tagRow.
    g.drawText ("SIXTIES ", tagRow.removeFromLeft (juce::jmin (tagRow.getWidth(), getStringWidth (sixtiesFont, "SIXTIES ") + 2.0f)),
                juce::Justification::centredLeft, false);

    g.setFont (makeFont (15.5f, "Bold").withExtraKerningFactor (0.06f));
    g.setColour (juce::Colour (0xff1c1c1c));
    g.drawText ("SOUND", tagRow, juce::Justification::centredLeft, false);
}

// Builds a panel from back to front: offset shadow, then texture, tint and wash inside a rounded
// clip, then outlines and corner screws. The module and master columns both use it, so a change
// here shows in both.
void TavrineAudioProcessorEditor::paintPanel (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::Path panel;
    panel.addRoundedRectangle (r, 7.0f);

    g.setColour (juce::Colour (0x383a2a10));
    g.fillRoundedRectangle (x + 1.5f, y + 2.5f, w, h, 7.0f);

    {
        // The saved state ends with this block, so the outlines are drawn without the clip;
        // otherwise the outer half of the panel's edge would be cut off. Full opacity is set
        // before the image because drawImage uses the current opacity, here still that of the
        // shadow's colour.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (panel);

        // The texture covers the whole panel; the clip cuts off its overhang.
        g.setOpacity (1.0f);
        if (lookAndFeel.metalTexture.isValid())
            g.drawImage (lookAndFeel.metalTexture, r, juce::RectanglePlacement::fillDestination);

        g.setColour (juce::Colour (0x2920242a));
        g.fillRect (r);

        juce::ColourGradient wash (juce::Colours::white.withAlpha ((juce::uint8) 0x38), 0.0f, y,
                                   juce::Colours::black.withAlpha ((juce::uint8) 0x24), 0.0f, y + h, false);
        // Transparent at 45% of the height, so the wash lightens the part above and darkens the
        // part below.
        wash.addColour (0.45, juce::Colour (0x00ffffff));
        g.setGradientFill (wash);
        g.fillRect (r);
    }

    g.setColour (juce::Colour (0xff2a2a2a));
    g.strokePath (panel, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (x + 1.5f, y + 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), 6.0f, 0.8f);

    const auto right = x + 13.0f + juce::jmax (0.0f, w - 26.0f);
    const auto bottom = y + 13.0f + juce::jmax (0.0f, h - 26.0f);
    drawScrew (g, { x + 13.0f, y + 13.0f }, 5.5f, 0.3f);
    drawScrew (g, { right, y + 13.0f }, 5.5f, 1.1f);
    drawScrew (g, { x + 13.0f, bottom }, 5.5f, 0.7f);
    drawScrew (g, { right, bottom }, 5.5f, 0.1f);
}

void TavrineAudioProcessorEditor::paintModules (juce::Graphics& g)
{
    paintPanel (g, moduleArea);

    // Engraved separators above every module but the first.
    const auto x0 = moduleArea.getX() + 22.0f;
    const auto x1 = moduleArea.getRight() - 22.0f;

    for (size_t m = 1; m < modules.size(); ++m)
    {
        if (x1 <= x0)
            break;

        // For module 1 the bounds start at y 158: 158 - 0.5 = 157.5, cut to 157. The dark line
        // fills that whole pixel row and the light one the row below, so both stay sharp.
        const auto yl = (float) (int) (std::round (modules[m].bounds.getY()) - 0.5f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x52));
        g.fillRect (juce::Rectangle<float> (x0, yl, x1 - x0, 1.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.fillRect (juce::Rectangle<float> (x0, yl + 1.0f, x1 - x0, 1.0f));
    }

    // Header grooves left and right of each module switch, fainter while the module is off.
    for (const auto& module : modules)
    {
        const auto switchBounds = module.moduleSwitch->getBounds().toFloat();
        const auto yc = switchBounds.getY() + switchBounds.getHeight() * 0.5f;
        const auto grooveColour = module.colour.darker (0.15f).withAlpha (module.enabled ? 0.9f : 0.3f);

        // Draws a groove between two x positions, with a light copy 1 px under the coloured one.
        // Under 8 px nothing is drawn, which also covers a reversed pair when a long name leaves
        // no room.
        auto drawGroove = [&] (float from, float to)
        {
            const auto length = to - from;
            if (length < 8.0f)
                return;

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
            g.fillRoundedRectangle (from, yc, length, 2.5f, 1.2f);
            g.setColour (grooveColour);
            g.fillRoundedRectangle (from, yc - 1.0f, length, 2.5f, 1.2f);
        };

        drawGroove (module.bounds.getX() + 30.0f, switchBounds.getX() - 10.0f);
        drawGroove (switchBounds.getRight() + 8.0f,
                    module.headerExtra != nullptr ? (float) module.headerExtra->getX() - 10.0f
                                                  : module.bounds.getRight() - 30.0f);
    }

    for (auto& control : slideSwitches)
        paintSlideSwitchCaptions (g, control);

    paintChoiceSwitchCaptions (g, echoStereoSwitch);
}

void TavrineAudioProcessorEditor::paintMasterPanel (juce::Graphics& g)
{
    paintPanel (g, masterArea);

    g.setFont (ModuleSwitch::getLabelFont());

    // A white copy 1 px lower reads as an engraved highlight.
    const auto x = masterArea.getX(), y = masterArea.getY(), w = masterArea.getWidth();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    g.drawText ("MASTER", juce::Rectangle<float> (x, y + 11.0f, w, 30.0f), juce::Justification::centred, false);
    g.setColour (inkColour);
    g.drawText ("MASTER", juce::Rectangle<float> (x, y + 10.0f, w, 30.0f), juce::Justification::centred, false);
}

// Paints the two position names and the title around a slide switch. The names share a row that
// reaches 7 px past the cell on either side, split in the middle: for a cell from 426 to 496 the
// left box covers 419 to 459 and the right one 463 to 503.
void TavrineAudioProcessorEditor::paintSlideSwitchCaptions (juce::Graphics& g, SlideSwitchControl& c)
{
    const auto switchBounds = c.button.getBounds().toFloat();
    // These captions belong to the editor, so the button's alpha does not reach them by itself; it
    // is read here to dim them alike.
    const auto alpha = c.button.getAlpha();
    const auto& cell = c.cell;

    const auto x0 = cell.getX() - 7.0f;
    const auto rowWidth = cell.getWidth() + 14.0f;
    const auto half = rowWidth * 0.5f;
    const auto yr = switchBounds.getBottom() + 3.0f;

    g.setFont (makeFont (9.5f, "Bold").withExtraKerningFactor (0.02f));
    const auto inactive = inkColour.withAlpha ((juce::uint8) 0x61);

    // Multiplying keeps both effects: the inactive name at 38% in a switched-off module ends near
    // 23%.
    g.setColour ((c.position == 0 ? inkColour : inactive).withMultipliedAlpha (alpha));
    g.drawFittedText (c.leftCaption, { juce::roundToInt (x0), juce::roundToInt (yr), juce::roundToInt (juce::jmax (0.0f, half - 2.0f)), 14 },
                      juce::Justification::centredRight, 1, 0.6f);

    const auto rightX = x0 + half + 2.0f;
    g.setColour ((c.position == 1 ? inkColour : inactive).withMultipliedAlpha (alpha));
    g.drawFittedText (c.rightCaption, { juce::roundToInt (rightX), juce::roundToInt (yr),
                                        juce::roundToInt (juce::jmax (0.0f, x0 + rowWidth - rightX)), 14 },
                      juce::Justification::centredLeft, 1, 0.6f);

    g.setFont (makeFont (12.0f, "Bold").withExtraKerningFactor (0.06f));
    g.setColour (inkColour.withMultipliedAlpha (alpha));
    g.drawFittedText (c.title, { juce::roundToInt (cell.getX()), juce::roundToInt (cell.getBottom() - 18.0f), juce::roundToInt (cell.getWidth()), 18 },
                      juce::Justification::centred, 1, 0.8f);
}

void TavrineAudioProcessorEditor::paintChoiceSwitchCaptions (juce::Graphics& g, ChoiceSwitchControl& c)
{
    const auto switchBounds = c.choiceSwitch.getBounds().toFloat();
    const auto& cell = c.cell;

    // An index outside the list gives an empty text.
    const auto text = c.choiceNames[c.choiceSwitch.getIndex()].toUpperCase();
    const auto colour = inkColour.withMultipliedAlpha (c.choiceSwitch.getAlpha());

    g.setFont (makeFont (10.0f, "Bold").withExtraKerningFactor (0.03f));
    g.setColour (colour);
    g.drawFittedText (text, { juce::roundToInt (cell.getX()), juce::roundToInt (switchBounds.getBottom() + 3.0f), juce::roundToInt (cell.getWidth()), 14 },
                      juce::Justification::centred, 1, 0.8f);

    // The colour set for the name stays in force for the title; only the font changes.
    g.setFont (makeFont (12.0f, "Bold").withExtraKerningFactor (0.06f));
    g.drawFittedText (c.title, { juce::roundToInt (cell.getX()), juce::roundToInt (cell.getBottom() - 18.0f), juce::roundToInt (cell.getWidth()), 18 },
                      juce::Justification::centred, 1, 0.8f);
}
