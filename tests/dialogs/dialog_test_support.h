// Shared pieces of the dialog tests: the application object, a translator
// that records what the forms ask it, and a way to answer a modal dialog.
#pragma once

#include <QSet>
#include <QString>
#include <QTranslator>

#include <functional>

class QDialog;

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

// Runs `act` on the modal dialog once its event loop runs.
void when_modal(std::function<void(QDialog *)> act);
