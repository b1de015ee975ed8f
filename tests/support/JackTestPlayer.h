/*
 * Plays a stereo buffer into a JACK server through two output ports. The constructor interleaves
 * the samples, opens the client and activates it; from then on JACK calls process on its own
 * thread, while the test polls hasPlayedAll. The atomic position is the only state that changes
 * after that, and only process writes it.
 */
#pragma once

#include "JackTestServer.h"

#include <atomic>

namespace jacktest
{
    /** A client of the test that plays stereo audio from its outputs once
        both are connected, silence before and after. */
    class Player
    {
    public:
        Player (const std::string& server, const juce::AudioBuffer<float>& stereo)
            : frames (interleave (stereo)), client (openClient (server, "zevo-test-player"))
        {
            if (client == nullptr)
                return;

            left = jack_port_register (client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            right = jack_port_register (client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            /* JACK accepts a process callback only before activation, and process reads both
               ports, so they are registered first. */
            jack_set_process_callback (client, process, this);
            jack_activate (client);
        }

        ~Player()
        {
            if (client != nullptr)
                jack_client_close (client);
        }

        bool isOpen() const { return client != nullptr && left != nullptr && right != nullptr; }
        /* Turns true once the last frame is in the port buffers, which is before a listener has
           handled it; with empty audio it is true from the start. */
        bool hasPlayedAll() const { return position == frames.size() / 2; }

    private:
        static std::vector<float> interleave (const juce::AudioBuffer<float>& stereo)
        {
            std::vector<float> interleaved;
            for (int f = 0; f < stereo.getNumSamples(); ++f)
                interleaved.insert (interleaved.end(), { stereo.getSample (0, f), stereo.getSample (1, f) });
            return interleaved;
        }

        static int process (jack_nframes_t count, void* self)
        {
            auto& player = *static_cast<Player*> (self);
            auto* l = static_cast<float*> (jack_port_get_buffer (player.left, count));
            auto* r = static_cast<float*> (jack_port_get_buffer (player.right, count));
            const bool listened = jack_port_connected (player.left) > 0 && jack_port_connected (player.right) > 0;
            size_t at = player.position;

            for (jack_nframes_t i = 0; i < count; ++i)
            {
                /* A lost connection pauses playback: silence goes out and the position holds.
                   Frame 3 is read from samples 6 and 7. */
                const bool playing = listened && at < player.frames.size() / 2;
                l[i] = playing ? player.frames[2 * at] : 0.0f;
                r[i] = playing ? player.frames[2 * at + 1] : 0.0f;
                at += playing ? 1 : 0;
            }

            player.position = at;
            return 0;
        }

        const std::vector<float> frames;
        jack_client_t* client;
        jack_port_t* left = nullptr;
        jack_port_t* right = nullptr;
        std::atomic<size_t> position { 0 };
    };
}
