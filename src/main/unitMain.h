#pragma once
#include <QWidget>
#include <string>

class TfrmMain : public QWidget {
public:
    explicit TfrmMain(const std::string& firstArgument);
};
