// How a serial dialog's clash note shows a clash: its text, in red, shown
// and whole in its box. The dialog's picture goes to the build folder.
#pragma once

#include <QLabel>
#include <QPalette>
#include <QString>
#include <gtest/gtest.h>

inline void expect_clash_note_shown(QLabel *note, const QString &text, const QString &picture)
{
    EXPECT_EQ(note->text(), text);
    EXPECT_EQ(note->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(note->isVisible());
    EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "the note fits its box";
    EXPECT_TRUE(note->window()->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/") + picture));
}
