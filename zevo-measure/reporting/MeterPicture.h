#pragma once

#include "profiles/DeliveryTarget.h"
#include "measuring/MeasurementResult.h"

#include <juce_graphics/juce_graphics.h>

/** A picture of the plug-in's own window showing a measurement. */

/** The window at the given width (and the height of its fixed proportion),
    showing the readings, status and history of the measurement, and the
    target and ceiling of the delivery check when there is one. */
juce::Image renderMeterPicture (const MeasurementResult&, int width, const DeliveryTarget* = nullptr);

/** Writes the picture as a PNG file; false when the file cannot be written. */
bool writeMeterPicture (const MeasurementResult&, const juce::File&, int width, const DeliveryTarget* = nullptr);
