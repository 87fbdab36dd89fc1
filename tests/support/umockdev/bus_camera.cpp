/*
 * Joins a chip model, the flash behind its ISP and its restart logic, and registers them as one
 * video node on the given bus.
 */
#include "bus_camera.h"

#include "camera_bed.h"

BusCamera::BusCamera(UmockdevBus& bus, const ChipProfile& profile, int number, int port, FlashPart part)
    : chip(profile), isp(std::move(part), 1024), boot(bus, chip, isp, "/dev/video" + std::to_string(number))
{
    isp.attach(chip);
    BusNode node;
    node.nodeNumber = number;
    node.chip = &chip;
    // Port 3 gives usbPort "1-3" and bus info ending in "-3".
    node.usbPort = "1-" + std::to_string(port);
    node.busInfo = "usb-0000:00:14.0-" + std::to_string(port);
    node.usbAttributes = cameraUsbAttributes(1, number + 4, "RC" + std::to_string(number));
    bus.add(node);
}
