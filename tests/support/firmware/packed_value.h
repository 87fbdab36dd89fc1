#ifndef KIT_TESTS_FIRMWARE_PACKED_VALUE_H
#define KIT_TESTS_FIRMWARE_PACKED_VALUE_H

// A field of a byte-packed descriptor record, copied out for a comparison: the assertions take
// their arguments by reference, and a reference to a packed field may be misaligned.
template <typename T>
T Packed_Value(T field)
{
    return field;
}

#endif
