#include "mainwindow/form_scroll.h"

#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>

QScrollArea *scroll_form(QMainWindow *window)
{
    QWidget *form = window->takeCentralWidget();
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName("FormScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    // Wider or taller than the form's least size, the form grows with the
    // window as before; below it, scroll bars take over.
    scroll->setWidgetResizable(true);
    // The digit markers follow the pointer through the window.
    scroll->setMouseTracking(true);
    scroll->viewport()->setMouseTracking(true);
    scroll->setWidget(form);
    window->setCentralWidget(scroll);
    if (const QScreen *screen = window->screen()) {
        const QSize room = screen->availableGeometry().size();
        window->resize(window->size().boundedTo(room));
    }
    return scroll;
}
