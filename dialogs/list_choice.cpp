/*
 * Brings the text of an editable combo box back to one of its items whenever editing ends.
 */
#include "dialogs/list_choice.h"

#include <QComboBox>
#include <QLineEdit>

ListChoice::ListChoice(QComboBox *box) : QObject(box), box(box)
{
    // The box must already be editable here, as otherwise it has no line edit to connect.
    box->setInsertPolicy(QComboBox::NoInsert);
    if (box->lineEdit())
        connect(box->lineEdit(), SIGNAL(editingFinished()), this, SLOT(Settle()));
}

void ListChoice::Settle()
{
    // MatchFixedString compares the whole text and ignores case, so " log " finds "Log".
    const int named = box->findText(box->currentText().trimmed(), Qt::MatchFixedString);
    if (named >= 0)
        box->setCurrentIndex(named);
    // Needed after a match too: if "Log" was already current, setCurrentIndex changes nothing and
    // the typed "log" would stay.
    box->setEditText(box->itemText(box->currentIndex()));
}
