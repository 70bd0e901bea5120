// The serial dialogs' label for a port that the other user of the serial
// ports already uses: red, wrapped in its box, empty while there is no clash.
#pragma once

#include <QLabel>
#include <QRect>

QLabel *port_clash_label(QWidget *parent, const QRect &rect);
