#include "LoudnessAnalyzer.h"
#include "LoudnessUnits.h"
#include "MeasurableFormat.h"

#include <algorithm>
#include <cmath>

std::mutex engineMutex;

namespace
{
    // The engine measures the momentary and short-term loudness and the sample
    // peak. The integrated loudness and the loudness range are formed beside
    // it, from those on the 100 ms steps, and the true peak by TruePeakMeter:
    // the engine's own interpolator would cost more than all the rest.
    constexpr int engineMode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_SAMPLE_PEAK;

    constexpr double momentarySeconds = 0.4;
    constexpr double shortTermSeconds = 3.0;
    constexpr std::uint64_t boundariesPerStep = 10; // 10 ms boundaries in a 100 ms step

    float finiteOrNegInf (double value)
    {
        return std::isfinite (value) ? (float) value : MeterSnapshot::negativeInfinity;
    }

    bool isWholeMultipleOf100Hz (double rate)
    {
        return rate == std::floor (rate) && std::fmod (rate, 100.0) == 0.0;
    }
}

LoudnessAnalyzer::~LoudnessAnalyzer()
{
    release();
}

bool LoudnessAnalyzer::prepare (double rate, int channelCount)
{
    return prepare (rate, SpeakerLayout::forChannelCount (channelCount));
}

bool LoudnessAnalyzer::prepare (double rate, const SpeakerLayout& speakers)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    destroyEngineState();
    committed = MeterSnapshot::cleared();
    channels = (unsigned int) speakers.size();
    sampleRate = rate;
    framesTotal = 0;
    levels = IntervalLevels (channels);
    rangeHistogram.clear();
    integratedLoudness.clear();
    pieceEnergies.clear();
    lastBoundaryFrame = 0;
    momentaryAtBoundary = MeterSnapshot::negativeInfinity;
    shortTermAtBoundary = MeterSnapshot::negativeInfinity;

    if (! MeasurableFormat::isMeasurableRate (rate) || speakers.getChannelSet().isDisabled())
        return false;

    // At these rates every 10 ms piece has the same length and the engine's
    // 400 ms and 3 s windows are exactly 40 and 300 pieces: on a boundary their
    // loudness is formed from the pieces' energies instead of summing up to 3 s
    // of samples again. Elsewhere the engine is asked directly.
    usesPieceEnergies = isWholeMultipleOf100Hz (rate);
    boundaryIndex = 1;
    nextBoundaryFrame = boundaryFrame (boundaryIndex);
    const auto wholeRate = (unsigned long) std::lround (rate);
    truePeaks.prepare (wholeRate, (int) channels);
    engineState = ebur128_init (channels, wholeRate, engineMode);
    return engineState != nullptr && placeChannels (speakers);
}

bool LoudnessAnalyzer::placeChannels (const SpeakerLayout& speakers)
{
    for (int c = 0; c < speakers.size(); ++c)
    {
        if (ebur128_set_channel (engineState, (unsigned int) c, SpeakerLayout::engineChannelOf (speakers[c])) != EBUR128_SUCCESS)
        {
            destroyEngineState();
            return false;
        }
    }

    return true;
}

bool LoudnessAnalyzer::addFrames (const float* frames, int count)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (engineState == nullptr || count < 0 || (frames == nullptr && count > 0))
        return false;

    if (! feedEngine (frames, count))
        return false;

    truePeaks.addFrames (frames, count);
    levels.add (frames, count);
    return true;
}

void LoudnessAnalyzer::measure (MeterSnapshot& out, bool commit)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    if (engineState == nullptr)
    {
        out = MeterSnapshot::cleared();
        return;
    }

    MeterSnapshot r = committed;
    r.measuredSeconds = (double) framesTotal / sampleRate;
    r.valid = true;

    // Between boundaries a provisional reading repeats the windows of the last
    // boundary: reading them afresh would sum up to 3 s of audio again.
    if (commit || framesTotal == lastBoundaryFrame)
        readWindows (r);
    else
        repeatWindowsOfLastBoundary (r);

    readIntegratedAndRange (r);

    if (commit)
    {
        r.maxMomentaryLufs = std::max (r.momentaryLufs, r.maxMomentaryLufs);
        r.maxShortTermLufs = std::max (r.shortTermLufs, r.maxShortTermLufs);
    }

    readPeaksAndLevels (r);

    if (commit)
    {
        committed = r;
        levels.clear();
        truePeaks.startInterval();
    }

    out = r;
}

LoudnessRangeBounds LoudnessAnalyzer::getRangeBounds() const
{
    const auto percentiles = rangeHistogram.getGatedPercentiles();

    if (! percentiles)
        return {};

    return { finiteOrNegInf (percentiles->lowLufs), finiteOrNegInf (percentiles->highLufs) };
}

void LoudnessAnalyzer::release()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    destroyEngineState();
}

std::uint64_t LoudnessAnalyzer::boundaryFrame (std::uint64_t index) const
{
    return (std::uint64_t) std::llround ((double) index * sampleRate / 100.0);
}

std::uint64_t LoudnessAnalyzer::thresholdFrame (double seconds) const
{
    return (std::uint64_t) std::llround (seconds * sampleRate);
}

bool LoudnessAnalyzer::feedEngine (const float* frames, int count)
{
    // Pieces never cross a 10 ms boundary, so the maxima are sampled exactly on them.
    std::uint64_t done = 0;

    while (done < (std::uint64_t) count)
    {
        const auto piece = std::min ((std::uint64_t) count - done, nextBoundaryFrame - framesTotal);

        if (ebur128_add_frames_float (engineState, frames + done * channels, (size_t) piece) != EBUR128_SUCCESS)
            return false;

        framesTotal += piece;
        done += piece;

        if (framesTotal == nextBoundaryFrame)
        {
            lastBoundaryFrame = framesTotal;

            if (usesPieceEnergies)
                recordPieceEnergy();

            sampleWindowsAtBoundary();
            nextBoundaryFrame = boundaryFrame (++boundaryIndex);
        }
    }

    return true;
}

void LoudnessAnalyzer::recordPieceEnergy()
{
    double loudness = 0.0;

    if (ebur128_loudness_window (engineState, 10, &loudness) == EBUR128_SUCCESS)
        pieceEnergies.push (energyOfLoudness (loudness));
    else
        usesPieceEnergies = false;
}

void LoudnessAnalyzer::sampleWindowsAtBoundary()
{
    double loudness = 0.0;
    const bool stepBoundary = boundaryIndex % boundariesPerStep == 0;

    if (framesTotal >= thresholdFrame (momentarySeconds) && readMomentary (loudness))
    {
        momentaryAtBoundary = finiteOrNegInf (loudness);
        committed.maxMomentaryLufs = std::max (committed.maxMomentaryLufs, momentaryAtBoundary);

        // Every 100 ms step closes one 400 ms gating block of the integrated loudness.
        if (stepBoundary)
            integratedLoudness.addBlockEnergy (energyOfLoudness (loudness));
    }

    // From the pieces' energies the short-term loudness costs nothing on any
    // boundary; from the engine it is read only where the maximum needs it.

    if ((stepBoundary || usesPieceEnergies)
        && framesTotal >= thresholdFrame (shortTermSeconds)
        && readShortTerm (loudness))
    {
        shortTermAtBoundary = finiteOrNegInf (loudness);

        if (stepBoundary)
        {
            committed.maxShortTermLufs = std::max (committed.maxShortTermLufs, shortTermAtBoundary);

            // The engine takes a block for its own loudness range only once a second;
            // the meter's range takes the short-term energy at every 100 ms step.
            rangeHistogram.addShortTermEnergy (energyOfLoudness (loudness));
        }
    }
}

bool LoudnessAnalyzer::readMomentary (double& lufs) const
{
    if (readsPieceEnergies (TenMillisecondEnergies::momentaryPieces))
    {
        lufs = loudnessOfEnergy (pieceEnergies.momentaryMean());
        return true;
    }

    return ebur128_loudness_momentary (engineState, &lufs) == EBUR128_SUCCESS;
}

bool LoudnessAnalyzer::readShortTerm (double& lufs) const
{
    if (readsPieceEnergies (TenMillisecondEnergies::shortTermPieces))
    {
        lufs = loudnessOfEnergy (pieceEnergies.shortTermMean());
        return true;
    }

    return ebur128_loudness_shortterm (engineState, &lufs) == EBUR128_SUCCESS;
}

bool LoudnessAnalyzer::readsPieceEnergies (int windowPieces) const
{
    return usesPieceEnergies && framesTotal == lastBoundaryFrame && pieceEnergies.size() >= windowPieces;
}

void LoudnessAnalyzer::readWindows (MeterSnapshot& r) const
{
    double loudness = 0.0;

    if (r.measuredSeconds >= momentarySeconds && readMomentary (loudness))
        r.momentaryLufs = finiteOrNegInf (loudness);

    if (r.measuredSeconds >= shortTermSeconds && readShortTerm (loudness))
        r.shortTermLufs = finiteOrNegInf (loudness);
}

void LoudnessAnalyzer::repeatWindowsOfLastBoundary (MeterSnapshot& r) const
{
    // Both thresholds fall on boundaries, so a window not yet read at the last
    // boundary is not due yet.
    if (lastBoundaryFrame >= thresholdFrame (momentarySeconds))
        r.momentaryLufs = momentaryAtBoundary;

    if (lastBoundaryFrame >= thresholdFrame (shortTermSeconds))
        r.shortTermLufs = shortTermAtBoundary;
}

void LoudnessAnalyzer::readIntegratedAndRange (MeterSnapshot& r) const
{
    r.integratedLufs = finiteOrNegInf (integratedLoudness.integratedLufs());

    const double range = rangeHistogram.loudnessRange();
    r.loudnessRangeLu = std::isfinite (range) ? (float) range : 0.0f;
}

void LoudnessAnalyzer::readPeaksAndLevels (MeterSnapshot& r) const
{
    for (unsigned int c = 0; c < channels; ++c)
        r.truePeakMaxDbtp = std::max (r.truePeakMaxDbtp, decibelsOfLinear (truePeakOf (c)));

    levels.readInto (r);

    // The true peak of this interval, as the engine's rule reads it: the
    // larger of the peak between the samples and the samples' own.
    if (levels.getNumFrames() > 0)
    {
        r.intervalTruePeakDbtp = decibelsOfLinear (truePeaks.getIntervalPeak());

        for (unsigned int c = 0; c < channels; ++c)
            r.intervalTruePeakDbtp = std::max (r.intervalTruePeakDbtp, r.samplePeakDbfs[c]);
    }
}

double LoudnessAnalyzer::truePeakOf (unsigned int channel) const
{
    // As the engine reads it: the larger of the peak between the samples and the sample peak.
    double samplePeak = 0.0;

    if (ebur128_sample_peak (engineState, channel, &samplePeak) != EBUR128_SUCCESS)
        samplePeak = 0.0;

    return std::max (truePeaks.getPeak ((int) channel), samplePeak);
}

void LoudnessAnalyzer::destroyEngineState()
{
    if (engineState != nullptr)
        ebur128_destroy (&engineState);
}
