#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Keeps the message thread waiting inside a message of its own, so that no
    timer, asynchronous update or listener of the framework runs there while
    another thread takes an object apart. The framework's message-manager lock
    does the same but waits for ever; this one gives up after a time, because
    the message thread may itself be waiting for the thread that asks (a host
    that joins the thread destroying its plug-ins) or may run no message loop
    at all.

    Not for the audio thread: asking posts a message (an allocation). */
class MessageThreadHold
{
public:
    MessageThreadHold() = default;

    /** Lets the message thread go on, if it is held. */
    ~MessageThreadHold();

    /** Parks the message thread, waiting up to timeoutMs for it to get there.
        True when nothing can run on the message thread beside the caller: it
        is parked, or the caller is the message thread (or holds the
        framework's lock on it), or there is no message manager. False when it
        gave up waiting or the message loop takes no more messages (it is
        quitting); a message that arrives after the caller gave up returns at
        once. While such a message is still queued, any thread that asks gets
        false at once: the message thread has not answered since, and a host
        that destroys many instances while it waits must not wait for each. */
    bool hold (int timeoutMs);

    /** Lets the message thread go on. */
    void release() noexcept;

    bool isHolding() const noexcept { return handshake != nullptr; }

private:
    struct Handshake;
    std::shared_ptr<Handshake> handshake;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
