/*
 * Builds the version text, one line each for the tool, libebur128 and FFmpeg, asking the libraries
 * themselves at run time.
 */
#include "ToolVersion.h"

#include "analysis/EngineVersion.h"

// The FFmpeg headers are plain C and do not declare C linkage; without this block the program
// would not link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace
{
    // FFmpeg packs a version into one integer, 8 bits each for minor and micro: 0x3C1F66 gives
    // 60.31.102.
    juce::String dotted (unsigned int version)
    {
        return juce::String (AV_VERSION_MAJOR (version)) + "." + juce::String (AV_VERSION_MINOR (version)) + "."
               + juce::String (AV_VERSION_MICRO (version));
    }
}

juce::String ToolVersion::describe()
{
    return "zevo-measure " ZEVO_MEASURE_VERSION "\n"
           "libebur128 " + EngineVersion::describe() + "\n"
           "FFmpeg " + juce::String (av_version_info()) + ": libavformat " + dotted (avformat_version())
           + ", libavcodec " + dotted (avcodec_version()) + ", libavutil " + dotted (avutil_version()) + "\n";
}
