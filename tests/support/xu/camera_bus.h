#ifndef KIT_TESTS_XU_CAMERA_BUS_H
#define KIT_TESTS_XU_CAMERA_BUS_H

#include <functional>
#include <string>

#include <linux/uvcvideo.h>

// The USB bus as a restarting camera sees it: its node leaves, and comes back (at its own
// node or another) after the machine has scanned its devices a number of times. The emulated
// machine of the unit tests and the umockdev testbed of the real path both offer it.
class CameraBus {
public:
    virtual ~CameraBus() = default;
    // The node leaves the bus now: queries through a descriptor opened before answer ENODEV.
    virtual void leave(const std::string& devnode) = 0;
    // The node is listed from the scan after `scans` further scans (0: from the next scan).
    virtual void arriveAfterScans(const std::string& devnode, int scans) = 0;
    // Sees every extension-unit query a camera answered, after the answer, with the node it
    // came through (a GET_CUR's data may be changed). Filters run in the order added.
    using AnswerFilter = std::function<void(const std::string& devnode, uvc_xu_control_query& query)>;
    virtual void addAnswerFilter(AnswerFilter filter) = 0;
};

#endif
