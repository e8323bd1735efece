#include "platform/VoiceRecorder.h"

#include "platform/MicAccess.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <fcntl.h>
#include <gst/gst.h>
#include <mutex>
#include <unistd.h>

namespace {

VoiceRecorder::Factory& installedFactory() {
    static VoiceRecorder::Factory factory;
    return factory;
}

bool gstReady() {
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
        return ok;
    }();
    return ready;
}

std::atomic<QThreadPool*> g_pool{nullptr};

// One thread for every pipeline: a stop always runs after the start it
// follows, and a new note starts only once the last one is finished.
QThreadPool* pipelines() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        g_pool = p;
        return p;
    }();
    return pool;
}

// Runs the answer on the main thread, only while the recorder that asked lives.
void answer(const QPointer<QObject>& alive, std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, work = std::move(work)] {
            if (alive)
                work();
        },
        Qt::QueuedConnection);
}

// pulsesrc ! audioconvert ! audioresample ! audio/x-raw,rate=44100,channels=1
//   ! voaacenc bitrate=96000 ! aacparse ! mp4mux ! filesink location=path
GstElement* build(const QString& path) {
    GstElement* pipeline = gst_pipeline_new("voice-note");
    GstElement* src = gst_element_factory_make("pulsesrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* encoder = gst_element_factory_make("voaacenc", nullptr);
    GstElement* parse = gst_element_factory_make("aacparse", nullptr);
    GstElement* mux = gst_element_factory_make("mp4mux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    GstElement* all[] = {src, convert, resample, caps, encoder, parse, mux, sink};
    bool complete = pipeline != nullptr;
    for (GstElement* e : all)
        complete = complete && e != nullptr;
    if (!complete) {
        // A missing plugin: nothing was added to a bin yet.
        for (GstElement* e : all)
            if (e)
                gst_object_unref(e);
        if (pipeline)
            gst_object_unref(pipeline);
        return nullptr;
    }
    GstCaps* mono =
        gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, 44100, "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(caps, "caps", mono, nullptr);
    gst_caps_unref(mono);
    g_object_set(encoder, "bitrate", 96000, nullptr);
    g_object_set(src, "client-name", "ORVO", nullptr);
    g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, convert, resample, caps, encoder, parse, mux, sink, nullptr);
    if (!gst_element_link_many(src, convert, resample, caps, encoder, parse, mux, sink, nullptr)) {
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

bool playing(GstElement* pipeline) {
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstState state = GST_STATE_NULL;
    if (gst_element_get_state(pipeline, &state, nullptr, 3 * GST_SECOND) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (error) {
        gst_message_unref(error);
        return false;
    }
    return state == GST_STATE_PLAYING;
}

void discard(GstElement* pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

// One note's pipeline, shared by the recorder and the jobs that start and
// finish it on the pipeline thread.
struct Take {
    std::mutex mutex;
    GstElement* pipeline = nullptr; // while it records

    // On the pipeline thread: may take the sound server a few seconds.
    bool start(const QString& path) {
        if (!gstReady())
            return false;
        const bool existed = QFileInfo(path).exists();
        // filesink would create the file by the umask; a note is the user's alone.
        if (!existed) {
            const int fd =
                ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;
            ::close(fd);
        }
        GstElement* p = build(path);
        const bool opened = p && playing(p);
        if (p)
            MicAccess::captureOpened(opened);
        if (opened) {
            const std::lock_guard lock(mutex);
            pipeline = p;
            return true;
        }
        if (p)
            discard(p);
        // filesink may have created the file before the source failed.
        if (!existed)
            QFile::remove(path);
        return false;
    }

    // On the pipeline thread. mp4mux writes its index only on end of stream;
    // going to NULL before EOS reaches the sink leaves a file nothing can play.
    bool finish() {
        GstElement* p = nullptr;
        {
            const std::lock_guard lock(mutex);
            p = std::exchange(pipeline, nullptr);
        }
        if (!p)
            return false;
        gst_element_send_event(p, gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(p);
        GstMessage* msg = gst_bus_timed_pop_filtered(
            bus, 5 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool complete = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
        if (msg)
            gst_message_unref(msg);
        gst_object_unref(bus);
        discard(p);
        return complete;
    }

    double seconds() {
        const std::lock_guard lock(mutex);
        if (!pipeline)
            return 0;
        gint64 position = 0;
        if (gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) && position >= 0)
            return double(position) / GST_SECOND;
        // The running time of the pipeline's clock, where the sinks cannot say.
        GstClock* clock = gst_element_get_clock(pipeline);
        if (!clock)
            return 0;
        const GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        const GstClockTime base = gst_element_get_base_time(pipeline);
        return now > base ? double(now - base) / GST_SECOND : 0;
    }
};

class GstVoiceRecorder : public VoiceRecorder {
public:
    ~GstVoiceRecorder() override {
        // A note closed while it records still gets its whole file.
        if (m_take)
            pipelines()->start([take = m_take] { take->finish(); });
    }

    bool microphoneAvailable() override { return !QMediaDevices::audioInputs().isEmpty(); }

    void start(const QString& path, std::function<void(bool)> done) override {
        m_take = std::make_shared<Take>();
        pipelines()->start(
            [take = m_take, path, alive = QPointer<QObject>(&m_context), done = std::move(done)] {
                const bool started = take->start(path);
                answer(alive, [done, started] { done(started); });
            });
    }

    void stop(std::function<void(bool)> done) override {
        std::shared_ptr<Take> take = std::exchange(m_take, nullptr);
        if (!take) {
            answer(&m_context, [done] { done(false); });
            return;
        }
        pipelines()->start([take, alive = QPointer<QObject>(&m_context), done = std::move(done)] {
            const bool complete = take->finish();
            answer(alive, [done, complete] { done(complete); });
        });
    }

    double currentTime() const override { return m_take ? m_take->seconds() : 0; }

private:
    std::shared_ptr<Take> m_take;
    QObject m_context;
};

} // namespace

std::unique_ptr<VoiceRecorder> VoiceRecorder::create() {
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<GstVoiceRecorder>();
}

void VoiceRecorder::setFactory(Factory factory) {
    installedFactory() = std::move(factory);
}

void VoiceRecorder::finishPending(std::chrono::milliseconds limit) {
    if (QThreadPool* pool = g_pool)
        pool->waitForDone(int(limit.count()));
}
