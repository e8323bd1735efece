#include "platform/VoiceRecorder.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

#include <fcntl.h>
#include <gst/gst.h>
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

// pulsesrc ! audioconvert ! audioresample ! audio/x-raw,rate=44100,channels=1
//   ! voaacenc bitrate=96000 ! aacparse ! mp4mux ! filesink location=path
class GstVoiceRecorder : public VoiceRecorder {
public:
    ~GstVoiceRecorder() override { stop(); }

    bool microphoneAvailable() override { return !QMediaDevices::audioInputs().isEmpty(); }

    bool start(const QString& path) override {
        stop();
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
        m_pipeline = build(path);
        if (m_pipeline && launch())
            return true;
        discard();
        // filesink may have created the file before the source failed.
        if (!existed)
            QFile::remove(path);
        return false;
    }

    void stop() override {
        if (!m_pipeline)
            return;
        // mp4mux writes its index only on end of stream; going to NULL before
        // EOS reaches the sink leaves a file nothing can play.
        gst_element_send_event(m_pipeline, gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(m_pipeline);
        GstMessage* msg = gst_bus_timed_pop_filtered(
            bus, 5 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (msg)
            gst_message_unref(msg);
        gst_object_unref(bus);
        discard();
    }

    bool isRecording() const override { return m_pipeline != nullptr; }

private:
    static GstElement* build(const QString& path) {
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

    bool launch() {
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return false;
        GstState state = GST_STATE_NULL;
        if (gst_element_get_state(m_pipeline, &state, nullptr, 3 * GST_SECOND) == GST_STATE_CHANGE_FAILURE)
            return false;
        GstBus* bus = gst_element_get_bus(m_pipeline);
        GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (error) {
            gst_message_unref(error);
            return false;
        }
        return state == GST_STATE_PLAYING;
    }

    void discard() {
        if (!m_pipeline)
            return;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }

    GstElement* m_pipeline = nullptr;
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
