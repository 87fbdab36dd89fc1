#ifndef KIT_TESTS_UMOCKDEV_BUS_CAMERA_H
#define KIT_TESTS_UMOCKDEV_BUS_CAMERA_H

#include <string>

#include "camera_boot.h"
#include "chip_model.h"
#include "flash_behind_isp.h"
#include "serial_nor_flash.h"
#include "umockdev_bus.h"

// A camera on the real path's bus with its serial flash and its way of restarting, at
// /dev/video<number> on USB port 1-<port>.
struct BusCamera {
    BusCamera(UmockdevBus& bus, const ChipProfile& profile, int number, int port, FlashPart part);
    ChipModel chip;
    FlashBehindIsp isp;
    CameraBoot boot;
};

#endif
