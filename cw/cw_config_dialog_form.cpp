/*
 * Builds the station data dialog from one table of rows. setupUi walks the table to create each
 * caption, keyword label and edit and stores them through member pointers, then retranslateUi
 * walks it again to set the texts. station_edit searches the same table, so a field is tied to its
 * edit in one place. setupUi must run before the other two, as the widget pointers have no initial
 * value.
 */
#include "cw/cw_config_dialog_form.h"

#include "core/form_font.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// One row of the form. The pointers to members say which widget pointers of the form the row
// fills, so a single loop can set differently named members.
struct StationRow {
    QLabel *Ui_CwConfigDialog::*caption_label;
    const char *caption_name;
    const char *caption;
    QLabel *Ui_CwConfigDialog::*keyword_label;
    const char *keyword_name;
    const char *keyword;
    QLineEdit *Ui_CwConfigDialog::*edit;
    const char *edit_name;
    int width;
    KeyerStation field;  // its limit and file key
};

// The # operator turns the member's name into its object name, so the two cannot drift apart:
// GridLabel yields both &Ui_CwConfigDialog::GridLabel and "GridLabel".
#define ROW(label, caption, acronym, keyword, edit, width, field) \
    {&Ui_CwConfigDialog::label, #label, caption, &Ui_CwConfigDialog::acronym, #acronym, keyword, \
     &Ui_CwConfigDialog::edit, #edit, width, field}

// Top to bottom.
const StationRow kRows[] = {
    ROW(CallsignLabel, "Callsign", CallAcronym, "%CALL", CallsignEdit, 111, kStationCall),
    ROW(GridLabel, "Grid", GridAcronym, "%GRID", GridEdit, 111, kStationGrid),
    ROW(NameLabel, "Name", NameAcronym, "%NAME", NameEdit, 241, kStationName),
    ROW(LocationLabel, "Location", QthAcronym, "%QTH", LocationEdit, 411, kStationLocation),
    ROW(WeatherLabel, "Weather", WeatherAcronym, "%WX", WeatherEdit, 411, kStationWeather),
    ROW(RigLabel, "Rig", RigAcronym, "%RIG", RigEdit, 411, kStationRig),
    ROW(InfoLabel, "Info", InfoAcronym, "%INFO", InfoEdit, 411, kStationInfo),
    ROW(AntennaLabel, "Antenna", AntennaAcronym, "%ANT", AntennaEdit, 411, kStationAntenna),
};
#undef ROW

constexpr int kRowHeight = 31;
constexpr int kFirstRowY = 10;
// Eight rows start at y = 10, 50 and so on to 290; the last ends at 321, inside the frame's height
// of 331. A ninth would not fit.
constexpr int kRowPitch = 40;

// Makes a label without text; retranslateUi supplies that later. The parent owns the label.
QLabel *row_label(QWidget *parent, const char *name, int x, int y)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, 61, kRowHeight);
    label->setFont(form_font(9));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPalette dialog_palette()
{
    const QColor window(197, 197, 197), text(49, 55, 57), dark(198, 198, 198);
    QColor placeholder = text;
    placeholder.setAlpha(128);
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, Qt::white);
        // Near-white text is for what sits directly on the dialog; the frame and row labels get
        // black instead through black_text.
        palette.setColor(group, QPalette::WindowText, QColor(254, 254, 254));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Dark, dark);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    // Disabled text is grey 198 on a window of grey 197, so it all but vanishes.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::Dark, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, dark);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    return palette;
}

// The panel and the labels draw their text in black.
QPalette black_text(QPalette palette)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(198, 198, 198));
    return palette;
}

}  // namespace

void Ui_CwConfigDialog::setupUi(QDialog *CwConfigDialog)
{
    if (CwConfigDialog->objectName().isEmpty())
        CwConfigDialog->setObjectName("CwConfigDialog");
    CwConfigDialog->resize(568, 387);
    CwConfigDialog->setFont(form_font(9));
    CwConfigDialog->setPalette(dialog_palette());

    CwConfigFrame = new QFrame(CwConfigDialog);
    CwConfigFrame->setObjectName("CwConfigFrame");
    CwConfigFrame->setGeometry(10, 10, 551, 331);
    CwConfigFrame->setFrameShape(QFrame::StyledPanel);
    CwConfigFrame->setFrameShadow(QFrame::Plain);
    // Derived from the dialog's palette, so this must follow setPalette above; only the WindowText
    // role differs.
    const QPalette text_palette = black_text(CwConfigDialog->palette());
    CwConfigFrame->setPalette(text_palette);

    int y = kFirstRowY;
    for (const StationRow &row : kRows) {
        this->*row.caption_label = row_label(CwConfigFrame, row.caption_name, 10, y);
        this->*row.keyword_label = row_label(CwConfigFrame, row.keyword_name, 70, y);
        (this->*row.caption_label)->setPalette(text_palette);
        (this->*row.keyword_label)->setPalette(text_palette);
        QLineEdit *edit = new QLineEdit(CwConfigFrame);
        edit->setObjectName(QString::fromLatin1(row.edit_name));
        // The widest edit, 411, ends at x = 541, within the frame's width of 551.
        edit->setGeometry(130, y, row.width, kRowHeight);
        edit->setFont(form_font(9));
        // The limit is looked up by the field's value, not by the row's position, so rows can be
        // reordered freely. Qt also cuts text set from code to this length.
        edit->setMaxLength(keyer_station_keys[row.field].limit);
        this->*row.edit = edit;
        y += kRowPitch;
    }

    buttonBox = new QDialogButtonBox(CwConfigDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setGeometry(180, 350, 221, 31);
    buttonBox->setFont(form_font(10));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(true);

    // Needs the labels made by the loop above, since it writes through their pointers.
    retranslateUi(CwConfigDialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, CwConfigDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, CwConfigDialog, &QDialog::reject);
    // Connects slots named on_object_signal by object name, so it comes after all names are set.
    // CwConfigDialog has no slot so named and connects its own.
    QMetaObject::connectSlotsByName(CwConfigDialog);
}

// Sets only the title and label texts, so it can run again after a language change without
// touching what the user typed in the edits.
void Ui_CwConfigDialog::retranslateUi(QDialog *CwConfigDialog)
{
    auto tr = [](const char *text) {
        return QCoreApplication::translate("CwConfigDialog", text, nullptr);
    };
    CwConfigDialog->setWindowTitle(tr("CW Configuration"));
    for (const StationRow &row : kRows) {
        (this->*row.caption_label)->setText(tr(row.caption));
        (this->*row.keyword_label)->setText(tr(row.keyword));
    }
}

// Searches by field because the rows follow the screen order. A field without a row gives null,
// which the caller must not dereference.
QLineEdit *Ui_CwConfigDialog::station_edit(KeyerStation field) const
{
    for (const StationRow &row : kRows)
        if (row.field == field)
            return this->*row.edit;
    return nullptr;
}
