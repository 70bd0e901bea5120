#include "mainwindow/spectrum_plot.h"

SpectrumPlot::SpectrumPlot(QWidget *parent)
    : QFrame(parent)
{
}
