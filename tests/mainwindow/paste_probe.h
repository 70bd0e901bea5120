// The program's editable text panes and the paste actions that
// tests/mainwindow/paste_probe.cpp takes on them, shared by the probe and
// the test that runs it.
#pragma once

#include <QString>

struct PastePane {
    const char *name;     // the probe's argument
    const char *object;   // the pane's object name in its window
    const char *caption;  // for a person reading a failure
};

inline constexpr PastePane kPastePanes[] = {
    {"keyboard", "CwInput", "the CW Keyboard's input pane"},
    {"decoder", "CwText", "the CW Decoder's decoded-text pane"},
    {"midi", "midiInputText", "the MIDI console's text"},
    {"about", "textEdit", "the About dialog's text"},
};

struct PasteAction {
    const char *name;     // the probe's argument
    const char *caption;  // for a person reading a failure
};

inline constexpr PasteAction kPasteActions[] = {
    {"ctrl-v", "Ctrl+V"},
    {"shift-insert", "Shift+Insert"},
    {"menu-paste", "the context menu's Paste"},
    {"middle-click", "a middle click (the primary selection)"},
    {"drop", "a drop"},
};

// What the probe's second step pastes.
inline constexpr char kPastedText[] = "CQ DE PASTE";

inline const PastePane *paste_pane(const QString &name)
{
    for (const PastePane &pane : kPastePanes)
        if (name == QLatin1String(pane.name))
            return &pane;
    return nullptr;
}
