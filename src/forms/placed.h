#pragma once
// A control of a designed layout gets its designed name and its place in pixels, as the
// layouts give them; one helper for every form built in code.

#include <QLatin1String>
#include <QRect>

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}
