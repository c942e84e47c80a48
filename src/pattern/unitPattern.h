#pragma once
#include <QWidget>

class TfrmPattern : public QWidget {
public:
    TfrmPattern();
};
