#include "LoudnessAnalyzer.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

std::mutex engineMutex;

namespace
{
    constexpr int engineMode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                             | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;

    constexpr double minRate = 8000.0;
    constexpr double maxRate = 384000.0;
    constexpr double momentarySeconds = 0.4;
    constexpr double shortTermSeconds = 3.0;
    constexpr std::uint64_t boundariesPerStep = 10; // 10 ms boundaries in a 100 ms step

    float finiteOrNegInf (double value)
    {
        return std::isfinite (value) ? (float) value : MeterSnapshot::negativeInfinity;
    }

    float decibelsOf (double linear)
    {
        return linear > 0.0 ? finiteOrNegInf (20.0 * std::log10 (linear)) : MeterSnapshot::negativeInfinity;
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
    clearInterval();
    rangeHistogram.clear();
    pieceEnergies.clear();
    lastBoundaryFrame = 0;
    momentaryAtBoundary = MeterSnapshot::negativeInfinity;
    shortTermAtBoundary = MeterSnapshot::negativeInfinity;
    integratedBlocks = 0;
    integratedLufs = MeterSnapshot::negativeInfinity;

    if (! std::isfinite (rate) || rate < minRate || rate > maxRate || speakers.getChannelSet().isDisabled())
        return false;

    // At these rates every 10 ms piece has the same length and the engine's
    // 400 ms and 3 s windows are exactly 40 and 300 pieces: on a boundary their
    // loudness is formed from the pieces' energies instead of summing up to 3 s
    // of samples again. Elsewhere the engine is asked directly.
    usesPieceEnergies = isWholeMultipleOf100Hz (rate);
    boundaryIndex = 1;
    nextBoundaryFrame = boundaryFrame (boundaryIndex);
    engineState = ebur128_init (channels, (unsigned long) std::lround (rate), engineMode);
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

    accumulateLevels (frames, count);
    intervalFrames += (std::uint64_t) count;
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
        clearInterval();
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

    if (framesTotal >= thresholdFrame (momentarySeconds) && readMomentary (loudness))
    {
        momentaryAtBoundary = finiteOrNegInf (loudness);
        committed.maxMomentaryLufs = std::max (committed.maxMomentaryLufs, momentaryAtBoundary);
    }

    // From the pieces' energies the short-term loudness costs nothing on any
    // boundary; from the engine it is read only where the maximum needs it.
    const bool stepBoundary = boundaryIndex % boundariesPerStep == 0;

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

void LoudnessAnalyzer::accumulateLevels (const float* frames, int count)
{
    // One channel at a time into local sums, which stay in registers: every
    // sample passes here, and sums kept in the members would cost twice as much.
    for (unsigned int c = 0; c < channels; ++c)
    {
        double sum = 0.0;
        double peak = maxAbs[c];

        for (int frame = 0; frame < count; ++frame)
        {
            const double x = frames[(size_t) frame * channels + c];
            sum += x * x;
            peak = std::max (peak, std::abs (x));
        }

        sumSquares[c] += sum;
        maxAbs[c] = peak;
    }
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

void LoudnessAnalyzer::readIntegratedAndRange (MeterSnapshot& r)
{
    double loudness = 0.0;

    // The engine's integrated loudness changes only when it closes a gating
    // block, so it is asked again only then: summing its histogram on every
    // provisional reading would cost more than the audio between them.
    const auto blocks = gatingBlocksClosed();

    if (blocks != integratedBlocks && ebur128_loudness_global (engineState, &loudness) == EBUR128_SUCCESS)
    {
        integratedLufs = finiteOrNegInf (loudness);
        integratedBlocks = blocks;
    }

    r.integratedLufs = integratedLufs;

    const double range = rangeHistogram.loudnessRange();
    r.loudnessRangeLu = std::isfinite (range) ? (float) range : 0.0f;
}

std::uint64_t LoudnessAnalyzer::gatingBlocksClosed() const
{
    // The engine closes its first 400 ms block after four of its 100 ms
    // periods and one more after every further period; it rounds the period
    // to whole frames its own way.
    const auto period = ((std::uint64_t) std::lround (sampleRate) + 5) / 10;
    return framesTotal < 4 * period ? 0 : (framesTotal - 4 * period) / period + 1;
}

void LoudnessAnalyzer::readPeaksAndLevels (MeterSnapshot& r) const
{
    for (unsigned int c = 0; c < channels; ++c)
    {
        double truePeak = 0.0;

        if (ebur128_true_peak (engineState, c, &truePeak) == EBUR128_SUCCESS)
            r.truePeakMaxDbtp = std::max (r.truePeakMaxDbtp, decibelsOf (truePeak));

        if (intervalFrames > 0)
        {
            r.samplePeakDbfs[c] = decibelsOf (maxAbs[c]);
            r.rmsDbfs[c] = decibelsOf (std::sqrt (sumSquares[c] / (double) intervalFrames));
        }
    }

    for (auto c = (int) channels; c < MeterSnapshot::maxChannels; ++c)
    {
        r.samplePeakDbfs[c] = MeterSnapshot::negativeInfinity;
        r.rmsDbfs[c] = MeterSnapshot::negativeInfinity;
    }
}

void LoudnessAnalyzer::clearInterval()
{
    intervalFrames = 0;
    std::fill (std::begin (sumSquares), std::end (sumSquares), 0.0);
    std::fill (std::begin (maxAbs), std::end (maxAbs), 0.0);
}

void LoudnessAnalyzer::destroyEngineState()
{
    if (engineState != nullptr)
        ebur128_destroy (&engineState);
}
