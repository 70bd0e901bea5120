// Keeps an editable combo box to its listed items, whose positions are the
// codes a dialog stores: typed text never becomes an item, and when editing
// ends the box shows the item the text names (any case) or else its current
// item again.
#pragma once

#include <QObject>

class QComboBox;

class ListChoice : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the box.
    explicit ListChoice(QComboBox *box);

private slots:
    void Settle();

private:
    QComboBox *box;
};
