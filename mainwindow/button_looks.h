// The style sheets that show a button's or an indicator's state on the
// front panel; every part of the main window that changes a state uses them.
#pragma once

// Button off.
inline constexpr char kLookGray[] =
    "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 black, stop: 0.9 gray, "
    "stop:1 white); color:white; border-radius:5px;";
// Button on, or the caption button of a control group.
inline constexpr char kLookBlue[] =
    "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 black, stop: 0.9 DarkBlue, "
    "stop:1 white); color:white; border-radius:5px;";
// Diversity mixing on.
inline constexpr char kLookOrange[] =
    "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 black, stop: 0.9 orange, "
    "stop:1 white); color:white; border-radius:5px;";
// Indicator on, selection boxes.
inline constexpr char kLookFlatGreen[] = "background-color: green; color:white;";
// Transmitting.
inline constexpr char kLookFlatRed[] = "background-color: red; color:white;";
// Indicator off, menu and status bars.
inline constexpr char kLookFlatGray[] = "background-color: gray; color:black;";
// A display whose value is not in use (VFO B's frequency and mode with split off).
inline constexpr char kLookNotInUse[] = "color: gray;";
