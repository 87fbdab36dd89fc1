/*
 * Holds a zero-initialised global face record, and converts a face record for the MCU by swapping
 * the byte order of its 16-bit fields.
 */
#include "Android_Linux/Android_Linux_API_XU_Camera.h"

Face_Position Face_Coord = {};

namespace {
// Swaps the two bytes through uint16_t so signed fields swap by bit pattern: 0x1234 gives 0x3412.
template <typename T>
T Swap_Bytes(T value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    return static_cast<T>(static_cast<uint16_t>((bits << 8) | (bits >> 8)));
}
}  // namespace

// Takes the record by value, so the caller's copy keeps its original byte order.
Face_Position Face_to_MCU(Face_Position face)
{
    face.u16_Count = Swap_Bytes(face.u16_Count);
    face.i16_X_Coordinates = Swap_Bytes(face.i16_X_Coordinates);
    face.i16_Y_Coordinates = Swap_Bytes(face.i16_Y_Coordinates);
    face.i16_Face_With = Swap_Bytes(face.i16_Face_With);
    face.i16_Face_High = Swap_Bytes(face.i16_Face_High);
    face.u16_Expected_Value = Swap_Bytes(face.u16_Expected_Value);
    face.u16_Current_Value = Swap_Bytes(face.u16_Current_Value);
    return face;
}
