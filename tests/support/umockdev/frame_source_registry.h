#ifndef KIT_TESTS_UMOCKDEV_FRAME_SOURCE_REGISTRY_H
#define KIT_TESTS_UMOCKDEV_FRAME_SOURCE_REGISTRY_H

#include <string>
#include <vector>

#include "frame_source.h"

// The frame sources a launcher can be asked for by name; an empty source for an unknown name.
FrameSource frameSourceNamed(const std::string& name);
std::vector<std::string> frameSourceNames();

#endif
