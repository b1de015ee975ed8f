#include "ToolVersion.h"

#include <ebur128.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace
{
    juce::String dotted (unsigned int version)
    {
        return juce::String (AV_VERSION_MAJOR (version)) + "." + juce::String (AV_VERSION_MINOR (version)) + "."
               + juce::String (AV_VERSION_MICRO (version));
    }
}

juce::String ToolVersion::describe()
{
    int major = 0, minor = 0, patch = 0;
    ebur128_get_version (&major, &minor, &patch);

    return "zevo-measure " ZEVO_MEASURE_VERSION "\n"
           "libebur128 " + juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch) + "\n"
           "FFmpeg " + juce::String (av_version_info()) + ": libavformat " + dotted (avformat_version())
           + ", libavcodec " + dotted (avcodec_version()) + ", libavutil " + dotted (avutil_version()) + "\n";
}
