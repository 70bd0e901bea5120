/*
 * Builds the keyboard window's widgets at fixed pixel positions and gives them names, length
 * limits and captions. Tables of member pointers tie a row number to the named members, so one
 * loop makes the twelve rows and the lookups find them by index. setupUi has to run before
 * anything else: the widget pointers have no initial value, and retranslateUi and both lookups
 * read them.
 */
#include "cw/cw_keyboard_form.h"

#include "core/form_font.h"
#include "core/paste_guard.h"
#include "cw/keyer_macro.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

using Button = QPushButton *Ui_CwKeyboard::*;
using Line = QLineEdit *Ui_CwKeyboard::*;

// The position in the table is the row number, so F1Button is row 0. The order must match
// kMacroLines, or a button would send another row's text.
const Button kMacroButtons[kKeyboardMacroRows] = {
    &Ui_CwKeyboard::F1Button, &Ui_CwKeyboard::F2Button,   &Ui_CwKeyboard::F3Button,
    &Ui_CwKeyboard::F4Button, &Ui_CwKeyboard::F5Button,   &Ui_CwKeyboard::F6Button,
    &Ui_CwKeyboard::F7Button, &Ui_CwKeyboard::F8Button,   &Ui_CwKeyboard::F9Button,
    &Ui_CwKeyboard::F10Button, &Ui_CwKeyboard::F11Button, &Ui_CwKeyboard::F12Button,
};
const Line kMacroLines[kKeyboardMacroRows] = {
    &Ui_CwKeyboard::CwInput1, &Ui_CwKeyboard::CwInput2,   &Ui_CwKeyboard::CwInput3,
    &Ui_CwKeyboard::CwInput4, &Ui_CwKeyboard::CwInput5,   &Ui_CwKeyboard::CwInput6,
    &Ui_CwKeyboard::CwInput7, &Ui_CwKeyboard::CwInput8,   &Ui_CwKeyboard::CwInput9,
    &Ui_CwKeyboard::CwInput10, &Ui_CwKeyboard::CwInput11, &Ui_CwKeyboard::CwInput12,
};

template <class T>
T *place(QWidget *parent, const QString &name, int x, int y, int w, int h)
{
    // The parent owns the widget and deletes it; the form keeps a bare pointer.
    T *widget = new T(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

const struct {
    Button button;
    const char *name;
    int x, width;
    const char *caption;
} kTopButtons[] = {  // the top row's buttons, all 31 high at y 10
    {&Ui_CwKeyboard::ConfigButton, "ConfigButton", 10, 81, "CONFIG"},
    {&Ui_CwKeyboard::DxCallButton, "DxCallButton", 100, 71, "DX CALL"},
    {&Ui_CwKeyboard::RstButton, "RstButton", 260, 51, "RST"},
    {&Ui_CwKeyboard::ClearButton, "ClearButton", 490, 61, "CLEAR"},
};

}  // namespace

void Ui_CwKeyboard::setupUi(QWidget *CwKeyboard)
{
    if (CwKeyboard->objectName().isEmpty())
        CwKeyboard->setObjectName("CwKeyboard");
    CwKeyboard->resize(560, 719);
    CwKeyboard->setFont(form_font(9));
    QPalette black = CwKeyboard->palette();
    black.setColor(QPalette::Window, Qt::black);
    CwKeyboard->setPalette(black);
    // Without this Qt need not paint the palette's black when the window is the child of another
    // widget.
    CwKeyboard->setAutoFillBackground(true);

    for (const auto &top : kTopButtons)
        this->*top.button = place<QPushButton>(CwKeyboard, top.name, top.x, 10, top.width, 31);
    DxCallEdit = place<QLineEdit>(CwKeyboard, "DxCallEdit", 180, 10, 71, 31);
    DxCallEdit->setAlignment(Qt::AlignCenter);
    RstEdit = place<QLineEdit>(CwKeyboard, "RstEdit", 320, 10, 51, 31);
    RstEdit->setAlignment(Qt::AlignCenter);
    RstEdit->setFont(form_font(9));

    CwInput = place<PasteGuarded<QPlainTextEdit>>(CwKeyboard, "CwInput", 5, 50, 551, 271);
    CwInput->setCenterOnScroll(true);

    for (int n = 0; n < kKeyboardMacroRows; ++n) {
        // Rows are 30 pixels apart and 20 high: row 0 starts at 330, just below the pane's end at
        // 321, and row 11 at 660, which leaves the free-text line its place at 690.
        const int y = 330 + 30 * n;
        this->*kMacroButtons[n] =
            place<QPushButton>(CwKeyboard, QStringLiteral("F%1Button").arg(n + 1), 5, y, 41, 20);
        this->*kMacroLines[n] =
            place<QLineEdit>(CwKeyboard, QStringLiteral("CwInput%1").arg(n + 1), 55, y, 501, 20);
        (this->*kMacroLines[n])->setMaxLength(kKeyerTextLimit);
    }
    CwInput13 = place<QLineEdit>(CwKeyboard, "CwInput13", 5, 690, 551, 20);
    CwInput13->setMaxLength(kKeyerTextLimit);

    retranslateUi(CwKeyboard);
    QMetaObject::connectSlotsByName(CwKeyboard);
}

void Ui_CwKeyboard::retranslateUi(QWidget *CwKeyboard)
{
    auto tr = [](const char *text) {
        return QCoreApplication::translate("CwKeyboard", text, nullptr);
    };
    CwKeyboard->setWindowTitle(tr("CW Keyboard"));
    for (const auto &top : kTopButtons)
        (this->*top.button)->setText(tr(top.caption));
    // Sets the starting report; a further call of retranslateUi puts it back over what the
    // operator entered.
    RstEdit->setText(tr("559"));
    for (int n = 0; n < kKeyboardMacroRows; ++n)
        (this->*kMacroButtons[n])->setText(QStringLiteral("F%1").arg(n + 1));
}

QPushButton *Ui_CwKeyboard::macro_button(int n) const
{
    // The range check comes before the table is read, so a row outside 0 to 11 gives null.
    return n >= 0 && n < kKeyboardMacroRows ? this->*kMacroButtons[n] : nullptr;
}

QLineEdit *Ui_CwKeyboard::macro_line(int n) const
{
    return n >= 0 && n < kKeyboardMacroRows ? this->*kMacroLines[n] : nullptr;
}
