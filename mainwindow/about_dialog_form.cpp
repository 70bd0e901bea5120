/*
 * Lays out the About dialog at fixed positions and fills its text box with an HTML release
 * history. setupUi creates the button box, the frame and, inside the frame, the heading label and
 * the text box, then sets the texts and connects the buttons. The history comes from
 * release_history, which walks kReleases from top to bottom and wraps each entry in the paragraph
 * and run constants. A new release therefore needs only a new first row in the table.
 */
#include "mainwindow/about_dialog_form.h"

#include "core/form_font.h"
#include "core/paste_guard.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// The strings go into the HTML without escaping, so an ampersand must be written as an entity, as
// the 1.02 entry does. An entry with one note leaves the second pointer null, and release_history
// relies on that.
struct Release {
    const char *version;
    const char *date;
    const char *notes[2];  // as HTML text; the second one only where a release has two
};

// Newest first.
const Release kReleases[] = {
    {"1.55", "February 12, 2025", {"Added support for WDSP v1.25 EMNR noise training algorithm."}},
    {"1.54", "December 10, 2024", {"Added support for dual receivers and diversity mixer."}},
    {"1.53", "December 9, 2024", {"Added support for MIDI consoles DJ2GO2 and CMD-PL1."}},
    {"1.26", "August 8, 2024", {"Added support for Hermes SDR."}},
    {"1.25", "August 11, 2021",
     {"Added enable/disable of DigIO and OmniRig capabilities as not all users will have need "
      "for them."}},
    {"1.17", "May 17, 2020",
     {"Pan and Zoom controls are now always enabled.  Added a red cursor line to show where "
      "VfoA is currently set in SDR for reference."}},
    {"1.16", "May 5, 2020", {"Resize screen controls for laptops and spectrum enhancements."}},
    {"1.15", "May 4, 2020",
     {"Added support for remoter S-meter via CAT interface using TS-2000 CAT commands."}},
    {"1.14", "May 1, 2020",
     {"Added dragging to tune frequency in addition to point-n-click tune.  Step size of drag "
      "determined by mode."}},
    {"1.13", "April 30, 2020", {"Changed SdrPlay gain calculation algorithm."}},
    {"1.12", "April 24, 2020",
     {"Added Scrolling of Center Frequency by dragging frequency ruler on Spectrum Display."}},
    {"1.11", "April 23, 2020", {"Added Scrolling of Demod Frequency using mouse wheel."}},
    {"1.10", "April 20, 2020",
     {"Added Demod Frequency Display and variable frequency step selection."}},
    {"1.09", "April 18, 2020", {"Added SdrPlay band changes, optimizations."}},
    {"1.08", "April 8, 2020", {"Corrected spectrum resizing."}},
    {"1.07", "April 7, 2020", {"Added RIT controls."}},
    {"1.06", "April 4, 2020", {"Beta release after adding installer changes."}},
    {"1.05", "January 2, 2020",
     {"Updated waterfall scroll algorithm.", "Added InvertSpectrum and SwapIQ parameters in INI"}},
    {"1.04", "January 1, 2020", {"Added frequency changes in spectrum using wheel."}},
    {"1.03", "December 31, 2019",
     {"Added mouse wheel frequency updates.", "Added pan adapter scroll bar."}},
    {"1.02", "December 31, 2019", {"Added Avg &amp; Peak S-Meter modes."}},
    {"1.01", "December 30, 2019",
     {"Added point-n-click tuning within spectrum display.  Volume control based upon mode of "
      "operation.  Recording of Audio added (use external playback).  Mute button functional.  "
      "S-meter calibrated."}},
    {"1.00", "December 22, 2019", {"Initial Release."}},
};

// Opens a paragraph without closing it; the format strings in release_history supply the closing
// tag. The same holds for the two run constants below.
const char kParagraph[] =
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\">";
const char kEmptyParagraph[] =
    "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; "
    "margin-right:0px; -qt-block-indent:0; text-indent:0px; font-family:'Roboto'; "
    "font-size:12pt; font-weight:200;\"><br /></p>";
const char kRun[] = "<span style=\" font-family:'Roboto'; font-size:12pt; font-weight:200;\">";
const char kRedRun[] =
    "<span style=\" font-family:'Roboto'; font-size:12pt; font-weight:200; color:#fa0000;\">";

QString release_history()
{
    // The pre-wrap rule keeps the double spaces in the notes, which HTML would otherwise collapse
    // to one. The body font is only a fallback, since each run names its own font.
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
        "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" />"
        "<style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "hr { height: 1px; border-width: 0; }\n"
        "li.unchecked::marker { content: \"\\2610\"; }\n"
        "li.checked::marker { content: \"\\2612\"; }\n"
        "</style></head><body style=\" font-family:'Segoe UI'; font-size:9pt; "
        "font-weight:400; font-style:normal;\">\n");
    for (const Release &release : kReleases) {
        // One call fills all five markers. %2 is used twice: the red run is opened for the release
        // number, closed, and opened again for the date. The %4 run between them holds just two
        // spaces as a gap.
        html += QStringLiteral("%1%2Release: %3 </span>%4  </span>%2Date:  %5</span></p>\n")
                    .arg(kParagraph, kRedRun, release.version, kRun, release.date);
        // Row 1.05 gives two paragraphs here and row 1.00 gives one, because its second pointer is
        // null.
        for (const char *note : release.notes)
            if (note)
                html += QStringLiteral("%1%2%3</span></p>\n").arg(kParagraph, kRun, note);
        html += QStringLiteral("%1\n").arg(kEmptyParagraph);
    }
    html += QStringLiteral("</body></html>");
    return html;
}

}  // namespace

void Ui_AboutDialog::setupUi(QDialog *AboutDialog)
{
    // A name the caller has already given is kept.
    if (AboutDialog->objectName().isEmpty())
        AboutDialog->setObjectName("AboutDialog");
    // No layout is installed, so the children keep their positions when the dialog is resized.
    AboutDialog->resize(780, 376);
    AboutDialog->setFont(form_font(9));

    buttonBox = new QDialogButtonBox(AboutDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setGeometry(140, 340, 341, 32);
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    frame = new QFrame(AboutDialog);
    frame->setObjectName("frame");
    frame->setGeometry(10, 10, 761, 321);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    // The frame is the parent, so this position counts from the frame's corner and not the
    // dialog's; the text box below is placed the same way.
    label = new QLabel(frame);
    label->setObjectName("label");
    label->setGeometry(10, 10, 741, 91);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);

    textEdit = new PasteGuarded<QTextEdit>(frame);
    textEdit->setObjectName("textEdit");
    textEdit->setGeometry(10, 114, 741, 201);

    AboutDialog->setWindowTitle(QCoreApplication::translate("AboutDialog", "Orvex", nullptr));
    label->setText(QCoreApplication::translate(
        "AboutDialog",
        "<html><head/><body><p><span style=\" font-size:11pt;\">Orvex Program</span></p>"
        "</body></html>",
        nullptr));
    // The byte array from toUtf8 lives until the end of this statement, so the pointer from
    // constData stays valid for the call. Without a matching translation, translate returns the
    // text it was given.
    textEdit->setHtml(QCoreApplication::translate("AboutDialog",
                                                  release_history().toUtf8().constData(), nullptr));

    // Ok and Cancel both close the dialog; they differ only in the result code.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, AboutDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, AboutDialog, &QDialog::reject);

    // Matches slots to children by object name, so it has to follow the setObjectName calls.
    QMetaObject::connectSlotsByName(AboutDialog);
}
