// The editable text panes of the forms take their pastes and drops through
// this guard. The data of a paste may be missing or hold nothing at all: an
// X11 clipboard or selection that nobody owns (nothing copied since login)
// still gives a QMimeData, one without a single format, and Qt 6.4's text
// control reads the first of its formats without looking whether there is
// one, which crashes the program on Ctrl+V, Shift+Insert or a middle click.
// A pane built as PasteGuarded<QPlainTextEdit> or PasteGuarded<QTextEdit>
// inserts nothing for such data and keeps its text; data with text is
// pasted as before.
#pragma once

#include <QMimeData>

#include <memory>

// The text (and HTML, for a pane that takes rich text) that `data` holds, in
// data of its own that Qt's insert can read; null when `data` is missing or
// holds no text.
std::unique_ptr<QMimeData> pasted_text(const QMimeData *data);

// `Edit` is QPlainTextEdit or QTextEdit; the pane keeps its class name and
// every behaviour of `Edit` but this one. Every paste path of Qt's text
// control (the paste keys, the context menu's Paste, a middle click, a drop)
// asks these two first.
template <class Edit>
class PasteGuarded : public Edit {
public:
    using Edit::Edit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return pasted_text(source) != nullptr && Edit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (const std::unique_ptr<QMimeData> text = pasted_text(source))
            Edit::insertFromMimeData(text.get());
    }
};
