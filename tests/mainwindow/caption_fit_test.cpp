// Every caption of every form fits its box: the main window with its looks,
// the diversity pane, the About dialog, the DSP and noise-reduction dialogs,
// the DIGIO, rig-control and CW configuration dialogs, the CW windows and
// the MIDI console, each built as the program builds it.
#include "window_fixture.h"

#include "control/digio_dialog.h"
#include "control/midi_console.h"
#include "control/rig_control_dialog.h"
#include "core/form_font.h"
#include "cw/cw_config_dialog.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_keyboard.h"
#include "dialogs/nb_config_dialog.h"
#include "dialogs/setup_dialog.h"
#include "mainwindow/about_dialog.h"
#include "mainwindow/diversity_pane.h"
#include "mainwindow/main_window.h"
#include "tests/support/caption_fit.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>

#include <functional>
#include <memory>

namespace {

struct FormRow {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> build;
};

template <class Form>
std::function<std::unique_ptr<QWidget>()> make()
{
    return [] { return std::make_unique<Form>(nullptr); };
}

const FormRow kForms[] = {
    {"MainWindow", [] { return std::unique_ptr<QWidget>(new MainWindow(nullptr)); }},
    {"DiversityPane", make<DiversityClass>()},
    {"AboutDialog", make<AboutDialog>()},
    {"SetupDialog", make<SetupDialog>()},
    {"NbConfigDialog", make<NbConfigDialog>()},
    {"DigioDialog", make<DigioDialog>()},
    {"RigControlDialog", make<RigControlDialog>()},
    {"CwConfigDialog", make<CwConfigDialog>()},
    {"CwDecoderForm", make<CwDecoderForm>()},
    {"CwKeyboard", make<CwKeyboard>()},
    {"MidiConsole", make<MidiConsole>()},
};

class CaptionFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override
    {
        write_station_settings_file();
    }
    ScopedHome home;
};

TEST_F(CaptionFit, EveryCaptionOfEveryFormFitsItsBox)
{
    for (const FormRow &row : kForms) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QWidget> form = row.build();
        // Boxes a layout places get their sizes when the form is shown, and
        // a wrapping label its height in the layout pass that follows.
        form->show();
        QCoreApplication::processEvents();
        const QStringList clipped = clipped_captions(form.get());
        EXPECT_TRUE(clipped.isEmpty()) << clipped.size() << " clipped:\n"
                                       << clipped.join('\n').toStdString();
    }
}

// Captions stand out from their backgrounds as well as normal text needs to
// (a contrast ratio of 4.5).
TEST_F(CaptionFit, EveryCaptionCanBeReadAgainstItsBackground)
{
    for (const FormRow &row : kForms) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QWidget> form = row.build();
        const QStringList faint = faint_captions(form.get(), 4.5);
        EXPECT_TRUE(faint.isEmpty()) << faint.join('\n').toStdString();
    }
}

// The forms name the family they were measured with, and the platform gives
// it: the offscreen platform of the tests and a desktop draw the same text.
TEST_F(CaptionFit, EveryFormIsSetInTheChosenFamilyWhateverThePlatformOffers)
{
    for (const FormRow &row : kForms) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QWidget> form = row.build();
        for (const QWidget *w : form->findChildren<QWidget *>()) {
            // Qt's own parts (unnamed, or named qt_...) take Qt's fonts.
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            const QFontInfo face(w->font());
            EXPECT_EQ(face.family(), form_font_family()) << w->objectName().toStdString();
            EXPECT_EQ(face.styleName(), form_font_style()) << w->objectName().toStdString();
        }
    }
}

}  // namespace
