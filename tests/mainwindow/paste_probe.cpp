// One paste into one of the program's text panes, in a process of its own on
// an X display: run as
//   paste_probe <pane> <action>
// with <pane> one of keyboard, decoder, midi, about and <action> one of
// ctrl-v, shift-insert, menu-paste, middle-click, drop. With the clipboard
// and the selection emptied (no owner, as after a fresh login) the pane gets
// the action; then, with kPastedText on the clipboard, the selection or the
// dropped data, the same action again. It writes each step before it takes
// it and the pane's text after it (Base64, so any text stays on its line),
// so a test that reads the output knows where a crash struck:
//   step empty
//   text <before>
//   text <after the paste of nothing>
//   step text
//   text <after the paste of kPastedText>
// It exits 0 when it got through both steps, 2 for bad arguments.
#include "control/midi_console.h"
#include "core/settings.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_keyboard.h"
#include "cw/keyer.h"
#include "mainwindow/about_dialog.h"
#include "tests/mainwindow/paste_probe.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <memory>

namespace {

// The window that holds the pane, built as the program builds it.
std::unique_ptr<QWidget> open_window(const QString &pane)
{
    if (pane == "keyboard")
        return std::make_unique<CwKeyboard>(nullptr);
    if (pane == "decoder")
        return std::make_unique<CwDecoderForm>(nullptr);
    if (pane == "midi")
        return std::make_unique<MidiConsole>(nullptr);
    if (pane == "about")
        return std::make_unique<AboutDialog>(nullptr);
    return nullptr;
}

QString pane_text(const QWidget *pane)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(pane))
        return plain->toPlainText();
    return qobject_cast<const QTextEdit *>(pane)->toPlainText();
}

std::unique_ptr<QMenu> context_menu(QWidget *pane)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(pane))
        return std::unique_ptr<QMenu>(plain->createStandardContextMenu());
    return std::unique_ptr<QMenu>(qobject_cast<QTextEdit *>(pane)->createStandardContextMenu());
}

void say_step(const char *step)
{
    std::printf("step %s\n", step);
    std::fflush(stdout);
}

void say_text(const QWidget *pane)
{
    std::printf("text %s\n", pane_text(pane).toUtf8().toBase64().constData());
    std::fflush(stdout);
}

// The operator's drop of `data` in the middle of the pane.
void drop(QWidget *viewport, const QMimeData &data)
{
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
}

// Takes `action` on the pane; `text` is what the clipboard, the selection or
// the dragged data hold (nothing at all when empty).
bool act(QWidget *pane, const QString &action, const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *viewport = qobject_cast<QAbstractScrollArea *>(pane)->viewport();
    if (text.isEmpty()) {
        clipboard->clear(QClipboard::Clipboard);
        clipboard->clear(QClipboard::Selection);
    } else if (action != "drop") {
        clipboard->setText(text, action == "middle-click" ? QClipboard::Selection : QClipboard::Clipboard);
    }
    if (action == "ctrl-v") {
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
    } else if (action == "shift-insert") {
        QTest::keyClick(pane, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (action == "menu-paste") {
        const std::unique_ptr<QMenu> menu = context_menu(pane);
        QAction *paste = menu->findChild<QAction *>("edit-paste");
        if (paste == nullptr)
            return false;
        paste->trigger();
    } else if (action == "middle-click") {
        QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, viewport->rect().center());
    } else if (action == "drop") {
        QMimeData data;
        if (!text.isEmpty())
            data.setText(text);
        drop(viewport, data);
    } else {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: paste_probe <pane> <action>\n");
        return 2;
    }
    const QString pane_name = QString::fromLatin1(argv[1]);
    const QString action = QString::fromLatin1(argv[2]);
    settings_folder_create();
    // The program's one keyer, which the CW keyboard sends to.
    KeyerClass keyer(48000.0, 18);
    keyer_instance = &keyer;
    const std::unique_ptr<QWidget> window = open_window(pane_name);
    const PastePane *pane_row = paste_pane(pane_name);
    QWidget *pane = window && pane_row ? window->findChild<QWidget *>(QString::fromLatin1(pane_row->object))
                                       : nullptr;
    if (pane == nullptr) {
        std::fprintf(stderr, "no pane \"%s\"\n", argv[1]);
        return 2;
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "the window of \"%s\" was not shown\n", argv[1]);
        return 2;
    }
    pane->setFocus();

    say_step("empty");
    say_text(pane);
    if (!act(pane, action, QString()))
        return 2;
    say_text(pane);
    say_step("text");
    act(pane, action, QString::fromLatin1(kPastedText));
    say_text(pane);
    keyer_instance = nullptr;
    return 0;
}
