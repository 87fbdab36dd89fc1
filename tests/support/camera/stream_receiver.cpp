/*
 * Receives the H.264 RTP stream on loopback through a GStreamer pipeline built from a launch
 * description, and pulls decoded BGR frames from its appsink. On any failure the constructor
 * leaves `pipeline` null, so started() is false and nextFrame returns an empty image. The
 * destructor moves the pipeline to the NULL state before dropping its references.
 */
#include "stream_receiver.h"

#include <gst/gst.h>

#include <string>

StreamReceiver::StreamReceiver(int port)
{
    // gst_init_check reports failure instead of aborting the process.
    if (!gst_init_check(nullptr, nullptr, nullptr)) return;
    // sync=false with max-buffers=2 drop=true keeps only the newest two frames, so a slow reader
    // gets recent frames rather than a backlog.
    const std::string description =
        "udpsrc address=127.0.0.1 port=" + std::to_string(port) +
        " caps=\"application/x-rtp, media=video, encoding-name=H264, payload=96, clock-rate=90000\""
        " ! rtph264depay ! avdec_h264 ! videoconvert ! video/x-raw, format=BGR ! appsink name=sink sync=false max-buffers=2 drop=true";
    GError* error = nullptr;
    GstElement* built = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can return an element together with an error, so both are released.
    if (error) {
        g_error_free(error);
        if (built) gst_object_unref(built);
        return;
    }
    // gst_bin_get_by_name returns a new reference, which the destructor releases.
    sink = gst_bin_get_by_name(GST_BIN(built), "sink");
    if (!sink || gst_element_set_state(built, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        if (sink) gst_object_unref(sink);
        sink = nullptr;
        gst_element_set_state(built, GST_STATE_NULL);
        gst_object_unref(built);
        return;
    }
    // `pipeline` is set only once every step has succeeded; the destructor and started() rely on
    // this.
    pipeline = built;
}

StreamReceiver::~StreamReceiver()
{
    if (!pipeline) return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

cv::Mat StreamReceiver::nextFrame(std::chrono::milliseconds timeout)
{
    if (!pipeline) return cv::Mat();
    GstSample* sample = nullptr;
    // The millisecond timeout becomes nanoseconds of GstClockTime; try-pull-sample leaves `sample`
    // null when nothing arrives in time.
    const GstClockTime wait = static_cast<GstClockTime>(timeout.count()) * GST_MSECOND;
    g_signal_emit_by_name(sink, "try-pull-sample", wait, &sample);
    if (!sample) return cv::Mat();
    cv::Mat frame;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    int width = 0, height = 0;
    // Without a usable size in the caps, width and height stay 0 and no frame is built.
    if (caps && gst_caps_get_size(caps) > 0 && buffer) {
        const GstStructure* structure = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(structure, "width", &width);
        gst_structure_get_int(structure, "height", &height);
    }
    GstMapInfo map;
    if (width > 0 && height > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Rows may be padded: the stride is what the buffer holds per row.
        const size_t stride = map.size / static_cast<size_t>(height);
        if (stride >= static_cast<size_t>(width) * 3) {
            // Cloned because the mapped memory becomes invalid after the unmap and the sample
            // unref.
            frame = cv::Mat(height, width, CV_8UC3, map.data, stride).clone();
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return frame;
}
