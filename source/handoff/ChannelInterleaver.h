#pragma once

namespace ChannelInterleaver
{
    /** Writes numFrames frames of separate channels as interleaved frames, front to back. */
    void interleave (const float* const* channels, int numChannels, int numFrames, float* interleaved) noexcept;
}
