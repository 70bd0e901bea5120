#include "mainwindow/form_fit.h"

#include "mainwindow/main_window_form.h"

#include <QMainWindow>
#include <QScrollArea>

#include <algorithm>
#include <initializer_list>

namespace {

// Room between the form's panels and the window's edges.
constexpr int kFormMargin = 4;

// How far right the panel's controls reach.
int controls_width(const QWidget *panel)
{
    int width = 0;
    for (const QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        width = std::max(width, child->x() + child->width());
    return width;
}

// The row's panels, each trimmed to its controls; their widths' sum.
int close_up(std::initializer_list<QFrame *> row)
{
    int sum = 0;
    for (QFrame *panel : row) {
        panel->resize(controls_width(panel), panel->height());
        sum += panel->width();
    }
    return sum;
}

// Spreads the panels of a row evenly over the frame's width; a frame
// narrower than the panels makes them overlap.
void spread(int width, std::initializer_list<QWidget *> panels)
{
    int sum = 0;
    for (QWidget *p : panels)
        sum += p->width();
    const int gaps = static_cast<int>(panels.size()) - 1;
    const int gap = (width - sum) / gaps;
    const QWidget *previous = nullptr;
    for (QWidget *p : panels) {
        if (previous)
            p->move(previous->x() + previous->width() + gap, p->y());
        previous = p;
    }
}

}  // namespace

void pack_form(Ui_MainWindow &ui)
{
    const int bottom = std::max(
        close_up({ui.PanZoomFrame, ui.NoiseBlankerFrame, ui.MediaFrame}),
        close_up({ui.TuneFrame, ui.BandButtonFrame, ui.BandSelectFrame, ui.ModeFrame,
                  ui.FilterFrame, ui.VfoModeFrame, ui.VolFrame, ui.KeyerFrame}));
    // The resize centres the VFO displays and puts the receive and transmit
    // settings at the right edge: the displays must clear the S-meter on
    // their left and the settings on their right.
    const int left = std::max(ui.PowerFrame->x() + ui.PowerFrame->width(),
                              ui.SMeter1->x() + ui.SMeter1->width());
    const int combo = ui.VfoComboFrame->width();
    const int top = std::max(2 * (left + combo / 2),
                             2 * (combo - combo / 2 + ui.VfoSettings->width()));
    const int least = std::max(bottom, top);
    for (QWidget *row : {static_cast<QWidget *>(ui.TopFrame), static_cast<QWidget *>(ui.Spectrum),
                         static_cast<QWidget *>(ui.BottomFrame)})
        row->setMinimumWidth(least);
    ui.verticalLayout->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
}

void spread_form(Ui_MainWindow &ui)
{
    const int w = ui.BottomFrame->width();
    spread(w, {ui.PanZoomFrame, ui.NoiseBlankerFrame, ui.MediaFrame});
    spread(w, {ui.TuneFrame, ui.BandButtonFrame, ui.BandSelectFrame, ui.ModeFrame,
               ui.FilterFrame, ui.VfoModeFrame, ui.VolFrame, ui.KeyerFrame});
    const int top_width = ui.TopFrame->width();
    ui.VfoComboFrame->move(top_width / 2 - ui.VfoComboFrame->width() / 2, ui.VfoComboFrame->y());
    ui.VfoSettings->move(top_width - ui.VfoSettings->width(), ui.VfoSettings->y());
}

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
    return scroll;
}
