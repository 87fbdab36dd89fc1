#include "frame_source_registry.h"

#include <functional>
#include <map>

namespace {
// One line per renderer: its name and how to make it.
const std::map<std::string, std::function<FrameSource()>>& registry()
{
    static const std::map<std::string, std::function<FrameSource()>> sources = {
        {"pattern", [] { return sideBySideTestPattern(); }},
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
