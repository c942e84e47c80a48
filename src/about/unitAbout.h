#pragma once
#include <QWidget>

class TfrmAbout : public QWidget {
public:
    TfrmAbout();
};
