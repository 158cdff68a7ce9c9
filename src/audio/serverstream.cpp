#include "audio/serverstream.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <QtGlobal>

#include <chrono>
#include <thread>

namespace vantoro::audio {

namespace {
// How often a missing server is tried again while sound keeps coming.
constexpr pa_usec_t RetryUs = 2000000;
// The server keeps this much ahead of what plays; enough for a busy moment.
constexpr qint64 BufferUs = 50000;
// Sound handed over while the stream still connects is kept up to this much.
constexpr qint64 PendingLimitUs = 2000000;

pa_proplist *programProperties()
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vantoro");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "vantoro");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "vantoro");
    return properties;
}
} // namespace

struct ServerStream::State {
    QAudioFormat format;
    QByteArray name;
    QByteArray role;
    pa_usec_t idlePauseUs = 0;

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    pa_time_event *idleTimer = nullptr;
    bool ready = false;  // the stream takes sound
    bool broken = false; // the connection or the stream failed; cleared by reconnect()
    bool corked = true;
    pa_usec_t retryAt = 0;      // rtclock time of the next attempt after a failure
    pa_usec_t playingUntil = 0; // rtclock time at which what was handed over has played
    QByteArray pending;         // handed over while the stream connects

    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(loop); }

    // Everything below runs with the loop's lock held.
    void reconnect();
    void release();
    void write(const QByteArray &pcm);
    void armIdleTimer();
    // The connection or the stream failed: nothing plays until the next
    // attempt, a while later (torn down on the next sound, outside callbacks).
    void fail();

    static void onContextState(pa_context *c, void *self);
    static void onStreamState(pa_stream *s, void *self);
    static void onIdle(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
};

void ServerStream::State::release()
{
    ready = false;
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
}

void ServerStream::State::fail()
{
    ready = false;
    broken = true;
    pending.clear();
    retryAt = pa_rtclock_now() + RetryUs;
}

void ServerStream::State::reconnect()
{
    release();
    broken = false;
    corked = true;
    pa_proplist *properties = programProperties();
    context = pa_context_new_with_proplist(api(), "Vantoro", properties);
    pa_proplist_free(properties);
    if (!context) {
        fail();
        return;
    }
    pa_context_set_state_callback(context, &State::onContextState, this);
    // A sound server is never started for a beep: the desktop runs one or there is none.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        fail();
    }
}

void ServerStream::State::onContextState(pa_context *c, void *self)
{
    auto *state = static_cast<State *>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        pa_sample_spec spec;
        spec.format = PA_SAMPLE_S16NE;
        spec.rate = uint32_t(state->format.sampleRate());
        spec.channels = uint8_t(qBound(1, state->format.channelCount(), 8));
        pa_proplist *properties = programProperties();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, state->role.constData());
        state->stream = pa_stream_new_with_proplist(c, state->name.constData(), &spec, nullptr, properties);
        pa_proplist_free(properties);
        if (!state->stream) {
            state->fail();
            return;
        }
        pa_stream_set_state_callback(state->stream, &State::onStreamState, state);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(state->format.bytesForDuration(BufferUs));
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(state->stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
            state->fail();
        }
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Torn down on the next sound, outside this callback.
        state->fail();
        break;
    default:
        break;
    }
}

void ServerStream::State::onStreamState(pa_stream *s, void *self)
{
    auto *state = static_cast<State *>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        state->ready = true;
        if (!state->pending.isEmpty()) {
            const QByteArray pcm = state->pending;
            state->pending.clear();
            state->write(pcm);
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        state->fail();
        break;
    default:
        break;
    }
}

void ServerStream::State::write(const QByteArray &pcm)
{
    if (corked) {
        pa_operation *o = pa_stream_cork(stream, 0, nullptr, nullptr);
        if (o)
            pa_operation_unref(o);
        corked = false;
    }
    if (pa_stream_write(stream, pcm.constData(), size_t(pcm.size()), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return;
    // Plays at once, even when shorter than what the server waits for
    // before it starts a stream.
    pa_operation *o = pa_stream_trigger(stream, nullptr, nullptr);
    if (o)
        pa_operation_unref(o);
    const pa_usec_t now = pa_rtclock_now();
    playingUntil = qMax(now, playingUntil) + pa_usec_t(format.durationForBytes(pcm.size()));
    armIdleTimer();
}

void ServerStream::State::armIdleTimer()
{
    if (!context)
        return;
    if (idleTimer)
        pa_context_rttime_restart(context, idleTimer, playingUntil + idlePauseUs);
    else
        idleTimer = pa_context_rttime_new(context, playingUntil + idlePauseUs, &State::onIdle, this);
}

void ServerStream::State::onIdle(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
{
    auto *state = static_cast<State *>(self);
    if (pa_rtclock_now() + 1000 < state->playingUntil + state->idlePauseUs) {
        state->armIdleTimer(); // more sound came meanwhile
        return;
    }
    // A paused stream lets the device sleep.
    if (state->ready && !state->corked) {
        pa_operation *o = pa_stream_cork(state->stream, 1, nullptr, nullptr);
        if (o)
            pa_operation_unref(o);
        state->corked = true;
    }
}

ServerStream::ServerStream(const QAudioFormat &format, const QByteArray &name, const QByteArray &mediaRole,
                           int idlePauseMs)
    : m_state(std::make_unique<State>())
{
    m_state->format = format;
    m_state->name = name;
    m_state->role = mediaRole;
    m_state->idlePauseUs = pa_usec_t(qMax(0, idlePauseMs)) * 1000;
    m_state->loop = pa_threaded_mainloop_new();
    if (!m_state->loop)
        return;
    pa_threaded_mainloop_set_name(m_state->loop, "vantoro sound");
    if (pa_threaded_mainloop_start(m_state->loop) < 0) {
        pa_threaded_mainloop_free(m_state->loop);
        m_state->loop = nullptr;
        return;
    }
    pa_threaded_mainloop_lock(m_state->loop);
    m_state->reconnect();
    pa_threaded_mainloop_unlock(m_state->loop);
}

ServerStream::~ServerStream()
{
    if (!m_state->loop)
        return;
    pa_threaded_mainloop_lock(m_state->loop);
    if (m_state->idleTimer) {
        m_state->api()->time_free(m_state->idleTimer);
        m_state->idleTimer = nullptr;
    }
    m_state->release();
    pa_threaded_mainloop_unlock(m_state->loop);
    pa_threaded_mainloop_stop(m_state->loop);
    pa_threaded_mainloop_free(m_state->loop);
}

QAudioFormat ServerStream::format() const
{
    return m_state->format;
}

void ServerStream::play(const QByteArray &pcm)
{
    State &state = *m_state;
    const int frameBytes = qMax(1, state.format.bytesPerFrame());
    const QByteArray whole = pcm.left(pcm.size() - pcm.size() % frameBytes);
    if (!state.loop || whole.isEmpty())
        return;
    pa_threaded_mainloop_lock(state.loop);
    if (state.broken && pa_rtclock_now() >= state.retryAt)
        state.reconnect();
    if (state.ready)
        state.write(whole);
    else if (!state.broken &&
             state.pending.size() + whole.size() <= state.format.bytesForDuration(PendingLimitUs))
        state.pending += whole; // played once the stream is ready
    pa_threaded_mainloop_unlock(state.loop);
}

bool ServerStream::isConnected() const
{
    if (!m_state->loop)
        return false;
    pa_threaded_mainloop_lock(m_state->loop);
    const bool ready = m_state->ready;
    pa_threaded_mainloop_unlock(m_state->loop);
    return ready;
}

bool ServerStream::waitForPlayed(int msecs) const
{
    const pa_usec_t deadline = pa_rtclock_now() + pa_usec_t(qMax(0, msecs)) * 1000;
    for (;;) {
        if (!m_state->loop)
            return true;
        pa_threaded_mainloop_lock(m_state->loop);
        const bool waiting = !m_state->pending.isEmpty() && !m_state->broken;
        // What the server holds ahead of the sink plays after the stream's own clock.
        const pa_usec_t until = m_state->playingUntil + pa_usec_t(BufferUs);
        pa_threaded_mainloop_unlock(m_state->loop);
        const pa_usec_t now = pa_rtclock_now();
        if (!waiting && now >= until)
            return true;
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace vantoro::audio
