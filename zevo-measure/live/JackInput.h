#pragma once

#include "handoff/AudioBlockRing.h"

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

/** The logger's JACK client: one input port per source port, each connected
    to its source. The process callback only copies the ports' samples,
    interleaved, into a ring of blocks that another thread reads; audio that
    finds the ring full is lost. The client never starts a server, and
    notices when the server goes away. */
class JackInput
{
public:
    explicit JackInput (std::vector<std::string> sourcePorts);
    ~JackInput();
    JackInput (const JackInput&) = delete;
    JackInput& operator= (const JackInput&) = delete;

    enum class Opened
    {
        yes,
        noServer,
        failed
    };

    /** Opens the client on the running server, registers the ports and
        starts the callback; the problem's text when it is not yes. */
    Opened open (std::string& problem);

    /** Closes the client, also one whose server has gone. */
    void close();

    bool isOpen() const noexcept { return client != nullptr; }
    bool hasServerGone() const noexcept { return serverGone; }

    /** The source ports that do not exist on the server. */
    std::vector<std::string> missingSources() const;

    /** Connects every source that exists and is not yet connected to its
        port: after a source client came back. */
    void connectSources();

    double getSampleRate() const noexcept { return sampleRate; }

    /** The blocks the callback wrote, for the one thread that reads them. */
    AudioBlockRing& getRing() noexcept { return ring; }

private:
    static int process (jack_nframes_t frames, void* self);
    static void shutdown (void* self);
    void copyIntoRing (jack_nframes_t frames);

    std::vector<std::string> sources;
    std::vector<jack_port_t*> ports;
    jack_client_t* client = nullptr;
    AudioBlockRing ring;
    double sampleRate = 0.0;
    std::atomic<bool> serverGone { false };
};
