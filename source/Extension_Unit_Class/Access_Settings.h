#ifndef XU_CAMERA_ACCESS_SETTINGS_H
#define XU_CAMERA_ACCESS_SETTINGS_H

#include <array>
#include <cstdint>

// The camera's access codes and its acknowledgement of the access-code command. They are
// settings of the library, kept here and nowhere else: out of the public headers, never in a
// log or trace line. The defaults are the values the cameras are made with.
struct Access_Settings {
    std::array<uint8_t, 16> read_code;     // sent before the flash is read
    std::array<uint8_t, 16> closing_code;  // sent when a camera object is closed
    std::array<uint8_t, 2> acknowledgement;
};

const Access_Settings& Current_Access_Settings();
// Replaces the settings, for cameras made with other values.
void Set_Access_Settings(const Access_Settings& settings);

#endif
