/*
 * Drives dialogs from a test as an operator would. One QApplication must exist before a widget is
 * made, so ensure_application() comes first. A modal dialog blocks its caller, so when_modal()
 * queues the answer beforehand, and that answer can use press() and type_into().
 * RecordingTranslator logs lookups between its construction and its destruction, and
 * declared_slots() reads a class's own slots from its meta-object.
 */
#include "dialog_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

void ensure_application()
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "dialogs_test";
    static char *argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

RecordingTranslator::RecordingTranslator()
{
    QCoreApplication::installTranslator(this);
}

RecordingTranslator::~RecordingTranslator()
{
    QCoreApplication::removeTranslator(this);
}

QString RecordingTranslator::translate(const char *context, const char *source,
                                       const char *disambiguation, int) const
{
    // Lookups with a disambiguation are left out of the record. The null string returned below
    // makes Qt go on to other translators and then the source text.
    if (disambiguation == nullptr)
        asked.insert(QString::fromLatin1(context) + '|' + QString::fromUtf8(source));
    return QString();
}

void when_modal(std::function<void(QDialog *)> act)
{
    // Posted now, handled by the modal dialog's own event loop.
    QTimer::singleShot(0, qApp, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            act(dialog);
            return;
        }
        ADD_FAILURE() << "no modal dialog is open";
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *open = qobject_cast<QDialog *>(widget); open && open->isVisible())
                open->reject();
    });
}

void press(QDialog *dialog, QDialogButtonBox::StandardButton button)
{
    auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
}

void type_into(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    // Clearing first means an empty `text` leaves an empty field and still sends Return.
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList declared_slots(const QMetaObject &meta)
{
    QStringList slots_found;
    // methodOffset() skips the inherited methods.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            slots_found << QString::fromLatin1(method.methodSignature());
    }
    return slots_found;
}
