#include "mainwindow/spectrum_plot.h"

SpectrumPlot::SpectrumPlot(QWidget *parent)
    : QFrame(parent)
{
}

// The spectrum takes the upper 60 % of the frame, the waterfall the rest.
void SpectrumPlot::GetSpectrumGeometry(int *top, int *bottom, int *width, int *height) const
{
    *top = 0;
    *height = this->height() * 60 / 100;
    *bottom = *height;
    *width = this->width();
}

void SpectrumPlot::GetWaterfallGeometry(int *top, int *bottom, int *width, int *height) const
{
    *top = 0;
    *height = this->height() - this->height() * 60 / 100;
    *bottom = *height;
    *width = this->width();
}
