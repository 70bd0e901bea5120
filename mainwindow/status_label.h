// A label of the status bar. It asks for its text's one line while the bar
// has room for that, and wraps in the room it is given when the bar has not:
// no text runs under the next label, and none widens the window.
#pragma once

#include <QLabel>

class StatusLabel : public QLabel {
public:
    explicit StatusLabel(const char *name);
    QSize sizeHint() const override;
};
