#pragma once
// A file of four known regions, one after another and each `region` bytes long: zeros,
// text, random bytes, FFh. A map whose pixel count divides into four shows each region on
// its own quarter of the walk.

#include "support/temp_files.h"

#include <QByteArray>

inline QByteArray FourRegions(int region) {
    const QByteArray line("The quick brown fox jumps over the lazy dog.\n");
    QByteArray text;
    while (text.size() < region) text += line;
    text.truncate(region);
    return QByteArray(region, '\0') + text + Scrambled(region, 7) + QByteArray(region, '\xFF');
}
