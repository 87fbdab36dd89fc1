#ifndef KIT_TESTS_UMOCKDEV_UMOCKDEV_IOCTL_H
#define KIT_TESTS_UMOCKDEV_UMOCKDEV_IOCTL_H

#include <functional>
#include <string>

#include <linux/uvcvideo.h>

#include <umockdev.h>

#include "chip_model.h"

// Makes the device node a regular file in the testbed (a capture model may size and fill it
// for the client to map); returns the file's path. Throws when it cannot be created.
std::string createNodeFile(UMockdevTestbed* bed, const std::string& devnode);

// Routes the node's ioctls to `onIoctl` (a "handle-ioctl" handler) with `user`; returns the
// handler, which the caller releases after detaching it. `release`, when given, frees `user`
// once umockdev has dropped the handler. Throws when umockdev refuses.
UMockdevIoctlBase* attachIoctlHandler(UMockdevTestbed* bed, const std::string& devnode, GCallback onIoctl,
                                      gpointer user, GClosureNotify release = nullptr);

// Answers one request from a "handle-ioctl" handler on umockdev's ioctl thread, and always
// completes it. The ioctl's argument arrives as the client's pointer: the struct it points at
// is fetched by its size (encoded in the request number), handed to `answer` (0 or an errno)
// and written back when the request completes. A request without one is refused with EFAULT.
using IoctlAnswer = std::function<int(unsigned long request, UMockdevIoctlData* argument)>;
void completeIoctl(UMockdevIoctlClient* client, const IoctlAnswer& answer);

// Answers UVCIOC_CTRL_QUERY from the chip model. The query's data buffer lives in the client
// and is fetched by address; `answered` sees a query the model answered, with that buffer,
// before it is written back.
using AnsweredQuery = std::function<void(uvc_xu_control_query& query)>;
int answerUnitQuery(ChipModel& chip, UMockdevIoctlData* argument, const AnsweredQuery& answered = {});

#endif
