/*
 * Checks the About dialog as built: the place and style of its widgets, the release list in its
 * text box and the effect of its two buttons. The fixture gives each test a new dialog, whose
 * children are found by object name. The button test builds dialogs of its own, because a click
 * ends the one it hits.
 */
#include "window_fixture.h"

#include "mainwindow/about_dialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>

namespace {

class AboutDialogTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is built: the dialog member is a widget, and Qt aborts
    // when a widget is made without an application object.
    static void SetUpTestSuite() { ensure_application(); }
    AboutDialog dialog{nullptr};
    template <class T>
    T *find(const char *name) { return dialog.findChild<T *>(name); }
};

TEST_F(AboutDialogTest, LayoutAndTexts)
{
    EXPECT_EQ(dialog.objectName(), "AboutDialog");
    EXPECT_EQ(dialog.windowTitle(), "Orvex");
    EXPECT_EQ(dialog.size(), QSize(780, 376));
    auto *buttons = find<QDialogButtonBox>("buttonBox");
    auto *frame = find<QFrame>("frame");
    auto *label = find<QLabel>("label");
    auto *text = find<QTextEdit>("textEdit");
    // The checks below dereference all four, so a missing or renamed child has to end the test
    // here.
    ASSERT_TRUE(buttons && frame && label && text);
    EXPECT_EQ(buttons->geometry(), QRect(140, 340, 341, 32));
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 761, 321));
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
    EXPECT_EQ(frame->lineWidth(), 2);
    EXPECT_EQ(label->parent(), frame);
    // Geometry is relative to the parent, so this and the text box's are measured from the frame's
    // corner, not the dialog's.
    EXPECT_EQ(label->geometry(), QRect(10, 10, 741, 91));
    EXPECT_EQ(label->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    EXPECT_TRUE(label->text().contains("font-size:11pt;\">Orvex Program<"));
    EXPECT_EQ(text->parent(), frame);
    EXPECT_EQ(text->geometry(), QRect(10, 114, 741, 201));
    EXPECT_FALSE(text->isReadOnly());
    dialog.show();
    save_screenshot(&dialog, "about_dialog");
}

TEST_F(AboutDialogTest, ReleaseHistoryNewestFirst)
{
    const QTextDocument *doc = find<QTextEdit>("textEdit")->document();
    QStringList headings;
    QStringList notes;
    int empty = 0;
    // Each paragraph is one block; whatever is neither blank nor a heading counts as a note, so a
    // note split over two paragraphs counts twice.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.text().startsWith("Release: "))
            headings << block.text();
        else if (block.text().isEmpty())
            ++empty;
        else
            notes << block.text();
    }
    ASSERT_EQ(headings.size(), 23);
    EXPECT_EQ(headings.first(), "Release: 1.55   Date:  February 12, 2025");
    EXPECT_EQ(headings[5], "Release: 1.17   Date:  May 17, 2020");
    EXPECT_EQ(headings.last(), "Release: 1.00   Date:  December 22, 2019");
    QStringList versions;
    for (const QString &heading : headings)
        versions << heading.section(' ', 1, 1);
    EXPECT_EQ(versions.join(' '), "1.55 1.54 1.53 1.26 1.25 1.17 1.16 1.15 1.14 1.13 1.12 1.11 "
                                  "1.10 1.09 1.08 1.07 1.06 1.05 1.04 1.03 1.02 1.01 1.00");
    EXPECT_EQ(notes.size(), 25);  // 1.05 and 1.03 have two each
    EXPECT_TRUE(notes.contains("Added Avg & Peak S-Meter modes."));
    EXPECT_GE(empty, 23);

    // The heading's release and date runs are red, the gap between them not.
    const QTextBlock first = doc->begin();
    QList<QColor> colours;
    // A fragment is a run of one character format, so three of them mean the format changes
    // exactly twice along the heading.
    for (auto it = first.begin(); !it.atEnd(); ++it)
        colours << it.fragment().charFormat().foreground().color();
    ASSERT_EQ(colours.size(), 3);
    EXPECT_EQ(colours[0].name(), "#fa0000");
    EXPECT_NE(colours[1].name(), "#fa0000");
    EXPECT_EQ(colours[2].name(), "#fa0000");
    const QTextCharFormat run = first.begin().fragment().charFormat();
    EXPECT_EQ(run.fontFamilies().toStringList().value(0), "Roboto");
    EXPECT_EQ(run.fontPointSize(), 12);
}

TEST_F(AboutDialogTest, EitherButtonClosesIt)
{
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        // A new dialog each round, so that the second button is not judged by the hidden state and
        // result the first one left.
        AboutDialog box(nullptr);
        box.show();
        box.findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), which == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

}  // namespace
