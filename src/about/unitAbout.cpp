#include "about/unitAbout.h"

#include "document/shared_state.h"
#include "document/view_requests.h"
#include "forms/message_box.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>

const char* const AuthorMailTarget = "mailto:qv@example.org";
const char* const WebPageTarget = "https://quarvel.example.org";

void OpenUrlWithDesktop(const QUrl& url) {
    // The desktop hands the address over and returns; a failure to start a program is not reported.
    QDesktopServices::openUrl(url);
}

namespace {

constexpr QRgb LinkHot = qRgb(0, 0, 255);
constexpr QRgb LinkCold = qRgb(0, 0, 0);

void SetTextColour(QLabel* label, QRgb colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    label->setPalette(palette);
}

// A click is a left-button release inside the label, as with a button.
bool IsClick(QObject* watched, const QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* const mouse = static_cast<const QMouseEvent*>(event);
    const auto* const widget = static_cast<const QWidget*>(watched);
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

}  // namespace

TfrmAbout::TfrmAbout() : form(BuildAboutForm(this)) {
    frmAbout = this;
    // Closing the main window ends the run even while this window is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(form.bitbtnOK, &QPushButton::clicked, this, [this] { bitbtnOKClick(form.bitbtnOK); });
    for (QLabel* const label : {form.lblEMail, form.lblWeb, form.lblVersion}) label->installEventFilter(this);
    connect(&ViewRequests::Shared(), &ViewRequests::AboutWanted, this, [this] {
        show();
        raise();
        activateWindow();
    });
    FormCreate(this);
}

// The reference must not outlive the window it names (tests build the window more than once).
TfrmAbout::~TfrmAbout() {
    if (frmAbout == this) frmAbout = nullptr;
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the window manager restoring it is no new showing
    if (!centred) {
        // Once: later showings keep wherever the user has put the window. The frame is centred,
        // as far as the window system has told its size by now.
        const QSize outer = frameGeometry().size();
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, screen()->availableGeometry()).topLeft());
        centred = true;
    }
    FormShow(this);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    const bool enter = event->type() == QEvent::Enter;
    const bool leave = event->type() == QEvent::Leave;
    const bool click = IsClick(watched, event);
    if (watched == form.lblEMail) {
        if (enter) lblEMailMouseEnter(watched);
        if (leave) lblEMailMouseLeave(watched);
        if (click) lblEMailClick(watched);
    } else if (watched == form.lblWeb) {
        if (enter) lblWebMouseEnter(watched);
        if (leave) lblWebMouseLeave(watched);
        if (click) lblWebClick(watched);
    } else if (watched == form.lblVersion && click) {
        lblVersionClick(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::FormCreate(QObject*) { form.lblVersion->setText(QStringLiteral("version ") + VersionText); }

void TfrmAbout::FormShow(QObject*) { form.bitbtnOK->setFocus(); }

void TfrmAbout::bitbtnOKClick(QObject*) { close(); }

void TfrmAbout::lblEMailClick(QObject*) {
    if (openUrl) openUrl(QUrl(QString::fromLatin1(AuthorMailTarget)));
}

void TfrmAbout::lblEMailMouseEnter(QObject*) { SetTextColour(form.lblEMail, LinkHot); }

void TfrmAbout::lblEMailMouseLeave(QObject*) { SetTextColour(form.lblEMail, LinkCold); }

void TfrmAbout::lblWebClick(QObject*) {
    if (openUrl) openUrl(QUrl(QString::fromLatin1(WebPageTarget)));
}

void TfrmAbout::lblWebMouseEnter(QObject*) { SetTextColour(form.lblWeb, LinkHot); }

void TfrmAbout::lblWebMouseLeave(QObject*) { SetTextColour(form.lblWeb, LinkCold); }

void TfrmAbout::lblVersionClick(QObject*) {
    // Waits for the box; the about window stays open behind it.
    ShowBox(QStringLiteral("Please note that this is still beta. There are some known bugs with\r\n"
                           "display cutting in the pattern analyzer on some files, and maybe\r\n"
                           "exception handling and memory management. I will fix this later..."),
            QStringLiteral("Please note..."), QMessageBox::Information);
}
