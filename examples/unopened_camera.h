#ifndef EXAMPLES_UNOPENED_CAMERA_H
#define EXAMPLES_UNOPENED_CAMERA_H

class KorvellCamera;

// Ends a program whose camera, made from a device node, did not open: status 1 at once, the
// camera object left as it is, as every camera program ends then. When the camera found that
// no camera has its node, "No camera at /dev/videoN" on standard error says why first.
[[noreturn]] void exitUnopened(const KorvellCamera& camera);

#endif
