#include "ChannelInterleaver.h"

namespace
{
    // Frame by frame with the channel count known to the compiler, which turns
    // the fixed stride into vector shuffles.
    template <int numChannels>
    void interleaveFixed (const float* const* channels, int numFrames, float* interleaved) noexcept
    {
        for (int f = 0; f < numFrames; ++f)
            for (int c = 0; c < numChannels; ++c)
                interleaved[f * numChannels + c] = channels[c][f];
    }

    void interleaveAny (const float* const* channels, int numChannels, int numFrames, float* interleaved) noexcept
    {
        for (int f = 0; f < numFrames; ++f)
            for (int c = 0; c < numChannels; ++c)
                interleaved[f * numChannels + c] = channels[c][f];
    }
}

void ChannelInterleaver::interleave (const float* const* channels, int numChannels, int numFrames, float* interleaved) noexcept
{
    // The channel counts of the layouts hosts use; any other count a file brings takes the general loop.
    switch (numChannels)
    {
        case 1:  interleaveFixed<1> (channels, numFrames, interleaved); break;
        case 2:  interleaveFixed<2> (channels, numFrames, interleaved); break;
        case 5:  interleaveFixed<5> (channels, numFrames, interleaved); break;
        case 6:  interleaveFixed<6> (channels, numFrames, interleaved); break;
        case 7:  interleaveFixed<7> (channels, numFrames, interleaved); break;
        case 8:  interleaveFixed<8> (channels, numFrames, interleaved); break;
        case 10: interleaveFixed<10> (channels, numFrames, interleaved); break;
        case 12: interleaveFixed<12> (channels, numFrames, interleaved); break;
        case 16: interleaveFixed<16> (channels, numFrames, interleaved); break;
        default: interleaveAny (channels, numChannels, numFrames, interleaved); break;
    }
}
