/*
 * Receives audio from JACK and hands it over in interleaved blocks. open() prepares the ring and
 * the ports, then activates the client; from then on JACK calls process() on its own thread, which
 * fills the ring while another thread empties it. ports and sources run in parallel, so ports[i]
 * takes the audio of sources[i]. The shutdown callback sets serverGone, and only an open() that
 * reaches the server clears it.
 */
#include "JackInput.h"

#include "analysis/SpeakerLayout.h"
#include "handoff/ChannelInterleaver.h"

#include <algorithm>

namespace
{
    // A client that polls for a server that is gone would print the same
    // complaint every second; the logger says what happened itself.
    void quiet (const char*) {}
}

JackInput::JackInput (std::vector<std::string> sourcePorts)
    : sources (std::move (sourcePorts))
{
    jack_set_error_function (quiet);
    jack_set_info_function (quiet);
    ring.setChannels ((int) sources.size());
}

JackInput::~JackInput()
{
    close();
}

JackInput::Opened JackInput::open (std::string& problem)
{
    close();
    jack_status_t status {};
    client = jack_client_open ("zevo-measure", JackNoStartServer, &status);

    if (client == nullptr)
    {
        problem = (status & JackServerFailed) != 0 ? "no JACK server is running" : "the JACK server refused the client";
        return (status & JackServerFailed) != 0 ? Opened::noServer : Opened::failed;
    }

    serverGone = false;
    sampleRate = (double) jack_get_sample_rate (client);
    // No callback runs before jack_activate(), so the ring can be reset here without disturbing a
    // writer.
    ring.reset();

    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto name = "in_" + std::to_string (i + 1);
        auto* port = jack_port_register (client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsTerminal, 0);

        if (port == nullptr)
        {
            problem = "cannot register the JACK port " + name;
            close();
            return Opened::failed;
        }

        ports.push_back (port);
    }

    jack_set_process_callback (client, process, this);
    jack_on_shutdown (client, shutdown, this);

    if (jack_activate (client) != 0)
    {
        problem = "cannot activate the JACK client";
        close();
        return Opened::failed;
    }

    // JACK connects only the ports of an active client, so this comes after the activation.
    connectSources();
    return Opened::yes;
}

void JackInput::close()
{
    // Closing ends the callbacks, which use ports, so the list is cleared only afterwards.
    if (client != nullptr)
        jack_client_close (client);

    client = nullptr;
    ports.clear();
}

std::vector<std::string> JackInput::missingSources() const
{
    std::vector<std::string> missing;

    for (const auto& source : sources)
        if (client == nullptr || jack_port_by_name (client, source.c_str()) == nullptr)
            missing.push_back (source);

    return missing;
}

void JackInput::connectSources()
{
    if (client == nullptr || serverGone)
        return;

    // A source that is absent or cannot be connected is passed over without a message; calling
    // again tries it again.
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto* source = jack_port_by_name (client, sources[i].c_str());

        if (source != nullptr && ! jack_port_connected_to (ports[i], sources[i].c_str()))
            jack_connect (client, sources[i].c_str(), jack_port_name (ports[i]));
    }
}

int JackInput::process (jack_nframes_t frames, void* self)
{
    static_cast<JackInput*> (self)->copyIntoRing (frames);
    return 0;
}

// Runs on a JACK thread, so it only leaves a note; closing the client is left to its owner.
void JackInput::shutdown (void* self)
{
    static_cast<JackInput*> (self)->serverGone = true;
}

void JackInput::copyIntoRing (jack_nframes_t frames)
{
    const auto channels = ports.size();
    const float* buffers[SpeakerLayout::maxChannels] {};

    for (size_t c = 0; c < channels; ++c)
        buffers[c] = static_cast<const float*> (jack_port_get_buffer (ports[c], frames));

    // A period longer than a block is spread over several: with maxFrames at 512, 1200 frames
    // would go out as 512, 512 and 176.
    for (jack_nframes_t done = 0; done < frames;)
    {
        const auto count = std::min<jack_nframes_t> (frames - done, (jack_nframes_t) AudioBlock::maxFrames);
        const int index = ring.prepareToWrite();

        // A full ring loses the rest: the logger finds the lost time on the clock.
        if (index < 0)
            return;

        const float* from[SpeakerLayout::maxChannels] {};

        for (size_t c = 0; c < channels; ++c)
            from[c] = buffers[c] + done;

        auto& block = ring[index];
        block.numFrames = (int) count;
        ChannelInterleaver::interleave (from, (int) channels, (int) count, block.samples);
        // Only now may the reader take the block, so its length and samples are set before.
        ring.finishedWrite();
        done += count;
    }
}
