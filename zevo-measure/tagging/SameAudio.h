#pragma once

#include "measuring/MeasurementResult.h"

/** Checks that a file holds the audio that was measured, sample for sample,
    as the tool reads it for measuring. */
class SameAudio
{
public:
    /** Empty when the audioStream-th audio stream (from 1) of the file has the
        measured audio's format and checksum; otherwise how it differs. */
    static juce::String differenceFrom (const MeasurementResult& measured, const juce::File&, int audioStream);
};
