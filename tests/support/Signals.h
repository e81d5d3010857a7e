#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <vector>

// Small signal generators and measurements shared by the DSP tests. Tests drive a
// unit with these, let the transient settle and measure the steady state.
namespace signals
{
    inline constexpr double twoPi = 6.283185307179586;

    /** Fills every channel of the buffer with a sine, continuing from startSample. */
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                          float amplitude = 0.5f, juce::int64 startSample = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (float) std::sin (twoPi * frequency
                                                                       * (double) (startSample + i) / sampleRate));
    }

    /** A buffer holding one unit impulse at the given sample in every channel. */
    inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int at = 0, float height = 1.0f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, at, height);
        return buffer;
    }

    inline double rms (const float* data, int numSamples)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += (double) data[i] * (double) data[i];
        return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
    }

    inline double rms (const std::vector<float>& data, int start = 0, int count = -1)
    {
        if (count < 0)
            count = (int) data.size() - start;
        return rms (data.data() + start, count);
    }

    inline double peak (const std::vector<float>& data, int start = 0, int count = -1)
    {
        if (count < 0)
            count = (int) data.size() - start;
        double result = 0.0;
        for (int i = start; i < start + count; ++i)
            result = std::max (result, (double) std::abs (data[(size_t) i]));
        return result;
    }

    inline double toDecibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

    /** Index of the first sample whose magnitude exceeds the threshold, or -1. */
    inline int firstIndexAbove (const std::vector<float>& data, float threshold, int start = 0)
    {
        for (int i = start; i < (int) data.size(); ++i)
            if (std::abs (data[(size_t) i]) > threshold)
                return i;
        return -1;
    }

    /** Frequency of a periodic signal, from the mean spacing of its upward zero crossings
        (with linear interpolation between samples). */
    inline double zeroCrossingFrequency (const std::vector<float>& data, double sampleRate, int start = 0, int count = -1)
    {
        if (count < 0)
            count = (int) data.size() - start;
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = start + 1; i < start + count; ++i)
        {
            const float a = data[(size_t) i - 1], b = data[(size_t) i];
            if (a < 0.0f && b >= 0.0f)
            {
                const double t = (double) (i - 1) + (double) (-a / (b - a));
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        return crossings > 1 ? sampleRate * (crossings - 1) / (last - first) : 0.0;
    }

    /** Amplitude of the component at one frequency (a single-bin DFT over the range). */
    inline double amplitudeAt (const std::vector<float>& data, double frequency, double sampleRate,
                               int start = 0, int count = -1)
    {
        if (count < 0)
            count = (int) data.size() - start;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const double phase = twoPi * frequency * (double) i / sampleRate;
            re += data[(size_t) (start + i)] * std::cos (phase);
            im -= data[(size_t) (start + i)] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / count;
    }

    /** The data through a one-pole low-pass (about 6 dB per octave above the cutoff), e.g. to
        measure a decay in the band where a reverb's damping does not act. */
    inline std::vector<float> lowPassed (std::vector<float> data, double cutoff, double sampleRate)
    {
        const auto pole = std::exp (-twoPi * cutoff / sampleRate);
        double state = 0.0;
        for (auto& x : data)
        {
            state = x + pole * (state - x);
            x = (float) state;
        }
        return data;
    }

    /** Reverberation time of an impulse response: seconds for its energy to fall by 60 dB,
        from the slope of the backward-integrated energy between -5 dB and -25 dB. Returns
        -1 when the response never falls that far. */
    inline double decayTime60 (const std::vector<float>& response, double sampleRate, int start = 0)
    {
        std::vector<double> remaining ((size_t) ((int) response.size() - start) + 1, 0.0);
        for (int i = (int) response.size() - 1; i >= start; --i)
            remaining[(size_t) (i - start)] = remaining[(size_t) (i - start) + 1]
                                              + (double) response[(size_t) i] * (double) response[(size_t) i];

        const auto total = remaining.front();
        int at5 = -1, at25 = -1;
        for (size_t i = 0; i < remaining.size() && total > 0.0; ++i)
        {
            const auto level = 10.0 * std::log10 (std::max (remaining[i] / total, 1.0e-30));
            if (at5 < 0 && level <= -5.0)
                at5 = (int) i;
            if (level <= -25.0)
            {
                at25 = (int) i;
                break;
            }
        }
        return at5 >= 0 && at25 >= 0 ? 3.0 * (at25 - at5) / sampleRate : -1.0;
    }

    /** One channel of a buffer as a vector. */
    inline std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int ch)
    {
        return { buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples() };
    }
    /** Pearson correlation of two equally long ranges (1 = move together, -1 = opposite). */
    inline double correlation (const std::vector<float>& a, const std::vector<float>& b, int start = 0, int count = -1)
    {
        if (count < 0)
            count = (int) std::min (a.size(), b.size()) - start;
        double meanA = 0.0, meanB = 0.0;
        for (int i = start; i < start + count; ++i)
        {
            meanA += a[(size_t) i];
            meanB += b[(size_t) i];
        }
        meanA /= count;
        meanB /= count;
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = start; i < start + count; ++i)
        {
            const double da = a[(size_t) i] - meanA, db = b[(size_t) i] - meanB;
            ab += da * db;
            aa += da * da;
            bb += db * db;
        }
        return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
    }

    /** Short-time level: the rms of consecutive windows of the given length. */
    inline std::vector<float> windowedRms (const std::vector<float>& data, int window)
    {
        std::vector<float> result;
        for (int start = 0; start + window <= (int) data.size(); start += window)
            result.push_back ((float) rms (data.data() + start, window));
        return result;
    }

    /** Seeded white noise, uniform in -amplitude .. amplitude, different in each channel. */
    inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude = 0.5f, int seed = 7)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    /** True when no sample of the buffer is NaN or infinite. */
    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }
}
