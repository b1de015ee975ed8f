#include "MeterPicture.h"

#include "editor/LoudnessEditor.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <algorithm>

namespace
{
    constexpr int pictureBlockSize = 512;

    /** Gives a processor that never ran the readings, status and history the measurement ended with. */
    void restoreMeasurement (ZEVOLoudnessProcessor& processor, const MeasurementResult& result)
    {
        if (! SpeakerLayout::forChannelCount (result.channels).isEmpty())
            processor.setPlayConfigDetails (result.channels, result.channels, result.sampleRate, pictureBlockSize);

        processor.setSnapshot (result.snapshot);
        processor.droppedFrames = result.droppedFrames;
        processor.invalidSamples = result.invalidSamples;
        processor.analysisFailed = result.analysisFailed;

        const auto count = result.history.size();
        const auto kept = std::min (count, (size_t) ZEVOLoudnessProcessor::historyLength);

        for (auto k = count - kept; k < count; ++k)
        {
            const auto index = k % (size_t) ZEVOLoudnessProcessor::historyLength;
            processor.momentaryHistory[index] = result.history[k].momentaryLufs;
            processor.shortTermHistory[index] = result.history[k].shortTermLufs;
        }

        processor.historyCount = (std::uint64_t) count;
    }
}

juce::Image renderMeterPicture (const MeasurementResult& result, int width, const DeliveryTarget* delivery)
{
    ZEVOLoudnessProcessor processor;
    restoreMeasurement (processor, result);

    if (delivery != nullptr)
    {
        processor.target = delivery->targetLufs;
        processor.peakLimit = delivery->ceilingDbtp;
    }

    processor.editorWidth = width;

    LoudnessEditor editor (processor);
    editor.setSize (width, juce::roundToInt (width * (double) LoudnessEditor::designHeight / (double) LoudnessEditor::designWidth));
    return editor.createComponentSnapshot (editor.getLocalBounds());
}

bool writeMeterPicture (const MeasurementResult& result, const juce::File& file, int width, const DeliveryTarget* delivery)
{
    const auto picture = renderMeterPicture (result, width, delivery);

    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream);
}
