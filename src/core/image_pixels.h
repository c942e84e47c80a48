#pragma once
// The pixels of a QImage as a pixel view, for the code that draws into pictures (Qt Gui).
// The picture must be QImage::Format_RGB32; a null picture gives an empty view.

#include "core/pixel_view.h"

#include <QImage>

[[nodiscard]] inline PixelView PixelsOf(QImage& image) {
    if (image.isNull()) return {};
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            static_cast<int>(image.bytesPerLine() / 4)};
}

[[nodiscard]] inline ConstPixelView PixelsOf(const QImage& image) {
    if (image.isNull()) return {};
    return {reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(), image.height(),
            static_cast<int>(image.bytesPerLine() / 4)};
}
