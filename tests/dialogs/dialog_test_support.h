// Shared pieces of the dialog tests: the application object, a translator
// that records what the forms ask it, and a way to answer a modal dialog.
#pragma once

#include <QDialogButtonBox>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QTranslator>

#include <functional>

class QDialog;
class QLineEdit;

void ensure_application();

// Records every (context, source text) it is asked; translates nothing.
class RecordingTranslator : public QTranslator {
public:
    RecordingTranslator();
    ~RecordingTranslator() override;
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
    mutable QSet<QString> asked;  // "context|source"
};

// Runs `act` on the modal dialog once its event loop runs; with none open,
// the test fails and every open dialog is rejected.
void when_modal(std::function<void(QDialog *)> act);

// What the operator does: clicks a button of the dialog's button box; types
// a text over a field's text and presses Return.
void press(QDialog *dialog, QDialogButtonBox::StandardButton button);
void type_into(QLineEdit *edit, const QString &text);

// The public slots a class declares itself, in declaration order, with their signatures.
QStringList declared_slots(const QMetaObject &meta);
