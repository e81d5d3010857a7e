#include "TavrineAudioProcessor.h"
#include "PluginState.h"
#include "editor/TavrineAudioProcessorEditor.h"

#include <cmath>

namespace
{
    // Speed ratios of 33 1/3, 45 and 78 RPM relative to 33 1/3. The last is one float step
    // above the float nearest 2.34, the ratio the deck has always used.
    constexpr float recordSpeedRatios[] = { 1.0f, 1.35f, 2.3400002f };

    // A pitch shift this small is inaudible, so a reset leaves the shifter out of the path.
    constexpr float shifterThreshold = 0.0005f;

    float toSwitch (bool on) noexcept { return on ? 1.0f : 0.0f; }

    // Snapping sets the value and its target together, so no ramp is left to run; otherwise the
    // value glides over the length given to its last reset.
    template <typename Smoothed>
    void setSmoothed (Smoothed& smoothed, float value, bool snap) noexcept
    {
        if (snap)
            smoothed.setCurrentAndTargetValue (value);
        else
            smoothed.setTargetValue (value);
    }
}

//==============================================================================
TavrineAudioProcessor::TavrineAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "TAVRINE", createParameterLayout())
{
    // Looks up the value pointers and defaults once, so that processing needs no access to the
    // parameter objects. The pointers belong to apvts and stay valid as long as it does.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto id = ranged->getParameterID();
            rawParams[id.toStdString()] = apvts.getRawParameterValue (id);
            // The default is converted from 0 .. 1 to the parameter's own units, because
            // getRawParam returns it in place of a raw value, which is in those units too.
            parameterDefaults[id.toStdString()] = ranged->convertFrom0to1 (ranged->getDefaultValue());
        }
    }
}

TavrineAudioProcessor::~TavrineAudioProcessor() = default;

//==============================================================================
const juce::String TavrineAudioProcessor::getName() const
{
    return "Weylan";
}

void TavrineAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;

    const auto numOutputs = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (0, maximumExpectedSamplesPerBlock),
                                        (juce::uint32) numOutputs };

    fuzzUnit.prepare (spec);
    tremoloUnit.prepare (sampleRate);
    echoUnit.prepare (sampleRate);
    reverbUnit.prepare (sampleRate);
    wearUnit.prepare (sampleRate);
    turntableUnit.prepare (sampleRate);
    toneTiltUnit.prepare (spec);

    const auto latency = latencyOverrideForTests >= 0 ? latencyOverrideForTests : fuzzUnit.getLatencySamples();

    if (latency != getLatencySamples())
        setLatencySamples (latency);

    if (dryBuffer.getNumChannels() != numOutputs || dryBuffer.getNumSamples() != maximumExpectedSamplesPerBlock)
        dryBuffer.setSize (numOutputs, juce::jmax (0, maximumExpectedSamplesPerBlock));

    dryDelayLength = latency + 1;
    for (auto& ring : dryDelay)
        ring.assign ((size_t) dryDelayLength, 0.0f);
    dryWritePos = 0;

    lowPassFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highPassFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPassFilter.prepare (spec);
    highPassFilter.prepare (spec);

    lowPassCeiling = 0.45f * (float) sampleRate;

    const auto rampSteps = [sampleRate] (double seconds) { return (int) std::floor (seconds * sampleRate); };

    for (auto* smoothed : { &smoothFuzz, &smoothVolume, &smoothTone })
        smoothed->reset (rampSteps (0.02));

    for (auto* smoothed : { &smoothFuzzType, &smoothFuzzBlend, &smoothFuzzTone, &smoothFuzzOctave, &dryMix })
        smoothed->reset (rampSteps (0.03));

    smoothLowPass.reset (rampSteps (0.03));
    smoothHighPass.reset (rampSteps (0.03));

    setFuzzTargets (true);
    smoothTone.setCurrentAndTargetValue (getRawParam (ParamIDs::tone));
    smoothVolume.setCurrentAndTargetValue (getRawParam (ParamIDs::volume));
    smoothLowPass.setCurrentAndTargetValue (juce::jmin (lowPassCeiling, getRawParam (ParamIDs::lowPass)));
    smoothHighPass.setCurrentAndTargetValue (juce::jmin (lowPassCeiling, getRawParam (ParamIDs::highPass)));
    dryMix.setCurrentAndTargetValue (toSwitch (getRawParam (ParamIDs::bypass) > 0.5f));

    updateParameters (true);
    resetPending = true;

    // Not part of the signal path: the largest block the units can take in one go. Larger
    // host blocks are cut into pieces of this size.
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
}

void TavrineAudioProcessor::releaseResources()
{
    // Buffers stay allocated until the next prepareToPlay, so a restart never allocates.
}

//==============================================================================
void TavrineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Decaying tails and filter memories shrink towards denormal numbers, which can slow the
    // arithmetic down badly; they are flushed to zero until this object goes out of scope.
    juce::ScopedNoDenormals noDenormals;

    midiMessages.clear();
    clearUnusedOutputs (buffer);

    // Before the first prepareToPlay there are no delay rings: the input passes through.
    if (dryDelayLength <= 0)
        return;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processChunk (buffer, true);
        return;
    }

    // A block larger than announced goes through in pieces the units were prepared for.
    // The play head describes the block's start, so later pieces move the song position on.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        // Refers to the host's memory from start onwards rather than copying it, so the piece is
        // processed in place.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        // hasPpq is fresh here, because the first piece has already read the play head. At 120 BPM
        // and 48000 Hz, a piece of 480 samples lasts 0.01 s and moves the position on by 0.02
        // beats.
        if (start > 0 && hasPpq)
            ppqPosition += (double) preparedBlockSize / currentSampleRate * hostBpm / 60.0;

        processChunk (piece, start == 0);
    }
}

void TavrineAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, bool readsPlayHead)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    dryBuffer.setSize (numChannels, numSamples, false, false, true);
    delayDry (buffer.getArrayOfReadPointers(), dryBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    // Fuzz: each value ramps linearly from its start to its end over the block.
    setFuzzTargets (false);
    const auto rampOver = [numSamples] (juce::SmoothedValue<float>& smoothed)
    {
        const auto start = smoothed.getCurrentValue();
        return std::make_pair (start, smoothed.skip (numSamples));
    };

    const auto drive = rampOver (smoothFuzz);
    const auto type = rampOver (smoothFuzzType);
    const auto blend = rampOver (smoothFuzzBlend);
    const auto tone = rampOver (smoothFuzzTone);
    const auto octave = rampOver (smoothFuzzOctave);

    fuzzUnit.process (block, drive.first, drive.second, type.first, type.second, blend.first, blend.second,
                      tone.first, tone.second, octave.first, octave.second);

    if (readsPlayHead)
        readPlayHead();

    const auto reset = resetPending;
    resetPending = false;
    updateParameters (reset);

    tremoloUnit.process (buffer);
    echoUnit.process (buffer);
    reverbUnit.process (buffer);
    wearUnit.process (buffer);
    turntableUnit.process (buffer);

    // Tone: one coefficient update per block at most, with the value reached at its end.
    smoothTone.setTargetValue (getRawParam (ParamIDs::tone));
    toneTiltUnit.process (juce::dsp::ProcessContextReplacing<float> (block), smoothTone.skip (numSamples));

    // Output stage. The deck's dry path opens only once the motor has come to rest.
    smoothVolume.setTargetValue (getRawParam (ParamIDs::volume));
    dryMix.setTargetValue (toSwitch (! turntableUnit.engaged && turntableUnit.motorSpeed <= 0.0f));
    smoothLowPass.setTargetValue (juce::jmin (lowPassCeiling, getRawParam (ParamIDs::lowPass)));
    // Below about 3.3 kHz the high-pass's range reaches past Nyquist too, where its
    // coefficients would make the filter blow up; the same ceiling holds it.
    smoothHighPass.setTargetValue (juce::jmin (lowPassCeiling, getRawParam (ParamIDs::highPass)));

    runOutputStage (buffer.getArrayOfWritePointers(), dryBuffer.getArrayOfReadPointers(), numChannels, numSamples);
}

void TavrineAudioProcessor::runOutputStage (float* const* channels, const float* const* dry,
                                            int numChannels, int numSamples) noexcept
{
    const auto applyToSample = [&] (int i, float gain, float dryAmount)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto filtered = lowPassFilter.processSample (channel, highPassFilter.processSample (channel, channels[channel][i]));
            channels[channel][i] = gain * filtered * (1.0f - dryAmount) + dryAmount * dry[channel][i];
        }
    };

    const auto ramping = smoothVolume.isSmoothing() || dryMix.isSmoothing()
                      || smoothLowPass.isSmoothing() || smoothHighPass.isSmoothing();

    if (ramping)
    {
        // Every value moves: the filter coefficients (a tangent each) and the gain per sample.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = juce::Decibels::decibelsToGain (smoothVolume.getNextValue());
            const auto dryAmount = dryMix.getNextValue();

            lowPassFilter.setCutoffFrequency (smoothLowPass.getNextValue());
            highPassFilter.setCutoffFrequency (smoothHighPass.getNextValue());

            applyToSample (i, gain, dryAmount);
        }

        return;
    }

    // Settled: every sample would get the same values, so they are worked out once.
    const auto gain = juce::Decibels::decibelsToGain (smoothVolume.getTargetValue());
    const auto dryAmount = dryMix.getTargetValue();

    lowPassFilter.setCutoffFrequency (smoothLowPass.getTargetValue());
    highPassFilter.setCutoffFrequency (smoothHighPass.getTargetValue());

    for (int i = 0; i < numSamples; ++i)
        applyToSample (i, gain, dryAmount);
}

// The host's own bypass, separate from the deck's "bypass" parameter. The output stays delayed by
// the reported latency, so the host's compensation still lines up. The units are not run and hold
// their state until processing resumes.
void TavrineAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    midiMessages.clear();
    clearUnusedOutputs (buffer);

    if (dryDelayLength <= 0)
        return;

    // The same rings as the deck's dry path, so leaving the host's bypass finds them current.
    delayDry (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(),
              juce::jmin (buffer.getNumChannels(), 2), buffer.getNumSamples());
}

// Needs dryDelayLength above 0, as it is the divisor of the wrap, and no more channels than there
// are rings.
void TavrineAudioProcessor::delayDry (const float* const* input, float* const* output,
                                      int numChannels, int numSamples) noexcept
{
    // Each input sample is stored before the oldest one is read, so input and output may be
    // the same memory, and with no latency the output is the input itself.
    for (int i = 0; i < numSamples; ++i)
    {
        // The slot after the write position is the oldest. With a latency of 3 the length is 4:
        // writing slot 0 and reading slot 1 returns the sample stored 3 steps before.
        const auto readPos = (dryWritePos + 1) % dryDelayLength;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& ring = dryDelay[(size_t) channel];
            ring[(size_t) dryWritePos] = input[channel][i];
            output[channel][i] = ring[(size_t) readPos];
        }

        // Both channels share one position, so it moves once per sample frame, after the channels
        // are done.
        dryWritePos = (dryWritePos + 1) % dryDelayLength;
    }
}

void TavrineAudioProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const
{
    // Output channels without a matching input may hold leftover data. In the layouts
    // isBusesLayoutSupported accepts, the counts are equal and nothing is cleared.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());
}

void TavrineAudioProcessor::setFuzzTargets (bool snap)
{
    setSmoothed (smoothFuzz, getRawParam (ParamIDs::fuzz), snap);
    setSmoothed (smoothFuzzType, toSwitch ((int) getRawParam (ParamIDs::fuzzType) == 1), snap);
    setSmoothed (smoothFuzzBlend, getRawParam (ParamIDs::fuzzOn) > 0.5f ? getRawParam (ParamIDs::fuzzBlend) : 0.0f, snap);
    setSmoothed (smoothFuzzTone, getRawParam (ParamIDs::fuzzTone), snap);
    setSmoothed (smoothFuzzOctave, toSwitch (getRawParam (ParamIDs::fuzzOctave) > 0.5f), snap);
}

//==============================================================================
float TavrineAudioProcessor::getRawParam (const char* id) const noexcept
{
    const auto raw = rawParams.find (id);

    // Every caller names its parameter through ParamIDs, so an unknown ID is a programming
    // error; still, a release build reads 0 rather than dereferencing the map's end.
    jassert (raw != rawParams.end());

    if (raw == rawParams.end())
        return 0.0f;

    const auto value = raw->second->load (std::memory_order_relaxed);

    if (std::isfinite (value))
        return value;

    return parameterDefaults.find (id)->second;
}

// Both flags are cleared first, so any early return counts as stopped with no position. hostBpm is
// not cleared: without a new tempo the last one stays in force.
void TavrineAudioProcessor::readPlayHead()
{
    hostPlaying = false;
    hasPpq = false;

    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();

    if (! position.hasValue())
        return;

    // A tempo of 1 or less is ignored and the last one kept; others are held to 20 .. 400, so 10
    // becomes 20. This also bounds the synced echo times and tremolo rates derived from it.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0)
        hostBpm = juce::jlimit (20.0, 400.0, *bpm);

    // A non-finite song position would poison the tremolo's phase, so it counts as none.
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        ppqPosition = *ppq;
        hasPpq = true;
    }

    hostPlaying = position->getIsPlaying();
}

float TavrineAudioProcessor::echoTimeMsFor (double secondsPerBeat) const noexcept
{
    if (getRawParam (ParamIDs::echoSync) > 0.5f)
        return (float) ((double) noteDivisionToBeats (getRawParam (ParamIDs::echoDiv)) * secondsPerBeat * 1000.0);

    return getRawParam (ParamIDs::echoTime);
}

void TavrineAudioProcessor::updateParameters (bool reset)
{
    const auto secondsPerBeat = 60.0 / hostBpm;
    const auto isOn = [this] (const char* id) { return getRawParam (id) > 0.5f; };
    const auto indexOf = [this] (const char* id) { return (int) getRawParam (id); };

    // Tremolo. A synced rate follows the tempo at once; a free rate glides.
    const auto tremoloSynced = isOn (ParamIDs::tremSync);
    const auto tremoloBeats = (double) noteDivisionToBeats (getRawParam (ParamIDs::tremDiv));

    if (tremoloSynced)
        tremoloUnit.smoothRate.setCurrentAndTargetValue ((float) (1.0 / (tremoloBeats * secondsPerBeat)));
    else
        setSmoothed (tremoloUnit.smoothRate, getRawParam (ParamIDs::tremRate), reset);

    setSmoothed (tremoloUnit.smoothDepth, getRawParam (ParamIDs::tremDepth), reset);
    setSmoothed (tremoloUnit.smoothShape, toSwitch (indexOf (ParamIDs::tremShape) == 1), reset);
    setSmoothed (tremoloUnit.smoothOn, toSwitch (isOn (ParamIDs::tremOn)), reset);
    setSmoothed (tremoloUnit.smoothStereo, getRawParam (ParamIDs::tremStereo), reset);
    setSmoothed (tremoloUnit.smoothHarmonic, toSwitch (isOn (ParamIDs::tremHarmonic)), reset);

    if (tremoloSynced && hostPlaying && hasPpq)
    {
        // The audible output lags the input by the latency, so the phase is taken for the
        // song position that is heard now.
        const auto latencyBeats = (double) getLatencySamples() / currentSampleRate / secondsPerBeat;
        const auto cycles = (float) std::fmod ((ppqPosition - latencyBeats) / tremoloBeats, 1.0);
        const auto phase = cycles - std::floor (cycles);

        // A position a hair before a cycle's start rounds up to 1 in float: that is the
        // cycle's start, and the oscillator expects a phase below 1.
        tremoloUnit.lfoPhase = phase < 1.0f ? phase : 0.0f;
    }

    echoUnit.setParameters (isOn (ParamIDs::echoOn), echoTimeMsFor (secondsPerBeat), getRawParam (ParamIDs::echoRepeats),
                            getRawParam (ParamIDs::echoMix), juce::jlimit (0, 2, indexOf (ParamIDs::echoStereo)),
                            isOn (ParamIDs::echoHold), reset);

    setSmoothed (reverbUnit.preDelaySmooth, toSwitch (isOn (ParamIDs::verbPreDelay)), reset);
    setSmoothed (reverbUnit.toneSmooth, getRawParam (ParamIDs::verbTone), reset);
    setSmoothed (reverbUnit.onSmooth, toSwitch (isOn (ParamIDs::verbOn)), reset);
    setSmoothed (reverbUnit.decaySmooth, getRawParam (ParamIDs::verbDecay), reset);
    setSmoothed (reverbUnit.mixSmooth, getRawParam (ParamIDs::verbMix), reset);
    setSmoothed (reverbUnit.typeSmooth, toSwitch (indexOf (ParamIDs::verbType) == 1), reset);

    setSmoothed (wearUnit.wearAmount, getRawParam (ParamIDs::wear), reset);

    turntableUnit.engaged = ! isOn (ParamIDs::bypass);

    const auto pitchPercent = juce::jlimit (-8.0f, 8.0f, getRawParam (ParamIDs::ttPitch));
    const auto speedRatio = recordSpeedRatios[juce::jlimit (0, 2, indexOf (ParamIDs::ttRpm))];
    turntableUnit.targetRatio = (pitchPercent * 0.01f + 1.0f) * speedRatio;

    if (reset)
    {
        turntableUnit.currentRatio = turntableUnit.targetRatio;
        turntableUnit.shifterMix = toSwitch (std::abs (turntableUnit.targetRatio - 1.0f) > shifterThreshold);
        turntableUnit.motorSpeed = turntableUnit.engaged ? 1.0f : 0.0f;
        turntableUnit.brakeLag = 0;
        turntableUnit.restartFade = 0;
    }
}

//==============================================================================
double TavrineAudioProcessor::getTailLengthSeconds() const  { return 8.0; }
bool TavrineAudioProcessor::acceptsMidi() const             { return false; }
bool TavrineAudioProcessor::producesMidi() const            { return false; }
bool TavrineAudioProcessor::isMidiEffect() const            { return false; }

juce::AudioProcessorEditor* TavrineAudioProcessor::createEditor()
{
    // The caller takes ownership and deletes the editor.
    return new TavrineAudioProcessorEditor (*this);
}

bool TavrineAudioProcessor::hasEditor() const { return true; }

//==============================================================================
// The host's programs are the factory presets; list entry i is factory row i.
int TavrineAudioProcessor::getNumPrograms()
{
    return (int) PresetManager::getFactoryPresets().size();
}

int TavrineAudioProcessor::getCurrentProgram()
{
    const auto index = presetManager.currentIndex;

    // A user preset, or no valid selection, has no program number of its own, so 0 is reported:
    // the host expects an index within the program list.
    if (index >= 0 && index < (int) presetManager.entries.size() && presetManager.entries[(size_t) index].isFactory)
        return presetManager.entries[(size_t) index].factoryIndex;

    return 0;
}

void TavrineAudioProcessor::setCurrentProgram (int index)
{
    // Compared unsigned, so a negative index is out of range too.
    if ((unsigned int) index < (unsigned int) getNumPrograms())
        presetManager.loadPreset (index);
}

const juce::String TavrineAudioProcessor::getProgramName (int index)
{
    if ((unsigned int) index < (unsigned int) getNumPrograms())
        return PresetManager::getFactoryPresets()[(size_t) index].name;

    return {};
}

// The programs are the fixed factory presets, so a new name from the host is ignored.
void TavrineAudioProcessor::changeProgramName (int, const juce::String&) {}

void TavrineAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginState::write (apvts, presetManager, destData);
}

void TavrineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    PluginState::restore (apvts, presetManager, data, sizeInBytes);
}

//==============================================================================
bool TavrineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Mono to mono and stereo to stereo are accepted, mono to stereo is not. The chain works in
    // place, and processChunk handles at most two channels.
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TavrineAudioProcessor();
}
