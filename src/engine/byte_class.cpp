/*
 * Maps one byte to its display class by fixed values and ranges.
 */
#include "engine/byte_class.h"

ByteClass ClassOf(std::uint8_t value) {
    if (value == 0x00) return ByteClass::Zero;
    if (value == 0xFF) return ByteClass::Ones;
    // Tested before the control range, so 09h, 0Ah and 0Dh count as Text.
    if ((value >= 0x20 && value <= 0x7E) || value == 0x09 || value == 0x0A || value == 0x0D) return ByteClass::Text;
    if (value < 0x20 || value == 0x7F) return ByteClass::Control;
    return ByteClass::High;
}
