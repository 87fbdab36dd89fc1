#include "frame_source_registry.h"

#include <functional>
#include <map>

#include <opencv2/imgproc.hpp>

#include "stereo_rig.h"

namespace {
// One line per renderer: its name and how to make it.
const std::map<std::string, std::function<FrameSource()>>& registry()
{
    static const std::map<std::string, std::function<FrameSource()>> sources = {
        {"pattern", [] { return sideBySideTestPattern(); }},
        // The stereo core's synthetic rig, whose calibration and true distances are known.
        {"scene",
         [] {
             return [frame = StereoRig::instance().frame({1856, 800}).sideBySide](uint64_t, cv::Mat& out) {
                 if (out.size() == frame.size())
                     frame.copyTo(out);
                 else
                     cv::resize(frame, out, out.size(), 0, 0, cv::INTER_AREA);
             };
         }},
    };
    return sources;
}
}  // namespace

FrameSource frameSourceNamed(const std::string& name)
{
    auto found = registry().find(name);
    return found != registry().end() ? found->second() : FrameSource();
}

std::vector<std::string> frameSourceNames()
{
    std::vector<std::string> names;
    for (const auto& entry : registry())
        names.push_back(entry.first);
    return names;
}
