/*
 * Works the console's windows on an X display with random mouse and key actions while a simulated
 * radio runs, then judges how the console came through. run calls start, then act and pause in
 * turn, then finish. act looks at the windows now open and makes one move; pause waits while it
 * watches the console's clock and process. The first fault is kept in fault_, which ends the loop
 * and decides the exit status. Chance is drawn from one seeded generator, so an added or moved
 * draw changes what a seed does; elapsed time steers the run as well.
 */
#include "tests/peers/random_operator/operator_run.h"

#include "tests/peers/random_operator/child_process.h"
#include "tests/peers/random_operator/sanitizer_report.h"
#include "tests/peers/random_operator/settings_whole.h"
#include "tests/peers/random_operator/window_controls.h"
#include "tests/peers/random_operator/x_desktop.h"

#include <QFile>
#include <QPoint>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// What a window of the program is to the operator, besides its place.
struct Known {
    long first_action = 0;  // the action count when it was first seen
    long patience = 0;      // actions the operator spends in it before closing it (dialogs)
    // Counts the attempts so far; close uses it modulo 4 to choose the next way to try.
    int close_tries = 0;
};

// A dialog or window a menu entry or a panel button opens, each opened at
// least once at a planned time.
struct Opener {
    QString control;  // in the main window, or ConfigButton in the CW Keyboard
    double at = 0;    // seconds into the run
    // For ConfigButton this stays false until the CW Keyboard window is there to be clicked in.
    bool done = false;
};

// The keys an operator presses into whatever has the focus.
const std::vector<std::vector<std::string>> kKeys = {
    {"Control_L", "v"}, {"Shift_L", "Insert"}, {"Control_L", "c"}, {"Control_L", "x"}, {"Control_L", "a"},
    {"Control_L", "z"}, {"Return"}, {"Tab"}, {"BackSpace"}, {"Delete"}, {"Escape"}, {"space"}, {"Up"},
    {"Down"}, {"Left"}, {"Right"}, {"Page_Up"}, {"Page_Down"}, {"Home"}, {"End"}, {"F1"}, {"F2"}, {"F5"},
    {"F12"},
};

const std::vector<std::vector<std::string>> kPasteKeys = {{"Control_L", "v"}, {"Shift_L", "Insert"}};

class Operator {
public:
    explicit Operator(const RunOptions &options) : options_(options), random_(options.seed) {}
    int run();

private:
    // Starting, waiting, judging.
    bool start(std::string *why);
    // Waits `ms`, handling X events; false when a fault ended the run.
    bool pause(int ms);
    // The pixels of the console's clock, as a hash.
    std::size_t clock_pixels();
    // Returns false in every case, so that a caller can record a fault and give up in one
    // statement.
    bool fault(const std::string &what);
    int finish();
    bool sanitizer_quiet(const std::string &log, const char *whose);

    // One action of the operator.
    void act();
    void act_in_pop_up(const TopWindow &pop_up);
    void act_in_dialog(const TopWindow &dialog);
    void act_freely(const std::vector<TopWindow> &windows, const TopWindow &console);
    bool open_planned(const std::vector<TopWindow> &windows, const TopWindow &console);
    void radio_plan();

    // The operator's hands.
    void click_control(const TopWindow &window, const Control &control, int button = 1);
    void click_anywhere(const TopWindow &window, int button = 1);
    void use_control(const TopWindow &window, const Control &control);
    void wheel(const TopWindow &window, const Control &control);
    void press(const std::vector<std::string> &keys);
    void paste_into(const TopWindow &window, const Control &pane);
    void close(const TopWindow &window);
    bool click_named(const TopWindow &window, const QString &name);

    // What the operator sees.
    std::vector<Control> controls_of(const TopWindow &window);
    // The reference stays good while other windows are added, since a std::map does not move its
    // elements.
    Known &known(const TopWindow &window);

    // Chance.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    // Needs a list that is not empty: with none, the range would be 0 to -1, which the
    // distribution does not allow. The result refers into the list, which must outlive it.
    template <typename T> const T &pick(const std::vector<T> &from) { return from[uniform(0, int(from.size()) - 1)]; }
    const Control *pick_weighted(const std::vector<Control> &controls);
    QPoint inside(const QRect &rect);

    // The numbers are 2 and 3 because the hidden this pointer counts as argument 1.
    void note(const char *format, ...) __attribute__((format(printf, 2, 3)));
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    // A reference: the options must outlive the Operator, as they do in run_operator.
    const RunOptions &options_;
    std::mt19937_64 random_;
    XDesktop x_;
    // Their destructors end both programs when start gives up half way.
    ChildProcess program_, radio_;
    FILE *log_ = nullptr;
    Clock::time_point start_ = Clock::now();
    // The first fault of the run; empty means none so far.
    std::string fault_;
    long actions_ = 0;
    std::map<std::string, long> counts_;
    std::set<QString> titles_;
    // Keyed by the X window's id, as several windows may bear the same title.
    std::map<unsigned long, Known> known_;
    std::vector<Opener> openers_;
    // In seconds since start_, like Opener::at.
    double radio_stop_at_ = 0, radio_start_at_ = 0;
    bool radio_stopped_ = false, radio_restarted_ = false;
    // What the operator takes the power state to be, from its own left clicks on RunButton; it is
    // not read from the screen.
    bool power_on_ = false;
    std::size_t clock_ = 0;
    Clock::time_point last_change_ = Clock::now();
    double longest_gap_ = 0;
    // Stays at -1 unless the console ended in time after SIGTERM; finish then leaves out the line
    // about it.
    double exit_seconds_ = -1;
    SettingsVerdict settings_;
    unsigned long console_ = 0;
};

void Operator::note(const char *format, ...)
{
    // run reports a failed start through here too, even when the log itself could not be opened.
    if (!log_)
        return;
    std::fprintf(log_, "%8.3f s  #%-5ld ", elapsed(), actions_);
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    std::fputc('\n', log_);
    // Whole lines on the disk: the log is read after a crash.
    std::fflush(log_);
}

// Picks a point in the rectangle, keeping 3 pixels off the edges when both sides are longer than
// 8. A width of 9 from column 0 leaves columns 3 to 5; a width of 8 is used whole, 0 to 7. right()
// and bottom() of a QRect are inclusive, as uniform's bounds are. The rectangle must not be empty.
QPoint Operator::inside(const QRect &rect)
{
    const QRect core = rect.width() > 8 && rect.height() > 8 ? rect.adjusted(3, 3, -3, -3) : rect;
    return {uniform(core.left(), core.right()), uniform(core.top(), core.bottom())};
}

// Brings up the log, the display, the radio and the console in that order, then lays down the
// run's plan. On failure *why holds the reason and run ends with status 2, which keeps "could not
// run" apart from a fault of the console.
bool Operator::start(std::string *why)
{
    log_ = std::fopen(options_.action_log.c_str(), "w");
    if (!log_) {
        *why = "cannot write " + options_.action_log;
        return false;
    }
    note("seed %llu, %.0f s", static_cast<unsigned long long>(options_.seed), options_.seconds);
    if (!x_.open(why))
        return false;
    if (!radio_.start(options_.radio, {}, options_.radio_log, why))
        return false;
    // This process has QT_QPA_PLATFORM set to offscreen for its own hidden forms, and the child
    // would inherit that; the entry given here replaces it.
    if (!program_.start(options_.program, {"QT_QPA_PLATFORM=xcb"}, options_.program_log, why))
        return false;
    note("started the simulated radio (process %d) and the console (process %d)", radio_.pid(), program_.pid());
    // The first start of a sanitizer build on a busy machine is slow: the
    // bound is generous, and the run waits for the window, not for a time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.start_ms);
    // Ends with the window found, the console gone or the time up. The window is looked for before
    // the process is checked.
    while (Clock::now() < deadline) {
        for (const TopWindow &w : x_.windows())
            if (is_console_title(w.title))
                console_ = w.id;
        if (console_)
            break;
        if (!program_.running()) {
            *why = "the console ended before its window showed: " + program_.how_it_ended();
            return false;
        }
        // Wakes on X traffic or on the console's end, and after 200 ms at the latest so that the
        // deadline is checked.
        pollfd fds[2] = {{x_.fd(), POLLIN, 0}, {program_.fd(), POLLIN, 0}};
        poll(fds, 2, 200);
        x_.take_events();
    }
    if (!console_) {
        *why = "the console's window did not show within " + std::to_string(options_.start_ms / 1000) + " s";
        return false;
    }
    x_.keep_pixels(console_);
    // Painted once its clock has moved on.
    const std::size_t first = clock_pixels();
    // The first picture serves as the reference: a window that is mapped but not yet drawn keeps
    // the same pixels, and only a change proves that the console paints.
    while (clock_pixels() == first && Clock::now() < deadline && program_.running()) {
        pollfd fds[2] = {{x_.fd(), POLLIN, 0}, {program_.fd(), POLLIN, 0}};
        poll(fds, 2, 250);
        x_.take_events();
    }
    if (clock_pixels() == first) {
        *why = "the console's clock never moved on";
        return false;
    }
    // The run's time counts from here, so a slow start takes nothing from options_.seconds. Log
    // lines written earlier were timed from the construction of this object, hence the times in
    // the log step back once.
    start_ = last_change_ = Clock::now();
    note("the console's window is up");
    // Points into the list copied below, which stays unchanged as long as the pointer is used.
    const TopWindow *console = nullptr;
    const std::vector<TopWindow> windows = x_.windows();
    for (const TopWindow &w : windows)
        if (w.id == console_)
            console = &w;
    if (!console) {
        *why = "the console's window went before the first action";
        return false;
    }
    const WindowControls panel = window_controls(console->title, console->rect.size());
    note("the console's status bar starts at row %d, the form's at %d", x_.status_bar_top(*console),
         panel.status_bar_top);

    // Every dialog and window of the menus and the panel, each at a planned
    // time in the first four fifths of the run, in an order of the seed's.
    const QStringList planned = {"actionSetup", "actionDigio", "actionCat", "actionNB", "actionAbout",
                                 "CwKeyboardButton", "CwDecoderButton", "ConfigButton"};
    // One time for each planned control, each drawn from its own slot, so the times rise and do
    // not bunch up. With 100 s and 8 controls a slot is 75 / 8 = 9.4 s wide: the first time lies
    // between 5 and 14.4 s, the last between 70.6 and 80 s.
    std::vector<double> times;
    for (int i = 0; i < planned.size(); ++i)
        times.push_back(options_.seconds * (0.05 + 0.75 * (i + std::uniform_real_distribution<double>(0, 1)(random_)) / planned.size()));
    // A control renamed in the form would leave its window unopened.
    const WindowControls keyboard = window_controls("CW Keyboard", QSize(1000, 1000));
    // RunButton is checked as well, though it is not planned: the power actions click it by name.
    // ConfigButton is looked for in the keyboard's form, the others in the console's.
    for (const QString &name : planned + QStringList{"RunButton"}) {
        const auto &in = name == "ConfigButton" ? keyboard.controls : panel.controls;
        if (std::none_of(in.begin(), in.end(), [&](const Control &c) { return c.name == name; })) {
            *why = "the console's form has no " + name.toStdString();
            return false;
        }
    }
    std::vector<QString> order(planned.begin(), planned.end());
    // Only the names are shuffled. The times keep their rising order, so openers_ is sorted by
    // time, and open_planned takes the earliest one that is due.
    std::shuffle(order.begin(), order.end(), random_);
    for (size_t i = 0; i < order.size(); ++i)
        openers_.push_back({order[i], times[i]});
    // The radio goes away once, between 35 and 55 % of the run, and comes back 3 to 6 s later. In
    // a run of 600 s it stops somewhere from 210 to 330 s.
    radio_stop_at_ = options_.seconds * std::uniform_real_distribution<double>(0.35, 0.55)(random_);
    radio_start_at_ = radio_stop_at_ + uniform(3, 6);
    return true;
}

// Keeps the first fault as the verdict, since later ones are often its consequences; those go to
// the log only.
bool Operator::fault(const std::string &what)
{
    if (fault_.empty())
        fault_ = what;
    note("FAULT: %s", what.c_str());
    return false;
}

std::size_t Operator::clock_pixels()
{
    // The status line, at the window's bottom left, starts with the clock.
    return x_.bottom_left_hash(console_, 500, 60);
}

// Looks at the clock and the process at least once, even for a wait of 0 ms, because the end of
// the wait is tested after both.
bool Operator::pause(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // A changed picture counts as the clock moving on. clock_ starts at 0, so the first look
        // normally counts as a change.
        if (const std::size_t pixels = clock_pixels(); pixels != clock_) {
            clock_ = pixels;
            last_change_ = Clock::now();
        }
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double>(now - last_change_).count();
        longest_gap_ = std::max(longest_gap_, gap);
        // The gap is in seconds and the bound in milliseconds. It runs on across calls, so a clock
        // that stopped several actions ago is still caught.
        if (gap * 1000 > options_.clock_still_ms)
            return fault("the console's clock has not moved on for " + std::to_string(int(gap)) + " s");
        if (!program_.running())
            return fault("the console ended during the run: " + program_.how_it_ended());
        if (now >= until)
            return true;
        // The cast cuts off fractions: with 0.4 ms left it gives 0, and poll would return at once
        // again and again. The added 1 makes it sleep.
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
        // The clock is looked at four times a second.
        pollfd fds[2] = {{x_.fd(), POLLIN, 0}, {program_.fd(), POLLIN, 0}};
        poll(fds, 2, std::min(left, 250));
        x_.take_events();
    }
}

// Gives the record of a window and makes it at first sight. Only then is patience drawn, from 3 to
// 25, and the window logged, so calling it again for the same window changes nothing.
Known &Operator::known(const TopWindow &window)
{
    auto found = known_.find(window.id);
    if (found == known_.end()) {
        found = known_.emplace(window.id, Known{actions_, uniform(3, 25), 0}).first;
        titles_.insert(window.title);
        note("window \"%s\" %dx%d%s%s", qUtf8Printable(window.title), window.rect.width(), window.rect.height(),
             window.modal ? " (modal)" : "", window.pop_up ? " (pop-up)" : "");
    }
    return found->second;
}

// Gives the controls in coordinates relative to the window, taken from the form for its title and
// size. For the console they are then fitted to the status bar seen on the screen.
std::vector<Control> Operator::controls_of(const TopWindow &window)
{
    const WindowControls form = window_controls(window.title, window.rect.size());
    std::vector<Control> controls = form.controls;
    if (window.id != console_ || form.status_bar_top < 0)
        return controls;
    // The real status bar may hold more lines than the form's: the bottom
    // panel sits higher by as much, the panadapter is shorter.
    const int top = x_.status_bar_top(window);
    // Negative when the real status bar starts higher. With the form's at row 700 and the real one
    // at 680 the shift is -20: controls of the bottom panel move up 20 rows, and a tuning area
    // that reaches down to the panel loses 20 rows at its bottom. A shift outside -150 to 30 is
    // not believed, and the form's places are kept.
    const int shift = top - form.status_bar_top;
    if (top < 0 || shift < -150 || shift > 30)
        return controls;
    for (Control &c : controls) {
        if (c.rect.top() >= form.bottom_panel_top)
            c.rect.translate(0, shift);
        else if (c.rect.bottom() >= form.bottom_panel_top - 20 && c.kind == ControlKind::Tuning)
            c.rect.setBottom(c.rect.bottom() + shift);
    }
    return controls;
}

// Returns a pointer into the given list, or null when it is empty; the list must outlive the
// pointer.
const Control *Operator::pick_weighted(const std::vector<Control> &controls)
{
    // Mostly buttons, as an operator's hands go.
    std::vector<double> weights;
    // One weight per control, in the same order, so the index drawn is the control's. For two
    // buttons, a menu entry and a slider the weights are 10, 10, 2 and 3, and the slider is taken
    // 3 times in 25.
    for (const Control &c : controls) {
        switch (c.kind) {
        case ControlKind::Button: weights.push_back(10); break;
        case ControlKind::MenuItem: weights.push_back(2); break;
        case ControlKind::Other: weights.push_back(0); break;
        default: weights.push_back(3); break;
        }
    }
    // A distribution made from no weights yields index 0, which an empty list does not have.
    if (controls.empty())
        return nullptr;
    std::discrete_distribution<size_t> which(weights.begin(), weights.end());
    return &controls[which(random_)];
}

void Operator::click_control(const TopWindow &window, const Control &control, int button)
{
    // The window is raised first, so that another one lying over it does not get the click.
    x_.bring_up(window);
    // From window to screen coordinates: with the window at 100,50 and a control of 40x20 at
    // 20,30, the point lies between 123,83 and 156,96.
    const QPoint p = inside(control.rect) + window.rect.topLeft();
    x_.move_to(p.x(), p.y());
    x_.click(button);
    // Each left click on the button switches the power, whichever path led here, so the state is
    // kept in this one place.
    if (window.id == console_ && control.name == "RunButton" && button == 1)
        power_on_ = !power_on_;
    ++counts_[button == 1 ? "clicks" : button == 2 ? "middle clicks" : "right clicks"];
    note("click %d on %s in \"%s\" at %d,%d", button, qUtf8Printable(control.name), qUtf8Printable(window.title),
         p.x(), p.y());
}

void Operator::click_anywhere(const TopWindow &window, int button)
{
    x_.bring_up(window);
    const QPoint p = inside(QRect(QPoint(0, 0), window.rect.size())) + window.rect.topLeft();
    x_.move_to(p.x(), p.y());
    x_.click(button);
    ++counts_[button == 1 ? "clicks" : button == 2 ? "middle clicks" : "right clicks"];
    note("click %d in \"%s\" at %d,%d", button, qUtf8Printable(window.title), p.x(), p.y());
}

// Clicks the first control of that name, with the left button; false when the window's form has
// none.
bool Operator::click_named(const TopWindow &window, const QString &name)
{
    for (const Control &c : controls_of(window))
        if (c.name == name) {
            click_control(window, c);
            return true;
        }
    return false;
}

// Presses the keys as one chord, for example Control_L+v. They go to whatever has the focus, so a
// caller that means a certain window brings it up first.
void Operator::press(const std::vector<std::string> &keys)
{
    std::string said;
    for (const std::string &k : keys)
        said += (said.empty() ? "" : "+") + k;
    x_.keys(keys);
    ++counts_["keys"];
    note("keys %s", said.c_str());
}

void Operator::wheel(const TopWindow &window, const Control &control)
{
    x_.bring_up(window);
    const QPoint p = inside(control.rect) + window.rect.topLeft();
    x_.move_to(p.x(), p.y());
    // X reports the wheel as buttons 4 (up) and 5 (down), one click for each notch.
    const int button = chance(0.5) ? 4 : 5;
    const int turns = uniform(1, 6);
    for (int i = 0; i < turns; ++i)
        x_.click(button);
    ++counts_["wheel turns"];
    note("wheel %s x%d over %s at %d,%d", button == 4 ? "up" : "down", turns, qUtf8Printable(control.name), p.x(),
         p.y());
}

void Operator::paste_into(const TopWindow &window, const Control &pane)
{
    // The click gives the pane the focus, which the key chords need.
    click_control(window, pane);
    // Half the pastes use keys, a quarter the middle button, which on X pastes the primary
    // selection, and a quarter the right button. The menu this last one opens is left to
    // act_in_pop_up in a later action.
    switch (uniform(0, 3)) {
    case 0:
    case 1: press(pick(kPasteKeys)); break;
    case 2: click_control(window, pane, 2); break;
    default: click_control(window, pane, 3); break;  // its context menu, with Paste
    }
    ++counts_["pastes"];
}

void Operator::use_control(const TopWindow &window, const Control &control)
{
    // The tuning area gets the wheel in 70 % of its uses and a slider in half of them; the rest go
    // on to a click like any other control.
    if (control.kind == ControlKind::Tuning && chance(0.7))
        return wheel(window, control);
    if (control.kind == ControlKind::Slider && chance(0.5))
        return wheel(window, control);
    // 85 % left clicks, 8 % right and 7 % middle.
    const double r = std::uniform_real_distribution<double>(0, 1)(random_);
    if (r < 0.85)
        click_control(window, control);
    else if (r < 0.93)
        click_control(window, control, 3);
    else
        click_control(window, control, 2);
    // After the click the field may also get text: a paste in 40 % of the cases and typing in half
    // of the other 60 %, so 30 % each are left for typing and for the bare click.
    if (control.kind == ControlKind::Line || control.kind == ControlKind::TextPane) {
        if (chance(0.4))
            paste_into(window, control);
        else if (chance(0.5)) {
            std::string text;
            // 26 letters, 10 digits and a space make 37 characters, so the indices run from 0 to
            // 36.
            const char *letters = "abcdefghijklmnopqrstuvwxyz0123456789 ";
            for (int i = uniform(1, 12); i > 0; --i)
                text += letters[uniform(0, 36)];
            x_.type(text);
            ++counts_["typed texts"];
            note("typed \"%s\"", text.c_str());
        }
    }
}

// Makes one attempt and does not check whether the window went. If it is still there, the next
// call for it tries the next way, and the fifth attempt starts again with Escape.
void Operator::close(const TopWindow &window)
{
    Known &k = known(window);
    // From the gentlest way on, as an operator tries them.
    switch (k.close_tries++ % 4) {
    case 0:
        x_.bring_up(window);
        note("close \"%s\" with Escape", qUtf8Printable(window.title));
        press({"Escape"});
        break;
    case 1:
        note("close \"%s\" with its close button", qUtf8Printable(window.title));
        x_.ask_to_close(window);
        break;
    case 2:
        x_.bring_up(window);
        note("close \"%s\" with Return", qUtf8Printable(window.title));
        press({"Return"});
        break;
    default: {
        // Its own buttons (OK, Close, Cancel) lie low in the window.
        std::vector<Control> buttons;
        // Button places are relative to the window, so half its height marks the lower part. Any
        // button there may be picked, including one that does not close the window.
        for (const Control &c : controls_of(window))
            if (c.kind == ControlKind::Button && c.rect.top() > window.rect.height() / 2)
                buttons.push_back(c);
        note("close \"%s\" with one of its buttons", qUtf8Printable(window.title));
        if (buttons.empty())
            click_anywhere(window);
        else
            click_control(window, pick(buttons));
    }
    }
    // Counts attempts, not windows that really closed.
    ++counts_["closes"];
}

void Operator::act_in_pop_up(const TopWindow &pop_up)
{
    known(pop_up);
    // Escape in 30 % of the cases, otherwise a click at a random place of the pop-up, which has no
    // list of controls here.
    if (chance(0.3)) {
        press({"Escape"});
        return;
    }
    // An entry of the menu or the list.
    const QPoint p = inside(QRect(QPoint(0, 0), pop_up.rect.size())) + pop_up.rect.topLeft();
    x_.move_to(p.x(), p.y());
    x_.click(1);
    ++counts_["clicks"];
    note("click 1 in the pop-up at %d,%d", p.x(), p.y());
}

void Operator::act_in_dialog(const TopWindow &dialog)
{
    Known &k = known(dialog);
    // act counts the action after it first sees a window, so the first action in a dialog finds a
    // difference of 1. With a patience of 3 the operator works in it twice and tries to close it
    // from the third action on. Before that each action has a 10 % chance of closing it early.
    if (actions_ - k.first_action >= k.patience || chance(0.1))
        return close(dialog);
    const std::vector<Control> controls = controls_of(dialog);
    const Control *control = pick_weighted(controls);
    // The 15 % left over, and dialogs without known controls, get a click anywhere or a key, half
    // and half.
    if (control && chance(0.85))
        use_control(dialog, *control);
    else if (chance(0.5))
        click_anywhere(dialog, chance(0.8) ? 1 : 2);
    else {
        x_.bring_up(dialog);
        press(pick(kKeys));
    }
}

// Does at most one planned opening per call; true means that this used up the action.
bool Operator::open_planned(const std::vector<TopWindow> &windows, const TopWindow &console)
{
    for (Opener &o : openers_) {
        if (o.done || elapsed() < o.at)
            continue;
        if (o.control != "ConfigButton") {
            // Marked before the click, so a control that is missing is logged once and not tried
            // again at every action.
            o.done = true;
            note("planned: open with %s", qUtf8Printable(o.control));
            if (!click_named(console, o.control))
                note("the console's form has no %s", qUtf8Printable(o.control));
            return true;
        }
        // ConfigButton sits in the CW Keyboard window, so it may take two actions: one opens the
        // keyboard, a later one finds it in the list and clicks.
        for (const TopWindow &w : windows)
            if (w.title == "CW Keyboard") {
                o.done = true;
                note("planned: open the CW keyboard's configuration");
                click_named(w, o.control);
                return true;
            }
        // Not marked done here: while the keyboard is not open, this opener stays due and holds
        // back those after it.
        note("planned: open the CW keyboard, for its configuration");
        click_named(console, "CwKeyboardButton");
        return true;
    }
    return false;
}

// Stops and restarts the radio when their times have come. The two flags make each happen once.
void Operator::radio_plan()
{
    if (!radio_stopped_ && elapsed() >= radio_stop_at_) {
        radio_stopped_ = true;
        note("the simulated radio stops");
        // Blocks until the radio has ended, with SIGKILL after 10 s, so the port and log are no
        // longer in its use when it starts again.
        radio_.stop(10000);
        note("the simulated radio ended: %s", radio_.how_it_ended().c_str());
    }
    if (radio_stopped_ && !radio_restarted_ && elapsed() >= radio_start_at_) {
        // Set before the attempt: a failed start is a fault and is not repeated.
        radio_restarted_ = true;
        std::string why;
        if (radio_.start(options_.radio, {}, options_.radio_log, &why))
            note("the simulated radio starts again (process %d)", radio_.pid());
        else
            fault("the simulated radio does not start again: " + why);
    }
}

// One unplanned action, used when no pop-up, modal dialog, power or planned step comes first.
void Operator::act_freely(const std::vector<TopWindow> &windows, const TopWindow &console)
{
    std::vector<TopWindow> others;
    std::vector<std::pair<TopWindow, Control>> panes;
    for (const TopWindow &w : windows) {
        if (w.id == console.id)
            continue;
        others.push_back(w);
        for (const Control &c : controls_of(w))
            if (c.kind == ControlKind::TextPane)
                panes.push_back({w, c});
    }
    // Keeps windows from piling up: with five or more besides the console the action goes to
    // closing one of them.
    if (others.size() > 4)
        return close(pick(others));
    const std::vector<Control> panel = controls_of(console);
    std::vector<Control> tuning;
    for (const Control &c : panel)
        if (c.kind == ControlKind::Tuning)
            tuning.push_back(c);
    // The weights of the choices below, in their order.
    const std::vector<double> weights = {40, 12, 3, 3, others.empty() ? 0.0 : 18, panes.empty() ? 0.0 : 8, 8, 4,
                                         others.empty() ? 0.0 : 5};
    // A choice that needs another window or a text pane has weight 0 when there is none, so pick
    // never gets an empty list. With only the console open the weights add up to 70, and its
    // controls get 40 of them.
    std::discrete_distribution<int> choice(weights.begin(), weights.end());
    switch (choice(random_)) {
    case 0:
        if (const Control *c = pick_weighted(panel))
            use_control(console, *c);
        break;
    case 1:
        if (!tuning.empty())
            wheel(console, pick(tuning));
        break;
    case 2: {
        std::vector<Control> menu;
        for (const Control &c : panel)
            if (c.kind == ControlKind::MenuItem)
                menu.push_back(c);
        if (!menu.empty())
            click_control(console, pick(menu));
        break;
    }
    case 3:
        // May leave the power off; act turns it on again by itself only around the radio's stop.
        note("power button");
        click_named(console, "RunButton");
        break;
    case 4: {
        const TopWindow &w = pick(others);
        const std::vector<Control> controls = controls_of(w);
        if (const Control *c = pick_weighted(controls); c && chance(0.8))
            use_control(w, *c);
        else
            click_anywhere(w);
        break;
    }
    case 5: {
        const auto &[w, pane] = pick(panes);
        paste_into(w, pane);
        break;
    }
    case 6: press(pick(kKeys)); break;
    case 7: click_anywhere(pick(windows), 2); break;
    default: close(pick(others)); break;
    }
}

void Operator::act()
{
    // Tool tips are left out, as they are nothing to act on. The pointers below refer into this
    // list, so it must not change once they are set.
    std::vector<TopWindow> windows;
    for (const TopWindow &w : x_.windows())
        if (!w.tool_tip)
            windows.push_back(w);
    const TopWindow *console = nullptr;
    const TopWindow *pop_up = nullptr;
    const TopWindow *modal = nullptr;
    // Should there be several pop-ups or modal windows, the last in the list is taken.
    for (const TopWindow &w : windows) {
        known(w);
        if (w.id == console_)
            console = &w;
        if (w.pop_up)
            pop_up = &w;
        if (w.modal)
            modal = &w;
    }
    ++actions_;
    // Comes before the early returns below, so an open dialog or a missing console window does not
    // put off the radio's stop and start.
    radio_plan();
    if (!console)
        return note("the console's window is not mapped");
    // A pop-up takes every click until it closes; a modal dialog blocks the
    // other windows until it is closed.
    if (pop_up)
        return act_in_pop_up(*pop_up);
    if (modal)
        return act_in_dialog(*modal);
    // On at the start, and on while the radio stops and starts again.
    const bool radio_wanted = actions_ == 1 || (elapsed() > radio_stop_at_ - 8 && !radio_restarted_);
    // With the radio's stop planned at 210 s, the power is put back on from 202 s until the radio
    // has been started again, so the console meets the loss of the radio while running.
    if (!power_on_ && radio_wanted) {
        note("power on");
        click_named(*console, "RunButton");
        return;
    }
    if (open_planned(windows, *console))
        return;
    act_freely(windows, *console);
}

// The whole report goes to stdout, its first line into the fault. finish can ignore the result, as
// the fault is already recorded.
bool Operator::sanitizer_quiet(const std::string &log, const char *whose)
{
    const QString report = first_sanitizer_report(QString::fromStdString(log));
    if (report.isEmpty())
        return true;
    std::printf("%s\n", qUtf8Printable(report));
    return fault(std::string("a sanitizer reported in ") + whose + "'s log: " +
                 report.section('\n', 0, 0).trimmed().toStdString());
}

// Ends both programs, reads their logs and prints the summary. Returns 0 when no fault was
// recorded and 1 otherwise.
int Operator::finish()
{
    const double ran = elapsed();
    // The orderly end is tested only after a run without a fault; otherwise the console may be
    // gone or hanging, and stop below just ends it.
    if (fault_.empty()) {
        note("SIGTERM to the console");
        program_.signal(SIGTERM);
        const auto sent = Clock::now();
        if (!program_.wait(options_.exit_ms)) {
            fault("the console did not end within " + std::to_string(options_.exit_ms / 1000) + " s of SIGTERM");
            // SIGABRT instead of SIGKILL, since its default action can leave a core dump that
            // shows where the console hung.
            program_.signal(SIGABRT);
            program_.wait(10000);
        } else {
            exit_seconds_ = std::chrono::duration<double>(Clock::now() - sent).count();
            note("the console ended %.1f s after SIGTERM: %s", exit_seconds_, program_.how_it_ended().c_str());
            if (!program_.exited_with_zero())
                fault("the console ended with " + program_.how_it_ended() + " after SIGTERM");
            // Read only after the console has ended, when it can no longer be writing the file.
            const SettingsVerdict settings = settings_whole(QString::fromStdString(options_.settings_file));
            settings_ = settings;
            note("orvex.ini: %d groups, %d keys", settings.groups, settings.keys);
            if (!settings.whole)
                fault("the settings file is not whole: " + settings.problem.toStdString());
        }
    }
    // Does nothing for a program that has already ended. Both are down before the logs are
    // searched, so no report is still being written.
    program_.stop(10000);
    radio_.stop(10000);
    sanitizer_quiet(options_.program_log, "the console");
    sanitizer_quiet(options_.radio_log, "the simulated radio");

    std::printf("random operator: %ld actions in %.0f s, seed %llu\n", actions_, ran,
                static_cast<unsigned long long>(options_.seed));
    std::string tally;
    // The map gives the entries in the order of their names, for example "12 clicks, 3 closes, 5
    // keys".
    for (const auto &[what, n] : counts_)
        tally += (tally.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    std::printf("  %s\n", tally.c_str());
    QStringList titles;
    for (const QString &t : titles_)
        if (!t.isEmpty())
            titles << '"' + t + '"';
    std::printf("  windows seen: %s\n", qUtf8Printable(titles.join(", ")));
    std::printf("  longest time the console's clock stood still: %.1f s (bound %d s)\n", longest_gap_,
                options_.clock_still_ms / 1000);
    std::printf("  the simulated radio %s\n", radio_restarted_ ? "was stopped and started again" : "ran throughout");
    if (exit_seconds_ >= 0)
        std::printf("  SIGTERM to the end: %.1f s (bound %d s); orvex.ini: %d groups, %d keys\n", exit_seconds_,
                    options_.exit_ms / 1000, settings_.groups, settings_.keys);
    if (fault_.empty()) {
        note("passed");
        std::printf("random operator: passed\n");
        return 0;
    }
    std::printf("random operator: FAILED: %s\n  seed: %llu\n  action log: %s\n  console's log: %s\n", fault_.c_str(),
                static_cast<unsigned long long>(options_.seed), options_.action_log.c_str(),
                options_.program_log.c_str());
    return 1;
}

int Operator::run()
{
    std::string why;
    if (!start(&why)) {
        note("cannot run: %s", why.c_str());
        std::printf("random operator: cannot run: %s\n  seed: %llu\n  action log: %s\n  console's log: %s\n",
                    why.c_str(), static_cast<unsigned long long>(options_.seed), options_.action_log.c_str(),
                    options_.program_log.c_str());
        return 2;
    }
    // act can record a fault itself, when the radio does not start again, so fault_ is tested here
    // as well as pause's result.
    while (fault_.empty() && elapsed() < options_.seconds) {
        act();
        // The operator's pace; the program may take longer over any action.
        if (!pause(uniform(150, 700)))
            break;
    }
    return finish();
}

}  // namespace

// Blocks for the whole run and returns 0 for passed, 1 for a fault and 2 when the run could not
// begin. The Operator is local, so its children are ended on return.
int run_operator(const RunOptions &options)
{
    Operator op(options);
    return op.run();
}
