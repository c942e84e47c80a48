#pragma once
// The about window: version, the two links (e-mail and web page) and a note on the
// program's state behind the version label.

#include "forms/about_form.h"

#include <QDialog>

#include <functional>

class QEvent;
class QShowEvent;
class QUrl;

// Opens an address (mailto:, https:) in the user's default program; an empty function is never
// called. The outcome is not looked at: without a mail program or browser nothing happens.
using OpenUrlFn = std::function<void(const QUrl&)>;
void OpenUrlWithDesktop(const QUrl& url);

// The two fixed targets of the links; neither is read from its label.
extern const char* const AuthorMailTarget;
extern const char* const WebPageTarget;

class TfrmAbout : public QDialog {
public:
    TfrmAbout();
    ~TfrmAbout() override;

    OpenUrlFn openUrl = OpenUrlWithDesktop;  // the only way out to the desktop; tests replace it

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void bitbtnOKClick(QObject* sender);
    void lblEMailClick(QObject* sender);
    void lblEMailMouseEnter(QObject* sender);
    void lblEMailMouseLeave(QObject* sender);
    void lblWebClick(QObject* sender);
    void lblWebMouseEnter(QObject* sender);
    void lblWebMouseLeave(QObject* sender);
    void lblVersionClick(QObject* sender);

    AboutForm form;
    bool centred = false;
};
