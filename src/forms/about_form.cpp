#include "forms/about_form.h"

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QStringList>

namespace {

constexpr QRgb Grey = qRgb(128, 128, 128);
constexpr QRgb Lavender = qRgb(174, 183, 255);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);

// The designed faces are asked for first. Where one is missing the named fallback keeps the
// widths close to the designed ones: fontconfig's usual sans substitute is wide enough to cut
// the version line in its 91-pixel label.
QFont DesignFont(const QStringList& families, int pixelSize, QFont::StyleHint hint, bool bold = false) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont WindowFont() {
    return DesignFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")}, 11, QFont::SansSerif);
}

// Every label of this window paints its own background.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  Qt::Alignment alignment, QColor background) {
    auto* const label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    return label;
}

void SetTextColour(QLabel* label, QColor colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void MakeLink(QLabel* label, const QString& hint) {
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(hint);
}

constexpr Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment TopCentre = Qt::AlignHCenter | Qt::AlignTop;

void BuildWindow(QDialog* window) {
    window->setObjectName(QStringLiteral("frmAbout"));
    window->setWindowTitle(QStringLiteral("About..."));
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(AboutClientWidth, AboutClientHeight);
    window->setFont(WindowFont());
}

void BuildGroupBox(QDialog* window, AboutForm& form) {
    form.GroupBox = new QGroupBox(window);
    form.GroupBox->setObjectName(QStringLiteral("GroupBox"));
    form.GroupBox->setGeometry(8, 0, 310, 128);
    // A group box keeps a text line free at its top even without a caption; the designed
    // positions of its controls count from the client area below it, inside the frame.
    const int frame = 2;
    const int top = QFontMetrics(window->font()).height();
    form.GroupBoxClient = new QWidget(form.GroupBox);
    form.GroupBoxClient->setObjectName(QStringLiteral("GroupBoxClient"));
    form.GroupBoxClient->setGeometry(frame, top, 310 - 2 * frame, 128 - top - frame);
}

QFont LinkFont() { return DesignFont({QStringLiteral("Times New Roman")}, 11, QFont::Serif); }

// In creation order: where labels overlap, the later one lies on top.
void BuildLabels(QWidget* client, AboutForm& form) {
    const QColor buttonFace = client->palette().color(QPalette::Button);
    // Under the title, only a 4-pixel strip on its right and a 3-pixel strip below stay in view: a shadow.
    form.lblBlack = MakeLabel(client, "lblBlack", QString(), QRect(16, 9, 285, 44), TopLeft, Black);

    form.lblWeb = MakeLabel(client, "lblWeb", QStringLiteral("quarvel.example.org"), QRect(46, 58, 0, 15), TopLeft,
                            buttonFace);
    form.lblWeb->setFont(LinkFont());
    SetTextColour(form.lblWeb, Black);
    form.lblWeb->resize(form.lblWeb->sizeHint().width(), 15);  // the width follows the text
    MakeLink(form.lblWeb, QStringLiteral("Visit website !"));

    form.lblTolvane = MakeLabel(client, "lblTolvane", QStringLiteral("Quarvel"), QRect(10, 0, 287, 50), TopCentre, White);
    form.lblTolvane->setFont(DesignFont({QStringLiteral("Windsor")}, 29, QFont::Serif, true));

    form.lblCopyright = MakeLabel(client, "lblCopyright", QStringLiteral("(c) 2026 Quarvel"), QRect(98, 96, 106, 12),
                                  TopCentre, Grey);
    form.lblCopyright->setFont(DesignFont({QStringLiteral("Arial")}, 9, QFont::SansSerif));
    form.lblCopyright->setWordWrap(true);
    SetTextColour(form.lblCopyright, White);

    // Starts in the default text colour; the first leave makes it black.
    form.lblEMail = MakeLabel(client, "lblEMail", QStringLiteral("qv@example.org"), QRect(46, 78, 78, 15), TopLeft,
                              buttonFace);
    form.lblEMail->setFont(LinkFont());
    MakeLink(form.lblEMail, QStringLiteral("Write email !"));

    form.lblWeb_ = MakeLabel(client, "lblWeb_", QStringLiteral("Web :"), QRect(8, 58, 36, 14), TopCentre, Lavender);
    form.lblEMail_ = MakeLabel(client, "lblEMail_", QStringLiteral("eMail :"), QRect(8, 78, 36, 14), TopCentre, Lavender);

    form.lblVersion = MakeLabel(client, "lblVersion", QStringLiteral("version"), QRect(204, 35, 91, 14), TopCentre, Grey);
    SetTextColour(form.lblVersion, White);
    MakeLink(form.lblVersion, QStringLiteral("More info..."));

    form.lblMe = MakeLabel(client, "lblMe", QStringLiteral("by Quarvel team"), QRect(12, 35, 85, 14), TopCentre, Grey);
    SetTextColour(form.lblMe, White);
}

void BuildOkButton(QWidget* client, AboutForm& form) {
    form.bitbtnOK = new QPushButton(QStringLiteral("OK"), client);
    form.bitbtnOK->setObjectName(QStringLiteral("bitbtnOK"));
    form.bitbtnOK->setGeometry(212, 80, 85, 25);
    QIcon glyph;
    glyph.addFile(QStringLiteral(":/forms/check.png"), QSize(18, 18), QIcon::Normal);
    glyph.addFile(QStringLiteral(":/forms/check_disabled.png"), QSize(18, 18), QIcon::Disabled);
    form.bitbtnOK->setIcon(glyph);
    form.bitbtnOK->setIconSize(QSize(18, 18));
    form.bitbtnOK->setDefault(true);
}

}  // namespace

AboutForm BuildAboutForm(QDialog* window) {
    AboutForm form;
    BuildWindow(window);
    BuildGroupBox(window, form);
    BuildLabels(form.GroupBoxClient, form);
    BuildOkButton(form.GroupBoxClient, form);
    return form;
}
